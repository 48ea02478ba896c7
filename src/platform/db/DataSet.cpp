/*
 * Runs a table or SQL statement, holds its rows in memory and writes single-row edits back.
 * fetch() builds the fields and rows, resolveKey() finds the columns that identify a row, and a
 * Field reads and writes through the current row, m_cur. Backend values stay raw in the rows and
 * are converted to the field's type on reading. Editing copies the row into `old`; post() sends
 * the difference, cancel() restores it. Moving off a row first ends its edit through
 * checkBrowseMode(), so navigation can store data or throw.
 */
#include "DataSet.h"
#include "BoolText.h"
#include "Formats.h"
#include "PgResult.h"
#include "Schema.h"
#include "Session.h"
#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>
#include <optional>

namespace db {

namespace {

// Expects the declaration in upper case, and the order of the tests matters. VARCHAR(20) and
// SMALLINT are found by the CHAR or INT they contain, so more specific names must be tested before
// those.
FieldType typeFromDecl(const QString &d) {
    if (d.isEmpty()) return FieldType::Unknown;
    if (d.startsWith(QLatin1String("BIT")) || d.startsWith(QLatin1String("BOOL"))) return FieldType::Boolean;
    if (d.startsWith(QLatin1String("MEMO")) || d.startsWith(QLatin1String("TEXT"))) return FieldType::Memo;
    if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("CITEXT"))) return FieldType::String;
    if (d.startsWith(QLatin1String("DATETIME")) || d.startsWith(QLatin1String("DATE")) ||
        d.startsWith(QLatin1String("TIME")))
        return FieldType::DateTime;
    if (d.startsWith(QLatin1String("MONEY"))) return FieldType::Currency;
    // Must come before the INT test below, which BIGINT would also satisfy, giving the narrower
    // type.
    if (d.startsWith(QLatin1String("BIGINT"))) return FieldType::LargeInt;
    if (d.contains(QLatin1String("INT"))) return FieldType::Integer;
    if (d.startsWith(QLatin1String("FLOAT")) || d.startsWith(QLatin1String("REAL")) ||
        d.startsWith(QLatin1String("DOUBLE")) || d.startsWith(QLatin1String("NUMERIC")) ||
        d.startsWith(QLatin1String("DECIMAL")))
        return FieldType::Float;
    if (d.startsWith(QLatin1String("BLOB"))) return FieldType::Blob;
    return FieldType::Unknown;
}

// Used where no declared type helps: for the type the driver reports for a column, and for each
// value of a column that is typed by its rows.
FieldType typeFromMeta(int id) {
    switch (id) {
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return FieldType::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FieldType::LargeInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
        return FieldType::DateTime;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    case QMetaType::QString:
        return FieldType::String;
    default:
        return FieldType::Unknown;
    }
}

// Takes the lower-case type names of the schema definitions. An unknown name answers Unknown,
// which makes fetch() keep the type it already had.
FieldType typeFromSchema(const QString &t) {
    if (t == QLatin1String("bit")) return FieldType::Boolean;
    if (t == QLatin1String("memo")) return FieldType::Memo;
    if (t == QLatin1String("varchar") || t == QLatin1String("char")) return FieldType::String;
    if (t == QLatin1String("datetime")) return FieldType::DateTime;
    if (t == QLatin1String("money")) return FieldType::Currency;
    if (t == QLatin1String("float")) return FieldType::Float;
    if (t == QLatin1String("bigint") || t == QLatin1String("autoinc")) return FieldType::LargeInt;
    if (t == QLatin1String("int") || t == QLatin1String("smallint")) return FieldType::Integer;
    if (t == QLatin1String("blob")) return FieldType::Blob;
    return FieldType::Unknown;
}

// The type that holds the values of both: whole numbers widen to fractions and numbers to text;
// bytes beside anything else have none (Unknown: each value as the backend gave it).
FieldType widened(FieldType have, FieldType next) {
    // fetch() folds this over a column's rows: Integer, then Float, then String ends as String.
    // Once the result is Unknown no later value can change it, unless it is Unknown too, which
    // leaves it the same.
    if (have == next) return have;
    const auto number = [](FieldType t) {
        return t == FieldType::Integer || t == FieldType::LargeInt || t == FieldType::Float;
    };
    // Two different whole-number types meet in LargeInt; a Float on either side makes the result
    // Float.
    if (number(have) && number(next))
        return have == FieldType::Float || next == FieldType::Float ? FieldType::Float : FieldType::LargeInt;
    if ((number(have) || have == FieldType::String) && (number(next) || next == FieldType::String))
        return FieldType::String;
    // Also reached by a Boolean or a DateTime beside any other type, since neither counts as a
    // number or a text here.
    return FieldType::Unknown;
}

QString trimRight(QString s) {
    // Read through the const data: most values have no trailing blank and stay shared, uncopied.
    const QChar *d = s.constData();
    // For "ab" followed by two blanks, n goes from 4 to 2 and the text is cut there. A text of
    // blanks only becomes empty.
    qsizetype n = s.size();
    while (n > 0 && d[n - 1] == u' ')
        --n;
    if (n < s.size()) s.truncate(n);
    return s;
}

// A raw backend value as the field's type.
QVariant typed(const QVariant &raw, FieldType t, bool trim) {
    // Null is settled before the conversions, which would turn it into an empty text, 0 or false
    // and hide it from the callers.
    if (raw.isNull()) return QVariant();
    switch (t) {
    case FieldType::String:
    case FieldType::Memo:
        return trim ? QVariant(trimRight(raw.toString())) : QVariant(raw.toString());
    case FieldType::Integer:
    case FieldType::LargeInt:
        return QVariant(raw.toLongLong());
    case FieldType::Float:
    case FieldType::Currency:
        return QVariant(raw.toDouble());
    case FieldType::Boolean: {
        // Backends may hand over a boolean as text. A text that matches none of the accepted
        // spellings reads as false rather than raising an error; valueOfText() is stricter with
        // typed entry.
        if (raw.metaType().id() == QMetaType::QString)
            return QVariant(boolFromText(raw.toString(), BoolSpelling::Words | BoolSpelling::Letters |
                                                             BoolSpelling::ZeroOne | BoolSpelling::MinusOne)
                                .value_or(false));
        // Anything but zero is true, so 1 and -1 read the same.
        return QVariant(raw.toLongLong() != 0);
    }
    case FieldType::DateTime:
        return QVariant(parseSqlDateTime(raw));
    case FieldType::Blob:
        return QVariant(raw.toByteArray());
    case FieldType::Unknown:
        return raw;
    }
    return raw;
}

