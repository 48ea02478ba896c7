/*
 * Works on datasets from outside: it rewrites their ORDER BY texts, closes and reopens them around
 * new parameters or SQL, and reads single values or key lists through scratch queries. A record
 * lock is a query kept in edit state in one process-wide list; LockByUniqueKey adds to that list,
 * and an unlock, a closing connection or FreeKeyedLocks takes the entry out and deletes its query.
 * The multi-row lock routines first collect the matching keys and then go through the single-key
 * ones. The last part tells picture types by their leading bytes and decodes blobs into images or
 * text lines.
 */
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "platform/db/DataSet.h"
#include "platform/db/Sql.h"
#include "platform/ui/Cursor.h"
#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QtEndian>
#include <algorithm>
#include <memory>

// ---------------------------------------------------------------------------------------------
// ORDER BY texts

namespace {

// The items at the commas outside parentheses and quotes, trimmed and (unless `asWritten`)
// upper-cased: an item may be an expression such as SUBSTR(X, 1, 2).
QStringList orderItems(const QString &orderBy, bool asWritten = false) {
    QStringList out;
    auto add = [&out, asWritten](const QString &piece) {
        const QString item = asWritten ? piece.trimmed() : piece.trimmed().toUpper();
        if (!item.isEmpty()) out << item;
    };
    // A comma splits only at depth 0 and outside quotes, so "SUBSTR(X, 1, 2), LNAME" gives two
    // items. A doubled quote inside a literal closes it and opens it again at once, which leaves
    // the split right.
    int depth = 0, start = 0;
    QChar quote;
    for (int i = 0; i < orderBy.size(); ++i) {
        const QChar c = orderBy[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            // Held at 0, because a stray ")" would otherwise make the depth negative and keep
            // later commas from splitting.
            depth = std::max(0, depth - 1);
        } else if (c == QLatin1Char(',') && depth == 0) {
            add(orderBy.mid(start, i - start));
            start = i + 1;
        }
    }
    // The last item has no comma after it, so it is added here; for an empty text add drops it.
    add(orderBy.mid(start));
    return out;
}

QString replaceFirst(QString text, const QString &what, const QString &with) {
    const int at = int(text.indexOf(what, 0, Qt::CaseInsensitive));
    if (at >= 0) text.replace(at, what.size(), with);
    return text;
}

// The form in which two order texts are compared: "lname, fname" and "LNAME,FNAME" come out equal,
// which spares a dataset a needless reopening.
QString withoutBlanks(const QString &s) {
    QString out;
    out.reserve(s.size());
    for (const QChar c : s)
        if (!c.isSpace()) out += c;
    return out.toUpper();
}

// A dataset with a table name and no SQL keeps its order in orderFields; any other has it in the
// ORDER BY clause of its SQL. Reading and setting the order both branch on this test.
bool isTableMode(const db::DataSet *ds) {
    return ds->sql().trimmed().isEmpty() && !ds->tableName().isEmpty();
}

} // namespace

QString ToggleSortDirection(const QString &item) {
    static const QString asc = QStringLiteral(" ASC"), desc = QStringLiteral(" DESC");
    if (item.endsWith(desc)) return replaceFirst(item, desc, asc);
    if (item.endsWith(asc)) return replaceFirst(item, asc, desc);
    return item + desc;
}

QString ToggleOrderBy(const QString &orderBy) {
    QStringList items = orderItems(orderBy);
    for (QString &item : items)
        item = ToggleSortDirection(item);
    return items.join(QLatin1Char(','));
}

QString StripSortDirection(const QString &item) {
    return replaceFirst(replaceFirst(item, QStringLiteral(" ASC"), QString()), QStringLiteral(" DESC"),
                        QString());
}

QString MergeOrderBy(const QString &first, const QString &second) {
    QStringList merged = orderItems(first);
    for (const QString &item : orderItems(second)) {
        const QString column = StripSortDirection(item).trimmed();
        bool named = false;
        // Compared without the direction, so the first list's direction wins. The loop runs over
        // the growing result, so a column repeated in the second list is added once: "A" and "B,B
        // DESC" give "A,B".
        for (const QString &have : merged)
            if (StripSortDirection(have).trimmed() == column) named = true;
        if (!named) merged << item;
    }
    return merged.join(QLatin1Char(','));
}