bool sameValue(const QVariant &a, const QVariant &b) {
    // Two nulls count as the same value, a null and a value never do. The change detection in
    // doPost() and the master comparison rely on this.
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    // Compares across numeric types, so an int 5 equals a 64-bit 5. Callers that care about the
    // type as well must compare it themselves.
    return QVariant::compare(a, b) == QPartialOrdering::Equivalent || a == b;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Field

bool Field::isNull() const {
    // With no current row rawValue() answers an invalid variant, so every field of an empty or
    // closed dataset reads as null.
    return m_dataSet->rawValue(m_index).isNull();
}

QVariant Field::value() const {
    const QVariant raw = m_dataSet->rawValue(m_index);
    // After the first read the row holds a QDateTime, so this branch is skipped and the text is
    // parsed only once.
    if (m_type == FieldType::DateTime && !raw.isNull() && raw.metaType().id() != QMetaType::QDateTime) {
        // Reading a date-time text is the costly conversion: keep its result in the row.
        const QVariant v(parseSqlDateTime(raw));
        m_dataSet->cacheValue(m_dataSet->m_cur, m_index, v);
        return v;
    }
    return typed(raw, m_type, m_dataSet->trimText);
}

// The value before the edit began. Only an edited row has a copy in `old`; outside an edit, and in
// a newly inserted row, this is the same as value().
QVariant Field::oldValue() const {
    const DataSet *ds = m_dataSet;
    if (ds->m_cur < 0 || ds->m_cur >= int(ds->m_rows.size())) return {};
    const auto &row = ds->m_rows[size_t(ds->m_cur)];
    if (row.old.isEmpty()) return value();
    return typed(row.old.value(m_index), m_type, ds->trimText);
}

// The checks for state, read-only fields and validation all sit in writeValue(), so every way of
// setting a field meets them.
void Field::setValue(const QVariant &v) {
    m_dataSet->writeValue(m_index, v);
}

QString Field::asString() const {
    const QVariant v = value();
    if (v.isNull()) return QString();
    switch (m_type) {
    case FieldType::DateTime:
        return dateTimeToString(v.toDateTime());
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Float:
    case FieldType::Currency:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives 0.3 and not
        // 0.30000000000000004.
        return QString::number(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}

qint64 Field::asInteger() const {
    const QVariant v = value();
    if (v.isNull()) return 0;
    // Fractional fields are rounded, so 2.6 gives 3, unlike the texts handled below, whose
    // fraction is cut off.
    if (m_type == FieldType::Float || m_type == FieldType::Currency) return qRound64(v.toDouble());
    bool ok = false;
    qint64 n = v.toLongLong(&ok);
    // A text such as "12.7" fails as an integer and is read again as a fraction, which gives 12. A
    // text that is no number at all gives 0.
    if (!ok && v.metaType().id() == QMetaType::QString) n = qint64(v.toString().trimmed().toDouble(&ok));
    return ok ? n : 0;
}

double Field::asFloat() const {
    const QVariant v = value();
    return v.isNull() ? 0.0 : v.toDouble();
}

bool Field::asBoolean() const {
    // Converts the raw value as a boolean whatever the field's own type is, so a whole-number or
    // text column can be asked too. Null answers false.
    const QVariant v = typed(m_dataSet->rawValue(m_index), FieldType::Boolean, true);
    return !v.isNull() && v.toBool();
}

QDateTime Field::asDateTime() const {
    // Parses the raw value on each call and leaves the row as it is; value() is the one that keeps
    // the parsed result.
    const QVariant raw = m_dataSet->rawValue(m_index);
    if (raw.isNull()) return {};
    return parseSqlDateTime(raw);
}

QByteArray Field::asBytes() const {
    return m_dataSet->rawValue(m_index).toByteArray();
}

Money Field::asMoney() const {
    // Starts from the raw value because value() would first turn a Currency field into a double.
    return Money::fromVariant(m_dataSet->rawValue(m_index));
}

void Field::setMoney(Money m) {
    // The amount travels as decimal text. writeValue() stores a non-empty text for a numeric field
    // unchanged, so the row holds this text, and only reading through value() makes a double of
    // it.
    setValue(m.toDecimalText());
}

void Field::setAsString(const QString &text) {
    // A handler replaces both the parsing and the writing: unless it sets the field itself,
    // nothing changes.
    if (onSetText) {
        onSetText(*this, text);
        return;
    }
    setValue(valueOfText(text));
}

QVariant Field::valueOfText(const QString &text) const {
    // An empty text means null for every type. This line covers all but the two text types, which
    // get the same answer from the default branch.
    if (text.isEmpty() && m_type != FieldType::String && m_type != FieldType::Memo) return {};
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::LargeInt: {
        bool ok = false;
        // Surrounding blanks are accepted, but a fraction such as "12.5" is refused with an Error,
        // not rounded.
        const qint64 n = text.trimmed().toLongLong(&ok);
        if (!ok) throw Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
        return n;
    }
    case FieldType::Float:
    case FieldType::Currency: {
        QString t = text.trimmed();
        // Text as shown to the user can be typed back: with a comma as thousand separator,
        // "1,234.50" becomes "1234.50" and then 1234.5. The conversion expects a point as decimal
        // sign.
        t.remove(displayFormats().thousandSeparator);
        t.remove(displayFormats().currencyString);
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (!ok) throw Error(QStringLiteral("'%1' is not a valid floating point value").arg(text));
        return d;
    }
    case FieldType::DateTime: {
        const QDateTime dt = parseDateTimeText(text);
        if (!dt.isValid()) throw Error(QStringLiteral("'%1' is not a valid date and time").arg(text));
        return dt;
    }
    case FieldType::Boolean: {
        // Typed entry also takes the yes/no spellings but not minus one, and an unknown text is an
        // Error, where reading a stored text in typed() falls back to false.
        const std::optional<bool> b = boolFromText(text, BoolSpelling::Words | BoolSpelling::Letters |
                                                             BoolSpelling::ZeroOne | BoolSpelling::YesNo);
        if (!b) throw Error(QStringLiteral("'%1' is not a valid boolean value").arg(text));
        return *b;
    }
    default:
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
}

QString Field::displayText() const {
    // The handler decides alone, also for null values: neither the display format nor the type is
    // looked at afterwards.
    if (onGetText) return onGetText(*this);
    const QVariant v = value();
    if (v.isNull()) return QString();
    // A display format counts only for date-times and numbers; other types fall through to
    // asString() even when one is set.
    if (!displayFormat.isEmpty()) {
        if (m_type == FieldType::DateTime) return formatDateTime(displayFormat, v.toDateTime());
        if (m_type == FieldType::Float || m_type == FieldType::Currency || m_type == FieldType::Integer ||
            m_type == FieldType::LargeInt)
            return formatFloat(displayFormat, v.toDouble());
    }
    if (m_type == FieldType::Currency) return formatCurrency(v.toDouble());
    return asString();
}

// ---------------------------------------------------------------------------------------------
// DataSet

void chainEvent(DataSetEvent &event, DataSetEvent next) {
    // An empty `next` leaves the event untouched, and an empty `event` just takes it over without
    // a wrapper.
    if (!next) return;
    if (!event) {
        event = std::move(next);
        return;
    }
    // The earlier handler runs first. If it throws, for example Abort, the later one is not
    // reached.
    event = [first = std::move(event), then = std::move(next)](DataSet &d) {
        first(d);
        then(d);
    };
}

DataSet::DataSet(Connection *connection, QObject *parent) : QObject(parent), m_connection(connection) {}

DataSet::~DataSet() {
    // close() runs the user's handlers, which may throw. An exception leaving a destructor would
    // end the program.
    try {
        close();
    } catch (...) {
    }
}

void DataSet::setConnection(Connection *c) {
    if (c == m_connection) return;
    // The rows and the key belong to the old connection's database. The dataset stays closed until
    // open() is called again.
    close();
    m_connection = c;
}

void DataSet::setSql(const QString &sql) {
    QString s = sql;
    // Without this each line of a text with Windows line ends would keep a trailing carriage
    // return.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    setSqlLines(s.split('\n'));
}

void DataSet::setSqlLines(const QStringList &lines) {
    close();
    m_sql = lines;
    // Splitting an empty text gives one empty line. It is cleared because an empty m_sql is what
    // tells statementText() to use the table name.
    if (!lines.isEmpty() && lines.size() == 1 && lines[0].isEmpty()) m_sql.clear();
    deriveParams();
}

void DataSet::setTableName(const QString &table) {
    close();
    m_tableName = table.trimmed();
    // Clearing the SQL switches to table mode, in which statementText() builds the SELECT itself.
    m_sql.clear();
    deriveParams();
}

// A part of the table-mode statement changes: an open table opens again with it.
void DataSet::setTablePart(QString &part, const QString &value) {
    // `part` refers to a member, so an unchanged value costs no query. It is assigned only after
    // close(), whose handlers still see the old statement. If the reopening fails, the dataset
    // stays closed with the new part in place.
    if (value == part) return;
    const bool wasActive = isActive();
    close();
    part = value;
    if (wasActive) open();
}

void DataSet::setOrderFields(const QString &fields) {
    setTablePart(m_orderFields, fields);
}

void DataSet::setTableFilter(const QString &condition) {
    setTablePart(m_tableFilter, condition);
}

void DataSet::setParam(const QString &name, const QVariant &value) {
    // Only stores the value. An open dataset keeps its rows until the next open() or refresh()
    // runs the statement with it.
    m_params.set(name, value);
}

void DataSet::setMacro(const QString &name, const QString &sqlText) {
    // Names match without regard to case, and setting a macro again replaces its text. The text
    // becomes part of the SQL as it stands when statementText() expands it; it is not bound like a
    // parameter.
    for (auto &m : m_macros) {
        if (m.first.compare(name, Qt::CaseInsensitive) == 0) {
            m.second = sqlText;
            return;
        }
    }
    m_macros.append({name, sqlText});
}

QString DataSet::macro(const QString &name) const {
    for (const auto &m : m_macros)
        if (m.first.compare(name, Qt::CaseInsensitive) == 0) return m.second;
    return {};
}

QString DataSet::updateTable() const {
    // Just the table's name, for looking up schema definitions. Statements use the full
    // updateTableReference() instead.
    return tableReference(updateTableReference(), {}).table;
}

QString DataSet::updateTableReference() const {
    // An explicitly set table wins, then the table of table mode; otherwise it is derived from the
    // SQL text.
    if (!m_updateTable.isEmpty()) return m_updateTable;
    if (!m_tableName.isEmpty()) return m_tableName;
    return updateTableReferenceOf(statementText());
}

QString DataSet::statementText() const {
    // Table mode applies only without SQL lines. Table T with filter "A = 1" and order "B;C" gives
    // SELECT * FROM T WHERE (A = 1) ORDER BY B,C.
    if (m_sql.isEmpty() && !m_tableName.isEmpty()) {
        QString s = QStringLiteral("SELECT * FROM ") + m_tableName;
        if (!m_tableFilter.trimmed().isEmpty()) s += QStringLiteral(" WHERE (") + m_tableFilter + QLatin1Char(')');
        if (!m_orderFields.trimmed().isEmpty()) {
            QString o = m_orderFields;
            o.replace(';', ',');
            s += QStringLiteral(" ORDER BY ") + o;
        }
        return s;
    }
    return expandMacros(m_sql.join('\n'), m_macros);
}

void DataSet::deriveParams() {
    Params fresh;
    // Macros count: a parameter that a macro brings in keeps its value when the SQL is rewritten.
    for (const QString &n : parameterNames(expandMacros(m_sql.join('\n'), m_macros))) {
        // A name that is still in use keeps its parameter with its value, a new one starts as
        // null, and names no longer in the SQL are dropped.
        const Param *old = m_params.find(n);
        fresh.add(old ? *old : Param{n, QVariant()});
    }
    m_params = fresh;
}

void DataSet::open() {
    if (isActive()) return;
    if (!m_connection) throw Error(QStringLiteral("%1: no connection").arg(objectName()));
    // Runs before the statement is built, so the handler may still change the SQL, macros or
    // parameters.
    if (beforeOpen) beforeOpen(*this);
    if (m_master) {
        // Each master field fills the parameter of the same name. A closed or empty master gives
        // null, so no value of an earlier master row is left behind.
        for (const QString &f : m_masterFields) {
            Field *mf = m_master->isActive() ? m_master->findField(f) : nullptr;
            m_params.set(f, mf && !m_master->isEmpty() ? mf->value() : QVariant());
        }
    }
    if (!m_connection->isOpen()) m_connection->open();
    // The state changes only afterwards: when the statement fails, the error passes to the caller
    // and the dataset is still inactive.
    fetch();
    m_state = DataSetState::Browse;
    m_cur = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    // The handler runs before the signals, so views first see the dataset as the handler left it.
    if (afterOpen) afterOpen(*this);
    emit opened();
    emit dataReset();
    emit stateChanged();
    notifyScroll();
}

// Runs the statement and replaces fields, rows and key. It leaves m_cur, m_bof and m_eof alone and
// emits nothing: open(), refresh() and masterChanged() each place the cursor and notify in their
// own way.
void DataSet::fetch() {
    Session *s = m_connection->session();
    const QString text = statementText();
    QSqlQuery q = s->run(text, m_params);
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    const QString translated = s->translated(text).text;
    const QStringList decl = s->declTypes(translated);
    const bool fromSchema = s->dialect().fieldsFromSchema();
    const QString table = updateTable();
    // Only the list and the index are rebuilt. The Field objects live in m_fieldStore, so pointers
    // held by callers stay valid over a new fetch.
    m_fields.clear();
    m_fieldIndex.clear();
    // SQLite declares no type for an expression (a mask, a sum, CASE, COALESCE) and keeps each
    // value in the class it fits: a money column gives a whole amount as an integer and 1234.56 as
    // a real. The driver types such a column by its first row; every row decides it here instead.
    std::vector<Field *> byValues;
    for (int i = 0; i < n; ++i) {
        QString name = rec.fieldName(i);
        const QString declared = declaredColumnName(name);
        if (!declared.isEmpty() && fromSchema) name = declared;
        FieldType t = i < decl.size() ? typeFromDecl(decl[i]) : FieldType::Unknown;
        // Marks a column whose type must come from its values. It applies only to backends that do
        // not take their fields from the schema.
        bool undeclared = !fromSchema && (i >= decl.size() || decl[i].isEmpty());
        // A declaration that typeFromDecl() does not know falls back to the type the driver
        // reports.
        if (t == FieldType::Unknown && !undeclared) t = typeFromMeta(rec.field(i).metaType().id());
        // A field named after a column of the updated table takes that column's type: PostgreSQL
        // sends no declared type, and an expression on SQLite has none (a sum named after a money
        // column is money on both).
        if (fromSchema || undeclared) {
            if (const ColumnDef *cd = findColumnDef(table, name)) {
                const FieldType st = typeFromSchema(cd->type);
                if (st != FieldType::Unknown) {
                    t = st;
                    // The schema has settled the type, so the column is not typed by its values
                    // further down.
                    undeclared = false;
                }
            }
        }
        Field *f = nullptr;
        for (auto &existing : m_fieldStore) {
            // An existing field of that name is reused with its handlers, formats and flags.
            // Calculated fields are skipped, since they get their own places after the query's
            // columns.
            if (!existing->m_calculated && existing->m_name.compare(name, Qt::CaseInsensitive) == 0) {
                f = existing.get();
                break;
            }
        }
        if (!f) {
            m_fieldStore.push_back(std::make_unique<Field>());
            f = m_fieldStore.back().get();
            f->m_dataSet = this;
            f->m_name = name;
        }
        f->m_type = t;
        f->m_index = i;
        if (undeclared) byValues.push_back(f);
        m_fields.push_back(f);
        m_fieldIndex.insert(name.toLower(), i);
    }
    // Calculated fields follow the query's columns: with five columns and two calculated fields,
    // those take the indexes 5 and 6 and each row is seven values wide.
    for (Field *c : m_calcFields) {
        c->m_index = int(m_fields.size());
        m_fields.push_back(c);
        m_fieldIndex.insert(c->m_name.toLower(), c->m_index);
    }
    const int width = int(m_fields.size());
    m_rows.clear();
    m_pending.reset();
    // Null for any other driver's result, which sends the code to the branch that reads all rows
    // at once.
    const auto *pg = dynamic_cast<const PgResult *>(q.result());
    if (std::shared_ptr<const PgRows> answer = pg ? pg->rows() : nullptr) {
        // A list shows a screenful of its rows: each row's values are read when first asked for.
        m_pending = std::move(answer);
        const int count = m_pending->rowCount();
        m_rows.resize(size_t(count));
        for (int i = 0; i < count; ++i) {
            Row &r = m_rows[size_t(i)];
            // The row's number in the answer kept by m_pending. readyRow() fills the values and
            // sets this to -1.
            r.pending = i;
            r.id = m_nextId++;
            // Without calculated fields there is nothing to work out, so reads never enter
            // calcRow().
            r.calcDone = m_calcFields.empty();
        }
    } else {
        m_rows.reserve(1024);
        while (q.next()) {
            Row &r = m_rows.emplace_back();
            r.values.reserve(width);
            for (int i = 0; i < n; ++i)
                r.values.append(q.value(i));
            // Places for the calculated fields, so that their indexes are valid in every row.
            for (int i = n; i < width; ++i)
                r.values.append(QVariant());
            r.id = m_nextId++;
            r.calcDone = m_calcFields.empty();
        }
    }
    // The type that holds every row's value.
    for (Field *f : byValues) {
        std::optional<FieldType> t;
        QVariant first;
        // An empty optional also differs from Unknown, so the loop starts. It stops as soon as the
        // type becomes Unknown, which further rows cannot change.
        for (int r = 0; r < int(m_rows.size()) && t != FieldType::Unknown; ++r) {
            const QVariant v = cellAt(r, f->m_index);
            if (v.isNull()) continue;
            const FieldType next = typeFromMeta(v.metaType().id());
            // Nulls have no say. A whole amount 100, a null and 1234.56 give LargeInt, then Float,
            // and the column is Float.
            t = t ? widened(*t, next) : next;
            if (first.isNull()) first = v;
        }
        // A column without a single non-null value stays Unknown.
        f->m_type = t.value_or(FieldType::Unknown);
        // A date-time computed by the statement (MIN, CASE, COALESCE, a subquery) arrives as the
        // text it is stored as. Texts are typed date-time only where the statement takes every
        // value from date-time columns: a code or a name that reads like a date stays text.
        if (f->m_type == FieldType::String && parseSqlDateTime(first).isValid() &&
            typeFromDecl(s->expressionSourceType(translated, f->m_index, n)) == FieldType::DateTime)
            f->m_type = FieldType::DateTime;
    }
    resolveKey();
}

void DataSet::resolveKey() {
    m_keyFields.clear();
    m_keyIndexes.clear();
    // A query can name its own key: a column called UniqueKey takes precedence over the primary
    // key of the table.
    if (Field *u = findField(QStringLiteral("UniqueKey")); u && !u->m_calculated) {
        m_keyFields << u->name();
        m_keyIndexes << u->index();
        return;
    }
    const QString table = updateTableReference();
    if (table.isEmpty() || !m_connection || !m_connection->session()) return;
    const ColumnInfo &ci = m_connection->session()->columns(table);
    for (const QString &k : ci.primaryKey) {
        Field *f = findField(k);
        // Part of a key could match several rows, so a single missing key column discards the
        // whole key. The dataset can still be read, but edit() and remove() refuse.
        if (!f) {
            m_keyFields.clear();
            m_keyIndexes.clear();
            return;
        }
        m_keyFields << f->name();
        m_keyIndexes << f->index();
    }
}

// Does not post an edit in progress: the rows are dropped with whatever was typed. Callers that
// want it stored must post first.
void DataSet::close() {
    if (!isActive()) return;
    if (beforeClose) beforeClose(*this);
    doClose();
    if (afterClose) afterClose(*this);
}

void DataSet::doClose() {
    // Set before the signals so that their receivers find the dataset closed. The fields stay and
    // can still be found by name.
    m_state = DataSetState::Inactive;
    m_rows.clear();
    m_pending.reset();
    m_cur = -1;
    m_eof = m_bof = true;
    m_modified = false;
    m_editRow = -1;
    emit closed();
    emit dataReset();
    emit stateChanged();
}

void DataSet::refresh() {
    if (!isActive()) throw Error(QStringLiteral("Cannot perform this operation on a closed dataset"));
    // An open edit is posted or cancelled first, as the rows that hold it are about to be
    // replaced.
    checkBrowseMode();
    // The key values must be copied before fetch() discards the rows.
    QVariantList key;
    if (m_cur >= 0)
        for (int k : m_keyIndexes)
            key << cellAt(m_cur, k);
    const int oldCur = m_cur;
    fetch();
    int row = -1;
    if (!key.isEmpty()) {
        for (int r = 0; r < int(m_rows.size()) && row < 0; ++r) {
            bool same = true;
            for (int i = 0; i < m_keyIndexes.size() && same; ++i)
                same = sameValue(cellAt(r, m_keyIndexes[i]), key[i]);
            if (same) row = r;
        }
    }
    // Without a key, or when the row is gone, the cursor keeps its position as far as possible:
    // from row 7 with five rows left it goes to row 4.
    if (row < 0) row = m_rows.empty() ? -1 : qMin(qMax(oldCur, 0), int(m_rows.size()) - 1);
    m_cur = row;
    m_eof = m_bof = m_rows.empty();
    emit dataReset();
    notifyScroll();
}

void DataSet::refreshRecord() {
    if (readRowAgain()) emit rowChanged(m_cur);
}

// Reads the current row from the database by its key. Answers false, without an error, when there
// is no row, key, table or column to read.
bool DataSet::readRowAgain() {
    if (!isActive() || m_cur < 0) return false;
    if (m_keyIndexes.isEmpty()) return false;
    const QString table = updateTableReference();
    if (table.isEmpty()) return false;
    const QStringList cols = writableColumns();
    if (cols.isEmpty()) return false;
    // The row's values must be filled before single ones are replaced.
    Row &row = readyRow(m_cur);
    QStringList where;
    for (const QString &k : m_keyFields)
        where << k + QStringLiteral(" = :") + k;
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                            .arg(cols.join(QStringLiteral(", ")), table, where.join(QStringLiteral(" AND ")));
    // keyParams() uses the key from before an edit, so the row is found even if its key field has
    // been changed here.
    QSqlQuery q = m_connection->session()->run(sql, keyParams(row));
    int found = 0;
    QVariantList vals;
    while (q.next()) {
        // Keeps the first row but counts them all, because the check below needs the true number.
        if (++found == 1)
            for (int i = 0; i < cols.size(); ++i)
                vals << q.value(i);
    }
    // Zero means that the row no longer exists under this key, more than one that the key does not
    // identify a single row. The values held here are still unchanged then.
    if (found != 1) throw Error(QStringLiteral("Refresh failed. Found %1 records.").arg(found));
    // Only columns of the updated table are replaced. Values joined in from other tables keep what
    // the last fetch gave.
    for (int i = 0; i < cols.size(); ++i) {
        const int fi = m_fieldIndex.value(cols[i].toLower(), -1);
        if (fi >= 0) row.values[fi] = vals[i];
    }
    // Calculated values may depend on the new ones, so they are worked out again on the next read.
    row.calcDone = m_calcFields.empty();
    row.added = false;
    return true;
}

bool DataSet::rowReadBack() const {
    // False for a row inserted here until readRowAgain() has read it: until then it lacks what the
    // server filled in itself, such as defaults.
    return m_cur >= 0 && m_cur < int(m_rows.size()) && !m_rows[size_t(m_cur)].added;
}

// ---------------------------------------------------------------------------------------------
// navigation

void DataSet::notifyScroll() {
    // While controls are disabled the signal is only remembered, and enableControls() sends it
    // once. The afterScroll handler below runs either way.
    if (m_disableCount > 0) {
        m_scrollPending = true;
    } else {
        emit currentChanged(m_cur);
    }
    if (afterScroll) afterScroll(*this);
}

void DataSet::setCurrent(int row, bool scrollEvents) {
    // beforeScroll still sees the old row and afterScroll the new one. Callers set m_bof and m_eof
    // first, so the handlers read them correctly.
    if (scrollEvents && beforeScroll) beforeScroll(*this);
    m_cur = row;
    if (scrollEvents) notifyScroll();
}

void DataSet::ensureBrowse(const char *what) const {
    // Checks only that the dataset is open. Ending an edit is left to checkBrowseMode().
    if (!isActive())
        throw Error(QStringLiteral("Cannot perform this operation on a closed dataset (%1)")
                        .arg(QLatin1String(what)));
}

void DataSet::first() {
    ensureBrowse("First");
    checkBrowseMode();
    m_bof = true;
    m_eof = m_rows.empty();
    setCurrent(m_rows.empty() ? -1 : 0);
}

void DataSet::last() {
    ensureBrowse("Last");
    checkBrowseMode();
    m_eof = true;
    m_bof = m_rows.empty();
    setCurrent(int(m_rows.size()) - 1);
}

void DataSet::next() {
    ensureBrowse("Next");
    checkBrowseMode();
    if (m_cur + 1 < int(m_rows.size())) {
        m_bof = false;
        m_eof = false;
        setCurrent(m_cur + 1);
    } else {
        // The end is reached only by trying to go past the last row, so a loop of "while not at
        // the end, next" also visits that row. The cursor stays and no scroll event is sent.
        m_eof = true;
    }
}

void DataSet::prior() {
    ensureBrowse("Prior");
    checkBrowseMode();
    if (m_cur > 0) {
        m_eof = false;
        m_bof = false;
        setCurrent(m_cur - 1);
    } else {
        m_bof = true;
    }
}

void DataSet::moveBy(int distance) {
    if (distance == 0) return;
    ensureBrowse("MoveBy");
    // Stops at the first or last row: from row 8 of ten, a distance of 5 leads to row 9. Unlike
    // next(), this does not raise m_eof.
    setRecNo(qBound(0, m_cur + distance, int(m_rows.size()) - 1));
}

void DataSet::setRecNo(int row) {
    ensureBrowse("RecNo");
    // Views echo the current row back: staying on it must not end an edit.
    if (row < 0 || row >= int(m_rows.size()) || row == m_cur) return;
    checkBrowseMode();
    m_eof = m_bof = false;
    setCurrent(row);
}

// Scans the rows in memory from the top and moves to the first match. Without a match the current
// row stays, though an open edit has been ended by then.
bool DataSet::locate(const QString &fields, const QVariant &values, LocateOptions options) {
    ensureBrowse("Locate");
    checkBrowseMode();
    QString fl = fields;
    fl.replace(',', ';');
    const QStringList names = fl.split(';', Qt::SkipEmptyParts);
    QVariantList wanted;
    // A single field takes the value as it is; several need a list in the order of the fields and
    // of the same length.
    if (names.size() == 1)
        wanted << values;
    else
        wanted = values.toList();
    if (wanted.size() != names.size())
        throw Error(QStringLiteral("Locate: %1 fields but %2 values").arg(names.size()).arg(wanted.size()));
    QList<Field *> fs;
    for (const QString &n : names)
        fs << fieldByName(n.trimmed());
    // Calculated values are worked out only where one is searched for.
    const bool calculated = std::any_of(fs.cbegin(), fs.cend(), [](const Field *f) { return f->m_calculated; });
    for (int r = 0; r < int(m_rows.size()); ++r) {
        if (calculated) calcRow(r);
        bool all = true;
        for (int i = 0; i < fs.size() && all; ++i) {
            // Compares converted values without filling rows that have not been read yet. With
            // trimText on, the stored text loses its trailing blanks but the wanted text does not.
            const QVariant have = typed(cellAt(r, fs[i]->index()), fs[i]->type(), trimText);
            const QVariant &want = wanted[i];
            if (have.isNull() || want.isNull()) {
                // Null matches only null, never an empty text or zero.
                all = have.isNull() && want.isNull();
                continue;
            }
            if (fs[i]->type() == FieldType::String || fs[i]->type() == FieldType::Memo ||
                fs[i]->type() == FieldType::Unknown) {
                const QString h = have.toString(), w = want.toString();
                const Qt::CaseSensitivity cs =
                    options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
                all = options.partialKey ? h.startsWith(w, cs) : h.compare(w, cs) == 0;
            } else if (fs[i]->type() == FieldType::DateTime) {
                all = have.toDateTime() == parseSqlDateTime(want);
            } else if (fs[i]->type() == FieldType::Boolean) {
                all = have.toBool() == want.toBool();
            } else {
                // The added 1 makes the relative comparison usable around zero, where
                // qFuzzyCompare() would hardly accept any difference.
                all = qFuzzyCompare(1.0 + have.toDouble(), 1.0 + want.toDouble());
            }
        }
        if (all) {
            m_eof = m_bof = false;
            setCurrent(r);
            return true;
        }
    }
    return false;
}

// Reads a field of another row and puts the cursor and its flags back. It searches with locate(),
// so an edit in progress is ended first. Answers an invalid variant when no row matches.
QVariant DataSet::lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultField) {
    const int keep = m_cur;
    const bool eof = m_eof, bof = m_bof;
    QVariant result;
    disableControls();
    auto scroll = afterScroll;
    auto bscroll = beforeScroll;
    // The handlers are taken out so that the short visit to the other row does not run them; both
    // ways out put them back.
    afterScroll = nullptr;
    beforeScroll = nullptr;
    try {
        if (locate(keyFields, keyValues)) result = fieldByName(resultField)->value();
    } catch (...) {
        afterScroll = scroll;
        beforeScroll = bscroll;
        m_cur = keep;
        enableControls();
        throw;
    }
    afterScroll = scroll;
    beforeScroll = bscroll;
    m_cur = keep;
    m_eof = eof;
    m_bof = bof;
    // The cursor is back where it was, so enableControls() has no move to announce.
    m_scrollPending = false;
    enableControls();
    return result;
}

Bookmark DataSet::bookmark() const {
    // The row's id and not its position, so inserts and deletes before it do no harm. Each fetch
    // gives new ids, so a bookmark does not survive a refresh. Zero means no row.
    return m_cur >= 0 && m_cur < int(m_rows.size()) ? m_rows[size_t(m_cur)].id : 0;
}

bool DataSet::bookmarkValid(Bookmark b) const {
    if (b == 0) return false;
    for (const Row &r : m_rows)
        if (r.id == b) return true;
    return false;
}

bool DataSet::gotoBookmark(Bookmark b) {
    for (int r = 0; r < int(m_rows.size()); ++r) {
        if (m_rows[size_t(r)].id == b) {
            checkBrowseMode();
            m_eof = m_bof = false;
            setCurrent(r);
            return true;
        }
    }
    return false;
}

void DataSet::disableControls() {
    ++m_disableCount;
}

void DataSet::enableControls() {
    // An extra call is ignored, so the counter cannot go below zero and block a later
    // disableControls().
    if (m_disableCount == 0) return;
    // Calls nest, and only the outermost one sends the held-back signals: the reset first, so that
    // views have reloaded before they move to the current row.
    if (--m_disableCount == 0 && m_scrollPending) {
        m_scrollPending = false;
        emit dataReset();
        emit currentChanged(m_cur);
    }
}

// ---------------------------------------------------------------------------------------------
// fields

Field *DataSet::findField(const QString &name) const {
    auto it = m_fieldIndex.find(name.toLower());
    if (it != m_fieldIndex.end()) return m_fields[size_t(*it)];
    // Before the first open the calculated fields are not in the index yet, but callers may
    // already ask for them.
    for (Field *c : m_calcFields)
        if (c->m_name.compare(name, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

Field *DataSet::fieldByName(const QString &name) const {
    Field *f = findField(name);
    if (!f) throw Error(QStringLiteral("%1: Field '%2' not found").arg(objectName(), name));
    return f;
}

Field *DataSet::addCalculatedField(const QString &name, FieldType type) {
    // fetch() gives the field its index and each row a place for it, so it has to exist before the
    // rows do.
    if (isActive()) throw Error(QStringLiteral("Cannot add a calculated field to an open dataset"));
    m_fieldStore.push_back(std::make_unique<Field>());
    Field *f = m_fieldStore.back().get();
    f->m_dataSet = this;
    f->m_name = name;
    f->m_type = type;
    f->m_calculated = true;
    f->updatable = false;
    m_calcFields.push_back(f);
    return f;
}

void DataSet::calcRow(int row) const {
    if (row < 0 || row >= int(m_rows.size())) return;
    auto *self = const_cast<DataSet *>(this);
    Row &r = readyRow(row);
    // Without a handler the calculated values stay null, and the row is marked done so that it is
    // not tried again.
    if (r.calcDone || !onCalcFields) {
        r.calcDone = true;
        return;
    }
    // Set before the handler runs, so a handler that throws is not run again on each read; the
    // values it had set by then remain.
    r.calcDone = true;
    const int keep = m_cur;
    // The handler reads and writes fields through the current row, so this row is made current
    // meanwhile. No scroll event is sent, and m_inCalc lets writeValue() accept calculated fields
    // outside an edit.
    self->m_cur = row;
    self->m_inCalc = true;
    try {
        onCalcFields(*self);
    } catch (...) {
    }
    self->m_inCalc = false;
    self->m_cur = keep;
}

// Whoever touches Row::values must come through here first: a pending row has none yet. Filling it
// is invisible to callers, hence the const method that writes.
DataSet::Row &DataSet::readyRow(int row) const {
    Row &r = const_cast<DataSet *>(this)->m_rows[size_t(row)];
    if (r.pending >= 0) {
        const int width = int(m_fields.size()), n = m_pending->columnCount();
        r.values.reserve(width);
        // The answer holds only the query's columns; the calculated fields beyond them start as
        // null.
        for (int i = 0; i < width; ++i)
            r.values.append(i < n ? m_pending->value(r.pending, i) : QVariant());
        r.pending = -1;
    }
    return r;
}

// For scans over many rows: reads one cell and leaves a pending row unfilled. It does not run the
// calculation, so locate() calls calcRow() itself where a calculated field is searched for.
QVariant DataSet::cellAt(int row, int fieldIndex) const {
    const Row &r = m_rows[size_t(row)];
    if (r.pending < 0) return r.values.value(fieldIndex);
    return fieldIndex < m_pending->columnCount() ? m_pending->value(r.pending, fieldIndex) : QVariant();
}

QVariant DataSet::rawValue(int fieldIndex) const {
    if (m_cur < 0 || m_cur >= int(m_rows.size()) || fieldIndex < 0) return {};
    const Row &r = readyRow(m_cur);
    // During a calculation the handler's own reads end up here; m_inCalc keeps them from starting
    // another one.
    if (!r.calcDone && !m_inCalc) calcRow(m_cur);
    return r.values.value(fieldIndex);
}

QVariant DataSet::valueAt(int row, int fieldIndex) const {
    if (row < 0 || row >= int(m_rows.size())) return {};
    const Row &r = readyRow(row);
    if (!r.calcDone) calcRow(row);
    const Field *f = m_fields[size_t(fieldIndex)];
    // A reference into the row, so the converted value is made before cacheValue() overwrites what
    // it refers to. The caller must pass a valid field index.
    const QVariant &raw = r.values[fieldIndex];
    const QVariant v = typed(raw, f->m_type, trimText);
    if (f->m_type == FieldType::DateTime && !raw.isNull() && raw.metaType().id() != QMetaType::QDateTime)
        cacheValue(row, fieldIndex, v);
    return v;
}

QString DataSet::displayTextAt(int row, int fieldIndex) const {
    if (row < 0 || row >= int(m_rows.size()) || fieldIndex < 0 || fieldIndex >= fieldCount()) return {};
    // As calculated fields are filled: the row is current only for the fields' reads.
    struct Visit {
        DataSet *ds;
        int keep;
        // The destructor puts the cursor back also when a text handler throws.
        ~Visit() { ds->m_cur = keep; }
    } visit{const_cast<DataSet *>(this), m_cur};
    visit.ds->m_cur = row;
    return m_fields[size_t(fieldIndex)]->displayText();
}

void DataSet::cacheValue(int row, int fieldIndex, const QVariant &v) const {
    if (row < 0 || row >= int(m_rows.size())) return;
    Row &r = readyRow(row);
    // Only the form of the value changes, so the dataset does not count as modified. The copy in
    // `old` must follow, because doPost() also compares types and would otherwise send an
    // untouched date as changed.
    r.values[fieldIndex] = v;
    // Keep the copy taken for an edit comparable with the converted value.
    if (!r.old.isEmpty() && fieldIndex < r.old.size() && !r.old[fieldIndex].isNull() &&
        r.old[fieldIndex].metaType().id() != QMetaType::QDateTime &&
        parseSqlDateTime(r.old[fieldIndex]) == v.toDateTime())
        r.old[fieldIndex] = v;
}

void DataSet::writeValue(int fieldIndex, const QVariant &vIn) {
    Field *f = m_fields[size_t(fieldIndex)];
    // Calculated values belong to no table, so they are stored without edit mode, validation or
    // change signals.
    if (f->m_calculated && m_inCalc) {
        readyRow(m_cur).values[fieldIndex] = vIn;
        return;
    }
    if (!isEditing()) throw Error(QStringLiteral("%1: Dataset not in edit or insert mode").arg(objectName()));
    if (f->readOnly) throw Error(QStringLiteral("Field '%1' cannot be modified").arg(f->m_name));
    // Runs before the value is stored, so the field still reads as its old value here. A handler
    // refuses the change by throwing.
    if (f->onValidate) f->onValidate(*f);
    QVariant v = vIn;
    if (v.metaType().id() == QMetaType::QString && f->m_type != FieldType::String &&
        f->m_type != FieldType::Memo && f->m_type != FieldType::Unknown) {
        // Texts for typed fields go through the same conversion as typed entry.
        if (v.toString().isEmpty())
            v = QVariant();
        else if (f->m_type == FieldType::DateTime)
            v = parseDateTimeText(v.toString());
    }
    Row &r = readyRow(m_cur);
    r.values[fieldIndex] = v;
    // Marks the calculated values as outdated; they are worked out when next read.
    if (!m_calcFields.empty()) r.calcDone = false;
    m_modified = true;
    // Runs even while controls are disabled; only the signals below are left out then.
    if (f->onChange) f->onChange(*f);
    if (m_disableCount == 0) {
        emit fieldChanged(f);
        emit rowChanged(m_cur);
    }
}

// ---------------------------------------------------------------------------------------------
// editing

QStringList DataSet::writableColumns() const {
    const QString table = updateTableReference();
    if (table.isEmpty() || !m_connection || !m_connection->session()) return {};
    const ColumnInfo &ci = m_connection->session()->columns(table);
    QStringList out;
    // The database's own column list decides, so fields from joined tables or expressions with
    // other names are never written.
    for (const QString &c : ci.names) {
        Field *f = findField(c);
        if (f && !f->m_calculated && f->updatable) out << f->name();
    }
    return out;
}

Params DataSet::keyParams(const Row &row) const {
    Params p;
    for (int i = 0; i < m_keyFields.size(); ++i) {
        // During an edit the key from before it counts: when a key is changed from 5 to 6, the
        // stored row is still found under 5.
        const QVariant &v = row.old.isEmpty() ? row.values[m_keyIndexes[i]] : row.old[m_keyIndexes[i]];
        p.set(m_keyFields[i], v);
    }
    return p;
}

void DataSet::addPendingEdit(QObject *editor, std::function<void()> settle) {
    // Editors are not required to sign off: entries of destroyed ones are dropped when the next
    // one registers.
    std::erase_if(m_pendingEdits, [](const auto &e) { return e.first.isNull(); });
    m_pendingEdits.emplace_back(editor, std::move(settle));
}

void DataSet::settlePendingEdits() {
    // A copy: settling writes fields, and their editors may come and go meanwhile.
    const auto edits = m_pendingEdits;
    for (const auto &[editor, settle] : edits)
        if (editor) settle();
}

void DataSet::checkBrowseMode() {
    if (isEditing()) {
        // Must come before the test of m_modified, since an editor may write its text into a field
        // only now.
        settlePendingEdits();
        // An edit or insert without any change is cancelled, so an untouched new row disappears.
        // If post() throws, the caller's move does not take place.
        if (m_modified)
            post();
        else
            cancel();
    }
}

void DataSet::edit() {
    ensureBrowse("Edit");
    if (isEditing()) return;
    if (readOnly) throw Error(QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName()));
    if (m_rows.empty()) {
        // As the old datasets did: editing an empty dataset starts an insert.
        append();
        return;
    }
    if (beforeEdit) beforeEdit(*this);
    m_readAgain = false;
    // When this throws, for lack of a key or because the row is gone, the state has not changed
    // and no edit has begun.
    doEdit();
    m_state = DataSetState::Edit;
    m_modified = false;
    // The row read again is shown only now: what shows it (an editor, a handler that writes) meets
    // the row in edit, not an edit half begun that it would begin a second time.
    if (m_readAgain) emit rowChanged(m_cur);
    emit stateChanged();
    if (afterEdit) afterEdit(*this);
}

void DataSet::doEdit() {
    if (m_keyIndexes.isEmpty() || updateTable().isEmpty())
        throw Error(
            QStringLiteral("%1: Cannot modify a read-only dataset (no key to update by)").arg(objectName()));
    // The edit starts from what the database holds now, not from what an earlier fetch saw.
    m_readAgain = readRowAgain();
    Row &r = readyRow(m_cur);
    // Taken after the row was read again. doPost() compares with this copy to find the changed
    // columns, and doCancel() restores it.
    r.old = r.values;
    m_editRow = m_cur;
}

void DataSet::insert() {
    startInsert(false);
}

void DataSet::append() {
    startInsert(true);
}

void DataSet::startInsert(bool atEnd) {
    ensureBrowse(atEnd ? "Append" : "Insert");
    if (readOnly) throw Error(QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName()));
    checkBrowseMode();
    if (beforeInsert) beforeInsert(*this);
    if (beforeScroll) beforeScroll(*this);
    Row r;
    for (size_t i = 0; i < m_fields.size(); ++i)
        r.values.append(QVariant());
    r.id = m_nextId++;
    r.added = true;
    // insert() puts the row before the current one, append() after the last. In an empty dataset
    // m_cur is -1 and becomes 0.
    const int at = atEnd ? int(m_rows.size()) : qMax(m_cur, 0);
    m_rows.insert(m_rows.begin() + at, std::move(r));
    m_cur = at;
    m_editRow = at;
    // Must be set before onNewRecord runs, whose writes would otherwise be refused.
    m_state = DataSetState::Insert;
    m_eof = m_bof = false;
    emit rowInserted(at);
    if (onNewRecord) onNewRecord(*this);
    // Values set by onNewRecord do not count as input: leaving the new row without further changes
    // cancels it.
    m_modified = false;
    emit stateChanged();
    if (afterInsert) afterInsert(*this);
    notifyScroll();
}

void DataSet::setDeclaredDefaults() {
    if (m_state != DataSetState::Insert) return;
    const TableDef *table = findTableDef(updateTable());
    if (!table) return;
    for (Field *f : m_fields) {
        // Only fields that are still null are filled, so values that were set earlier win.
        if (f->isCalculated() || !f->isNull()) continue;
        const ColumnDef *c = table->column(f->name());
        // Limited to bit columns with a declared default: "0" gives false, any other text true.
        // Defaults of other types are left to the database when the row is stored.
        if (c && c->type == QLatin1String("bit") && !c->defaultValue.isEmpty())
            f->setValue(c->defaultValue.trimmed() != QLatin1String("0"));
    }
}

void DataSet::post() {
    if (!isEditing()) return;
    settlePendingEdits();
    // Runs before the check of required fields, so the handler can still fill them.
    if (beforePost) beforePost(*this);
    for (Field *f : m_fields) {
        if (f->required && !f->m_calculated && f->isNull())
            throw Error(QStringLiteral("Field '%1' must have a value")
                            .arg(f->displayLabel.isEmpty() ? f->m_name : f->displayLabel));
    }
    m_wasInserting = m_state == DataSetState::Insert;
    // The handler receives the storing step as a function and decides when to run it, for example
    // after fetching a number for the row.
    if (m_wasInserting && storeNewRow)
        storeNewRow(*this, [this] { doPost(); });
    else
        doPost();
    // Reached only when the row was stored. After an error the dataset is still in edit or insert,
    // and the input is not lost.
    m_state = DataSetState::Browse;
    m_modified = false;
    m_editRow = -1;
    emit stateChanged();
    emit rowChanged(m_cur);
    if (afterPost) afterPost(*this);
}

void DataSet::doPost() {
    const QString table = updateTableReference();
    if (table.isEmpty()) throw Error(QStringLiteral("%1: no table to update").arg(objectName()));
    Row &row = readyRow(m_cur);
    const QStringList cols = writableColumns();
    Session *s = m_connection->session();
    if (m_state == DataSetState::Insert) {
        QStringList names, marks;
        Params p;
        for (const QString &c : cols) {
            const QVariant &v = row.values[m_fieldIndex.value(c.toLower())];
            // Null columns are left out so that the database applies its defaults. With A = 1, B
            // null and C = 'x' the statement names only A and C.
            if (v.isNull()) continue;
            names << c;
            marks << QStringLiteral(":") + c;
            p.set(c, v);
        }
        const QString sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                  .arg(table, names.join(QStringLiteral(", ")),
                                                       marks.join(QStringLiteral(", ")));
        s->run(sql, p);
        if (m_keyIndexes.isEmpty()) resolveKey();
    } else {
        if (m_keyIndexes.isEmpty()) throw Error(QStringLiteral("%1: no key to update by").arg(objectName()));
        QStringList sets;
        Params p;
        for (const QString &c : cols) {
            const int fi = m_fieldIndex.value(c.toLower());
            // Unchanged columns are not sent, so changes that others made to them meanwhile are
            // not overwritten. The type must match too, as sameValue() also accepts equal numbers
            // of different types.
            if (!row.old.isEmpty() && sameValue(row.values[fi], row.old[fi]) &&
                row.values[fi].metaType() == row.old[fi].metaType())
                continue;
            sets << c + QStringLiteral(" = :") + c;
            p.set(c, row.values[fi]);
        }
        // With nothing changed no statement is sent, and the edit simply ends.
        if (!sets.isEmpty()) {
            QStringList where;
            const Params kp = keyParams(row);
            for (const Param &k : kp.items()) {
                where << k.name + QStringLiteral(" = :K_") + k.name;
                // The prefix keeps the old key apart from a new one in the same statement: SET ID
                // = :ID WHERE ID = :K_ID.
                p.set(QStringLiteral("K_") + k.name, k.value);
            }
            QSqlQuery q =
                s->run(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                           .arg(table, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND "))),
                       p);
            const int n = q.numRowsAffected();
            // Zero rows means that the row is gone or its key has changed. The error comes before
            // `old` is cleared, so the edit can still be cancelled.
            if (n != 1) throw Error(QStringLiteral("Update failed. Found %1 records.").arg(n));
        }
    }
    row.old.clear();
}

void DataSet::cancel() {
    if (!isEditing()) return;
    if (beforeCancel) beforeCancel(*this);
    m_wasInserting = m_state == DataSetState::Insert;
    doCancel();
    m_state = DataSetState::Browse;
    m_modified = false;
    m_editRow = -1;
    emit stateChanged();
    if (afterCancel) afterCancel(*this);
}

void DataSet::doCancel() {
    if (m_state == DataSetState::Insert) {
        const int at = m_cur;
        // Observers may move the current row in answer to the signals below.
        m_state = DataSetState::Browse;
        m_rows.erase(m_rows.begin() + at);
        emit rowRemoved(at);
        // The row that moved up takes the place of the cancelled one, or the last row if the new
        // row stood at the end.
        m_cur = m_rows.empty() ? -1 : qMin(at, int(m_rows.size()) - 1);
        m_eof = m_bof = m_rows.empty();
        emit currentChanged(m_cur);
    } else {
        Row &r = readyRow(m_cur);
        if (!r.old.isEmpty()) r.values = r.old;
        r.old.clear();
        // The calculated values in the restored copy may be out of date, so they are worked out
        // again.
        r.calcDone = m_calcFields.empty();
        m_state = DataSetState::Browse;
        emit rowChanged(m_cur);
    }
}

void DataSet::remove() {
    ensureBrowse("Delete");
    // A row being inserted is not in the database yet, so dropping it here is enough.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (m_rows.empty())
        throw Error(
            QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(objectName()));
    if (readOnly) throw Error(QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName()));
    // Changes typed into the row are posted before it is deleted, so an invalid edit stops the
    // deletion with its error.
    checkBrowseMode();
    if (beforeDelete) beforeDelete(*this);
    doDelete();
    if (afterDelete) afterDelete(*this);
    notifyScroll();
}

void DataSet::doDelete() {
    const QString table = updateTableReference();
    if (table.isEmpty() || m_keyIndexes.isEmpty())
        throw Error(
            QStringLiteral("%1: Cannot modify a read-only dataset (no key to delete by)").arg(objectName()));
    Row &row = readyRow(m_cur);
    QStringList where;
    const Params kp = keyParams(row);
    for (const Param &k : kp.items())
        where << k.name + QStringLiteral(" = :") + k.name;
    // The database goes first: if the statement fails, the row is still here. After the erase
    // below, `row` must not be used any more.
    m_connection->session()->run(
        QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where.join(QStringLiteral(" AND "))), kp);
    const int at = m_cur;
    m_rows.erase(m_rows.begin() + at);
    emit rowRemoved(at);
    m_cur = m_rows.empty() ? -1 : qMin(at, int(m_rows.size()) - 1);
    m_eof = m_rows.empty();
    m_bof = m_rows.empty();
}

// ---------------------------------------------------------------------------------------------
// master-detail

void DataSet::setMaster(DataSet *master, const QString &masterFields) {
    // Without this a second call would leave the old master still driving this dataset.
    for (auto &c : m_masterConns)
        disconnect(c);
    m_masterConns.clear();
    m_master = master;
    QString f = masterFields;
    f.replace(',', ';');
    m_masterFields = f.split(';', Qt::SkipEmptyParts);
    for (QString &x : m_masterFields)
        x = x.trimmed();
    if (!master) return;
    m_masterConns << connect(master, &DataSet::currentChanged, this, [this] { masterChanged(); });
    m_masterConns << connect(master, &DataSet::dataReset, this, [this] { masterChanged(); });
    // The master may be destroyed first; clearing the pointer keeps open() from reading a dead
    // object.
    m_masterConns << connect(master, &QObject::destroyed, this, [this] {
        m_master = nullptr;
        m_masterConns.clear();
    });
}

void DataSet::masterChanged() {
    if (!m_master || !isActive()) return;
    if (m_master->state() == DataSetState::Insert) return; // the new master row has no details yet
    bool changed = false;
    for (const QString &f : m_masterFields) {
        Field *mf = m_master->isActive() ? m_master->findField(f) : nullptr;
        const QVariant v = mf && !m_master->isEmpty() ? mf->value() : QVariant();
        // Moving between master rows with equal key values leaves the detail rows as they are and
        // costs no query.
        if (!sameValue(v, m_params.value(f)) || v.isNull() != m_params.value(f).isNull()) {
            m_params.set(f, v);
            changed = true;
        }
    }
    if (!changed) return;
    // An edit of the detail is posted or cancelled before its rows are replaced. This may throw,
    // and then the old rows remain.
    checkBrowseMode();
    // A closed master has no row to show details of: nothing is asked of the server, whose
    // connection may be gone already while a module frees its datasets.
    if (m_master->isActive())
        fetch();
    else
        m_rows.clear();
    m_cur = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    emit dataReset();
    notifyScroll();
}

} // namespace db