QString WithEmptyValuesFirst(const QString &orderBy) {
    static const QRegularExpression direction(QStringLiteral("\\s(ASC|DESC)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression placed(QStringLiteral("\\sNULLS\\s+(FIRST|LAST)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Items keep their letter case here, since upper-casing would change a quoted name or literal
    // inside an expression.
    QStringList items = orderItems(orderBy, true);
    for (QString &item : items) {
        if (placed.match(item).hasMatch()) continue;
        const QRegularExpressionMatch m = direction.match(item);
        const bool descending = m.hasMatch() && m.captured(1).toUpper() == QLatin1String("DESC");
        item += descending ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
    }
    return items.join(QStringLiteral(", "));
}

QString GetOrderBy(const db::DataSet *dataset) {
    if (!dataset) return {};
    if (isTableMode(dataset)) return dataset->orderFields().trimmed();
    return db::orderByOf(dataset->sql()).trimmed();
}

void SetOrderByIfChanged(const QList<db::DataSet *> &datasets, const QString &orderBy) {
    QString wanted = orderBy;
    wanted.replace(QLatin1Char(';'), QLatin1Char(','));
    for (db::DataSet *ds : datasets) {
        if (!ds || withoutBlanks(GetOrderBy(ds)) == withoutBlanks(orderBy)) continue;
        // Noted before the text changes, because afterwards a dataset that the change closed looks
        // like one that was never open. One that was closed from the start stays closed and just
        // carries the new order.
        const bool wasOpen = ds->isActive();
        if (isTableMode(ds))
            ds->setOrderFields(wanted);
        else
            ds->setSql(db::withOrderBy(ds->sql(), wanted));
        if (wasOpen && !ds->isActive()) ds->open();
    }
}

void SetOrderBy(db::DataSet *dataset, const QString &orderBy) {
    SetOrderByIfChanged({dataset}, orderBy);
}

void SetOrderByAll(const QList<db::DataSet *> &datasets, const QString &orderBy) {
    SetOrderByIfChanged(datasets, orderBy);
}

void SetTableOrderFields(TKvxMSTable *table, const QString &fields) {
    if (table) table->setOrderFields(fields);
}

QString GetTableOrderFields(const TKvxMSTable *table) {
    return table ? table->orderFields() : QString();
}

// ---------------------------------------------------------------------------------------------
// reopening

namespace {

// The error with the dataset named, of the same class where the class carries details.
[[noreturn]] void rethrowNamed(const db::DataSet *ds) {
    const QString suffix = QStringLiteral("\r\nDataSet: ") + ds->objectName();
    // Must be called from inside a catch block: the bare throw raises the current exception again
    // so that the handlers can sort it by class. An abort passes on without the name, and a lock
    // error is rebuilt with its holder's details, so a caller can still tell who has the row.
    // Anything not derived from std::exception leaves unchanged.
    try {
        throw;
    } catch (const db::Abort &) {
        throw;
    } catch (const EKvxDBLockError &e) {
        throw EKvxDBLockError(e.message() + suffix, e.DatabaseName, e.TableName, e.UniqueKey, e.ComputerName,
                              e.UserName, e.ProgramName, e.TimeLocked);
    } catch (const db::Error &e) {
        throw db::Error(e.message() + suffix);
    } catch (const std::exception &e) {
        throw db::Error(QString::fromLocal8Bit(e.what()) + suffix);
    }
}

// A name that the dataset does not have is an error here, so a misspelt parameter cannot reopen
// the dataset with its old value unnoticed.
void setExistingParam(db::DataSet *ds, const QString &name, const QVariant &value) {
    db::Param *p = ds->params().find(name);
    if (!p) throw db::Error(QStringLiteral("Parameter '%1' not found").arg(name));
    p->value = value;
}

void reopenKeeping(db::DataSet *ds, bool openAlways, const QString &newSql) {
    if (!ds) return;
    ui::WaitCursor wait;
    const bool wasOpen = ds->isActive();
    QString key;
    bool haveKey = false;
    // The key has to be read before close, while there is still a current row. An empty dataset or
    // one without a UniqueKey column has no position to keep.
    if (wasOpen) {
        if (const db::Field *f = ds->findField(QStringLiteral("UniqueKey")); f && !ds->isEmpty()) {
            key = f->asString();
            haveKey = true;
        }
    }
    ds->close();
    // Put in while the dataset is closed, and before the early return, so a dataset that stays
    // closed still gets the new SQL for its next opening.
    if (!newSql.isEmpty()) ds->setSql(newSql);
    if (!wasOpen && !openAlways) return;
    ds->open();
    // The field is looked up again because the new SQL may not select UniqueKey; in that case the
    // dataset stays where open left it.
    if (haveKey && ds->findField(QStringLiteral("UniqueKey")) &&
        !ds->locate(QStringLiteral("UniqueKey"), key))
        ds->first();
}

} // namespace

void ReopenWithParams(const QList<db::DataSet *> &datasets, const QString &paramNames,
                      const QVariant &value) {
    ui::WaitCursor wait;
    QString list = paramNames;
    list.replace(QLatin1Char(';'), QLatin1Char(','));
    QStringList names;
    // Blank names are dropped before counting, so "ID;" is one name and takes the value itself,
    // not a list. With no names at all each dataset is closed and opened with the parameters it
    // has.
    for (const QString &n : list.split(QLatin1Char(','))) {
        const QString t = n.trimmed();
        if (!t.isEmpty()) names << t;
    }
    for (db::DataSet *ds : datasets) {
        if (!ds) continue;
        try {
            ds->close();
            if (names.size() == 1) {
                setExistingParam(ds, names[0], value);
            } else if (names.size() > 1) {
                const QVariantList values = value.toList();
                // Checked before the first parameter is set, so too few values change none of
                // them. Surplus values are ignored: "A;B" with three values uses the first two.
                // The dataset is already closed at this point and stays closed after the error.
                if (values.size() < names.size())
                    throw db::Error(QStringLiteral("%1 parameter names but %2 values")
                                        .arg(names.size())
                                        .arg(values.size()));
                for (int i = 0; i < names.size(); ++i)
                    setExistingParam(ds, names[i], values[i]);
            }
            ds->open();
        } catch (...) {
            rethrowNamed(ds);
        }
    }
}

void ReopenWithParam(db::DataSet *dataset, const QString &paramNames, const QVariant &value) {
    ReopenWithParams({dataset}, paramNames, value);
}

void ReopenKeepPosition(db::DataSet *dataset, const QString &newSql) {
    reopenKeeping(dataset, false, newSql);
}

void OpenKeepPosition(db::DataSet *query, bool openAlways, const QString &newSql) {
    reopenKeeping(query, openAlways, newSql);
}

namespace {

// A TKvxSQLDatabase creates the query itself; any other connection gets a plain TKvxMSQuery.
// Without an owner object, the returned pointer alone keeps the query alive.
std::unique_ptr<TKvxMSQuery> scratchQuery(db::Connection *connection) {
    if (!connection) throw db::Error(QStringLiteral("No database connection."));
    if (auto *kvx = qobject_cast<TKvxSQLDatabase *>(connection))
        return std::unique_ptr<TKvxMSQuery>(kvx->CreateDataSet(nullptr));
    return std::make_unique<TKvxMSQuery>(nullptr, connection);
}

} // namespace

void SelectScalar(db::Connection *connection, const QString &sql, const QVariantList &values,
                  QVariant &value) {
    std::unique_ptr<TKvxMSQuery> q = scratchQuery(connection);
    q->readOnly = true;
    q->setSql(sql);
    QList<db::Param> &params = q->params().items();
    // Stops at the shorter of the two lists: surplus values are ignored, and a parameter without a
    // value keeps what the query gave it.
    for (int i = 0; i < params.size() && i < values.size(); ++i)
        params[i].value = values[i];
    q->open();
    value = q->fieldCount() > 0 && !q->isEmpty() ? q->field(0)->value() : QVariant();
    q->close();
}

// ---------------------------------------------------------------------------------------------
// keyed locks

namespace {

// One held lock. The query in edit state is the lock itself, and the key serves to find it again.
// The list owns the query, and releaseQuery deletes it.
struct KeptLock {
    QString key;
    TKvxMSQuery *query = nullptr;
};

// Never destroyed with the other statics: the kept queries need their connections to drop their
// locks, so the program's end releases them through FreeKeyedLocks (or the post routine).
QList<KeptLock> &keptLocks() {
    static auto *list = new QList<KeptLock>;
    return *list;
}

// Cancel comes first because it ends the edit that holds the lock. Errors are swallowed so that
// the query is deleted even when its connection no longer answers, and so that a caller releasing
// several locks gets to the rest.
void releaseQuery(TKvxMSQuery *q) {
    try {
        q->cancel();
        q->close();
    } catch (...) {
    }
    delete q;
}

// Runs when the lock's connection is about to disconnect. The entry leaves the list before the
// query is deleted, so the list holds no pointer to a deleted query.
void forget(TKvxMSQuery *q) {
    QList<KeptLock> &list = keptLocks();
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].query == q) {
            list.removeAt(i);
            releaseQuery(q);
            return;
        }
    }
}

// Without an application object nothing is registered and the flag stays unset, so a later lock
// tries again. Qt runs the routine when the application object is destroyed.
void ensurePostRoutine() {
    static bool added = false;
    if (added || !QCoreApplication::instance()) return;
    added = true;
    qAddPostRoutine(FreeKeyedLocks);
}

const QRegularExpression &tableNamePattern() {
    // TABLE, DB..TABLE or DB.dbo.TABLE
    static const QRegularExpression re(
        QStringLiteral("^(?:[A-Za-z_][A-Za-z0-9_]*\\.(?:[Dd][Bb][Oo])?\\.)?[A-Za-z_][A-Za-z0-9_]*$"));
    return re;
}

// A table name cannot be bound as a parameter and is pasted into the SQL, so this check has to
// come before the text is built. "Jail..TVXCHARGE" and "Jail.dbo.TVXCHARGE" pass; "Jail.TVXCHARGE"
// with its single dot is refused.
void checkTableName(const QString &table) {
    if (!tableNamePattern().match(table).hasMatch())
        throw db::Error(QStringLiteral("Invalid table name '%1'.").arg(table));
}

QStringList keysWhere(db::Connection *connection, const QString &table, const QString &condition,
                      const db::Params &params) {
    checkTableName(table);
    std::unique_ptr<TKvxMSQuery> q = scratchQuery(connection);
    q->readOnly = true;
    q->setSql(QStringLiteral("SELECT UniqueKey FROM ") + table + QStringLiteral(" WHERE ") + condition);
    // Copies the whole parameter, not just its value, and skips those that the condition does not
    // name.
    for (const db::Param &p : params.items())
        if (db::Param *mine = q->params().find(p.name)) *mine = p;
    q->open();
    // The list is complete and the scratch query gone before a caller locks or unlocks the first
    // row.
    QStringList keys;
    for (q->first(); !q->eof(); q->next())
        keys << q->field(0)->asString();
    return keys;
}

} // namespace

bool LockByUniqueKey(db::Connection *connection, const QString &table, const QString &key) {
    checkTableName(table);
    std::unique_ptr<TKvxMSQuery> q = scratchQuery(connection);
    q->setSql(QStringLiteral("SELECT UniqueKey FROM ") + table +
              QStringLiteral(" WHERE UniqueKey = :UNIQUEKEY"));
    q->setParam(QStringLiteral("UNIQUEKEY"), key);
    q->open();
    if (q->isEmpty()) return false;
    // When this raises, the unique_ptr still owns the query and deletes it, so a refused lock
    // leaves nothing in the list.
    q->edit(); // takes the record lock or raises EKvxDBLockError
    // From here on the list is the owner. The query is also the context object of the connection
    // made below, so Qt drops that connection when an unlock deletes the query, and the lambda
    // cannot run with a dangling pointer.
    TKvxMSQuery *kept = q.release();
    // The lock ends with its connection: let go of the query before the connection closes.
    QObject::connect(connection, &db::Connection::beforeDisconnect, kept, [kept] { forget(kept); });
    keptLocks().append({key, kept});
    ensurePostRoutine();
    return true;
}

// Ends one entry per call, the oldest one under the key.
bool UnlockByUniqueKey(db::Connection *, const QString &, const QString &key) {
    QList<KeptLock> &list = keptLocks();
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].key.compare(key, Qt::CaseInsensitive) == 0) {
            TKvxMSQuery *q = list[i].query;
            list.removeAt(i);
            releaseQuery(q);
            return true;
        }
    }
    return false;
}

void LockRecordsWhere(db::Connection *connection, const QString &table, const QString &condition,
                      QStringList *keys, const db::Params &params) {
    const QStringList rows = keysWhere(connection, table, condition, params);
    if (keys) keys->clear();
    // Holds just the rows that this call locked. A row deleted between the select and its lock is
    // passed over: its key stands in keys but not here.
    QStringList taken;
    for (const QString &key : rows) {
        if (keys) keys->append(key);
        try {
            if (LockByUniqueKey(connection, table, key)) taken << key;
        } catch (...) {
            if (keys) keys->clear();
            // Undone in reverse order. An error while unlocking is swallowed, so the exception
            // passed on below is the one that stopped the locking.
            for (int i = int(taken.size()) - 1; i >= 0; --i) {
                try {
                    UnlockByUniqueKey(connection, table, taken[i]);
                } catch (...) {
                }
            }
            throw;
        }
    }
}

void UnlockRecordsWhere(db::Connection *connection, const QString &table, const QString &condition,
                        const db::Params &params) {
    // The condition is evaluated afresh: a row that was changed so that it no longer matches stays
    // locked. After such a change, unlock by the keys that LockRecordsWhere handed out.
    for (const QString &key : keysWhere(connection, table, condition, params))
        UnlockByUniqueKey(connection, table, key);
}

QStringList KeptLockKeys() {
    QStringList out;
    for (const KeptLock &k : keptLocks())
        out << k.key;
    return out;
}

void FreeKeyedLocks() {
    QList<KeptLock> &list = keptLocks();
    // Newest first, each entry leaving the list before its query is deleted. An empty list is
    // fine, so the post routine can follow an explicit call.
    while (!list.isEmpty()) {
        TKvxMSQuery *q = list.takeLast().query;
        releaseQuery(q);
    }
}

// ---------------------------------------------------------------------------------------------
// picture fields

TEnhPictureType BlobPictureType(const QByteArray &blob) {
    if (blob.size() < 2) return TEnhPictureType::None;
    // Read as a little-endian number, so the constants show the bytes swapped: "BM" is 42 4D and
    // reads as 0x4D42, a JPEG's FF D8 as 0xD8FF. Whether the rest is a valid picture shows only on
    // decoding.
    switch (qFromLittleEndian<quint16>(blob.constData())) {
    case 0x0000:
        return TEnhPictureType::Icon;
    case 0x4D42:
        return TEnhPictureType::Bitmap;
    case 0xCDD7:
        return TEnhPictureType::Metafile;
    case 0xD8FF:
        return TEnhPictureType::Jpeg;
    default:
        return TEnhPictureType::None;
    }
}

namespace {

// The names Qt's image readers go by. A null answer, which a metafile gets, leaves QImage to work
// out the format from the bytes.
const char *formatOf(TEnhPictureType t) {
    switch (t) {
    case TEnhPictureType::Icon:
        return "ICO";
    case TEnhPictureType::Bitmap:
        return "BMP";
    case TEnhPictureType::Jpeg:
        return "JPEG";
    default:
        return nullptr;
    }
}

bool decode(const QByteArray &bytes, const char *format, QImage &out) {
    if (bytes.isEmpty()) return false;
    // Decoded into a local image first, so a failure leaves the caller's image as it was.
    QImage image;
    if (!image.loadFromData(bytes, format)) return false;
    out = image;
    return true;
}

} // namespace

// The field is not owned and must outlive this object. The readers below fetch the bytes once and
// work on that copy, so the type test and the decoding see the same blob.
QByteArray TEnhBlobField::Data() const {
    return m_field ? m_field->asBytes() : m_data;
}

bool TEnhBlobField::SaveToBitmap(QImage &bitmap) const {
    const QByteArray blob = Data();
    QByteArray bytes = blob;
    // The header is cut off only when all three parts fit: a blob of 1008 bytes must hold 1, 256
    // and the length 1000. Otherwise the first 8 bytes count as picture data. More than 7 bytes
    // are needed for the reads up to offset 7.
    if (blob.size() > 7) {
        const auto *p = blob.constData();
        if (qFromLittleEndian<quint16>(p) == 1 && qFromLittleEndian<quint16>(p + 2) == 256 &&
            qint64(qFromLittleEndian<quint32>(p + 4)) == qint64(blob.size()) - 8)
            bytes = blob.mid(8);
    }
    return decode(bytes, nullptr, bitmap);
}

bool TEnhBlobField::SaveToPicture(QPixmap &picture) const {
    const QByteArray blob = Data();
    const TEnhPictureType type = BlobPictureType(blob);
    // Cleared before any test, so every failing path leaves an empty picture and not the previous
    // row's.
    picture = QPixmap();
    if (type == TEnhPictureType::None) return false;
    QImage image;
    if (!decode(blob, formatOf(type), image)) return false;
    picture = QPixmap::fromImage(image);
    return !picture.isNull();
}

bool TEnhBlobField::SaveToAnyImage(QImage &graphic) const {
    return decode(Data(), nullptr, graphic);
}

void TEnhBlobField::SaveToStrings(QStringList &lines) const {
    const QByteArray blob = Data();
    QString text;
    // A byte-order mark decides the encoding. Without one UTF-8 is tried, and one invalid sequence
    // turns the whole blob to Latin-1, which accepts any byte: 4D FC 6C reads as "Mül". Stateless
    // makes a sequence cut off at the end count as an error too.
    if (auto bom = QStringConverter::encodingForData(blob)) {
        QStringDecoder d(*bom);
        text = d(blob);
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8(blob);
        if (utf8.hasError()) text = QString::fromLatin1(blob);
    }
    // CR LF pairs go first, or each would count as two line breaks. One closing break is taken as
    // the end of the last line: "A\r\nB\r\n" gives two lines, "A\n\n" gives "A" and an empty line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    // An empty blob gives no lines, while a blob holding a single line break gives one empty line.
    lines = text.isEmpty() && blob.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

bool TEnhBlobField::AssignTo(QImage &bitmap) const {
    const QByteArray blob = Data();
    if (BlobPictureType(blob) != TEnhPictureType::Jpeg) return SaveToBitmap(bitmap);
    QImage jpeg;
    if (!decode(blob, "JPEG", jpeg)) return false;
    if (bitmap.isNull()) {
        bitmap = jpeg;
        return true;
    }
    // QPainter cannot paint on an Indexed8 image, and a 1-bit image would reduce the JPEG to two
    // colours, so these are converted first.
    if (bitmap.format() == QImage::Format_Indexed8 || bitmap.format() == QImage::Format_Mono ||
        bitmap.format() == QImage::Format_MonoLSB)
        bitmap = bitmap.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&bitmap);
    // Drawn unscaled: a 200 by 100 JPEG on a 100 by 100 image loses its right half, and a smaller
    // one leaves the old pixels around it.
    painter.drawImage(0, 0, jpeg);
    return true;
}
