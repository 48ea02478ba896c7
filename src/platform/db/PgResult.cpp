/*
 * Runs statements through libpq and presents the answers through Qt's QSqlResult interface.
 * prepare or reset stores the text, and run sends it with the values packed by PgParams and hands
 * the whole answer to a PgRows, which frees it. Fetching then only moves the position, and data
 * converts one cell from the server's text each time it is asked. Each run starts with clear, so
 * rows of an earlier statement do not outlive it in this object.
 */
#include "PgResult.h"
#include "Session.h"
#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <libpq-fe.h>
#include <limits>

namespace db {

namespace {

// Type numbers of the server's catalogue.
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kRegproc = 24,
    kXid = 28,
    kCid = 29,
    kFloat4 = 700,
    kFloat8 = 701,
    kAbstime = 702,
    kReltime = 703,
    kDate = 1082,
    kTime = 1083,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kTimeTz = 1266,
    kBit = 1560,
    kVarbit = 1562,
    kNumeric = 1700,
    kVoidLike = 2278, // the driver counts it with the integers
};

// Reads exactly n characters; -1 marks a character that is no digit, and the callers test for it
// as a value below zero.
int digits(const char *p, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// "YYYY-MM-DD": the server's ISO output of most dates; anything else is left to Qt's parser.
bool quickDate(const char *p, int n, QDate &out) {
    if (n < 10 || p[4] != '-' || p[7] != '-') return false;
    const int y = digits(p, 4), m = digits(p + 5, 2), d = digits(p + 8, 2);
    if (y < 1 || m < 0 || d < 0) return false;
    out = QDate(y, m, d);
    return true;
}

// "HH:MM:SS" with no fraction or with milliseconds; other precisions go to Qt's parser, which
// rounds them its own way.
bool quickTime(const char *p, int n, QTime &out) {
    // The length is tested first, so a short text is not read past its end. It also turns away a
    // zone or an era: "14:30:05+02" has 11 characters.
    if ((n != 8 && n != 12) || p[2] != ':' || p[5] != ':') return false;
    const int h = digits(p, 2), m = digits(p + 3, 2), s = digits(p + 6, 2);
    int ms = 0;
    if (n == 12) {
        if (p[8] != '.') return false;
        ms = digits(p + 9, 3);
    }
    // "24:00:00", which the server allows as a time, is not taken here and goes to Qt's parser.
    if (h < 0 || h > 23 || m < 0 || s < 0 || ms < 0) return false;
    out = QTime(h, m, s, ms);
    return true;
}

QSqlError errorOf(pg_conn *conn, PGresult *r) {
    // Without a result there is no SQLSTATE, and the message comes from the connection instead.
    const QString sqlState = r ? QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QString();
    const QString message = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(conn)).trimmed();
    return QSqlError(QStringLiteral("Unable to run the statement"), message, QSqlError::StatementError, sqlState);
}

QMetaType metaTypeOf(Oid type) {
    switch (type) {
    case kBool: return QMetaType::fromType<bool>();
    case kInt8: return QMetaType::fromType<qlonglong>();
    case kInt2:
    case kInt4:
    case kVoidLike:
    case kRegproc:
    case kXid:
    case kCid: return QMetaType::fromType<int>();
    case kNumeric:
    case kFloat4:
    case kFloat8: return QMetaType::fromType<double>();
    case kAbstime:
    case kReltime:
    case kDate: return QMetaType::fromType<QDate>();
    case kTime:
    case kTimeTz: return QMetaType::fromType<QTime>();
    case kTimestamp:
    case kTimestampTz: return QMetaType::fromType<QDateTime>();
    case kBytea: return QMetaType::fromType<QByteArray>();
    default: return QMetaType::fromType<QString>();
    }
}

// The driver's conversion of one value the server sent as text.
QVariant textValue(Oid type, const char *val, int length, QSql::NumericalPrecisionPolicy policy) {
    const QMetaType meta = metaTypeOf(type);
    switch (meta.id()) {
    case QMetaType::Bool: return QVariant(val[0] == 't');
    case QMetaType::QString: return QString::fromUtf8(val, length);
    case QMetaType::LongLong: {
        const QByteArray digits = QByteArray::fromRawData(val, length);
        // The driver gives a positive number unsigned.
        return val[0] == '-' ? QVariant(digits.toLongLong()) : QVariant(digits.toULongLong());
    }
    case QMetaType::Int: return std::atoi(val);
    case QMetaType::Double: {
        // High precision returns the digits as text, so a numeric loses nothing in a double,
        // although metaTypeOf still names the column a double.
        if (type == kNumeric && policy == QSql::HighPrecision) return QString::fromLatin1(val, length);
        bool ok = false;
        double d = QByteArray::fromRawData(val, length).toDouble(&ok);
        if (!ok) {
            // The server spells these values as words, which the number parser may not take; any
            // other unreadable text gives an invalid variant.
            if (qstricmp(val, "NaN") == 0)
                d = std::numeric_limits<double>::quiet_NaN();
            else if (qstricmp(val, "Infinity") == 0)
                d = std::numeric_limits<double>::infinity();
            else if (qstricmp(val, "-Infinity") == 0)
                d = -std::numeric_limits<double>::infinity();
            else
                return QVariant();
        }
        // Only numeric columns follow the low-precision policies, which cut the fraction: 12.9
        // gives 12. Float columns stay doubles.
        if (type == kNumeric) {
            if (policy == QSql::LowPrecisionInt64) return QVariant(qlonglong(d));
            if (policy == QSql::LowPrecisionInt32) return QVariant(int(d));
        }
        return d;
    }
    case QMetaType::QDate: {
        QDate d;
        // The length must be exactly 10, or "0044-03-15 BC" would be read as a date of our era.
        if (length == 10 && quickDate(val, length, d)) return d;
        return QDate::fromString(QString::fromLatin1(val, length), Qt::ISODate);
    }
    case QMetaType::QTime: {
        QTime t;
        if (quickTime(val, length, t)) return t;
        return QTime::fromString(QString::fromLatin1(val, length), Qt::ISODate);
    }
    case QMetaType::QDateTime: {
        // A moment without a zone, to the second or the millisecond, is read at once; the rest
        // (zones, other precisions, years out of four digits) by Qt as the driver does.
        QDate d;
        QTime t;
        // The length test comes first because val[10] lies past the end of a text such as
        // "infinity". An era after the time makes its length wrong for quickTime, so that text
        // goes to Qt as well.
        if (type == kTimestamp && length >= 19 && val[10] == ' ' && quickDate(val, 10, d) &&
            quickTime(val + 11, length - 11, t))
            return QDateTime(d, t);
        // A value with a zone is turned into local time, so both paths give local date-times.
        return QDateTime::fromString(QString::fromLatin1(val, length), Qt::ISODate).toLocalTime();
    }
    case QMetaType::QByteArray: {
        size_t n = 0;
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(val), &n);
        // Copies the bytes, because the buffer belongs to libpq and is freed on the next line.
        const QByteArray out(reinterpret_cast<const char *>(bytes), qsizetype(n));
        PQfreemem(bytes);
        return out;
    }
    default: return QVariant();
    }
}

} // namespace

PgParams::PgParams(const QList<QVariant> &values) {
    const size_t n = size_t(values.size());
    // Sized once before any pointer is taken: pointers refer into these arrays, which must stay
    // unchanged until the statement has been sent.
    texts.resize(values.size());
    pointers.assign(n, nullptr);
    lengths.assign(n, 0);
    formats.assign(n, 0);
    types.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const QVariant &v = values[qsizetype(i)];
        // The pointer stays null, which libpq sends as SQL NULL.
        if (v.isNull()) continue;
        QByteArray &t = texts[qsizetype(i)];
        if (v.typeId() == QMetaType::QByteArray) {
            t = v.toByteArray();
            // Bytes go in binary form with their type named, so they need no escaping. Other
            // values go as text with type 0, which leaves the type to the server.
            formats[i] = 1;
            types[i] = kBytea;
        } else {
            t = v.toString().toUtf8();
        }
        pointers[i] = t.constData();
        lengths[i] = int(t.size());
    }
}

PgRows::PgRows(pg_result *result, QSql::NumericalPrecisionPolicy policy) : m_result(result), m_policy(policy) {}

PgRows::~PgRows() {
    if (m_result) PQclear(m_result);
}

int PgRows::rowCount() const {
    return m_result ? PQntuples(m_result) : 0;
}

int PgRows::columnCount() const {
    return m_result ? PQnfields(m_result) : 0;
}

QVariant PgRows::value(int row, int column) const {
    if (!m_result || row < 0 || column < 0 || column >= PQnfields(m_result) || row >= PQntuples(m_result))
        return QVariant();
    const Oid type = PQftype(m_result, column);
    // A null still carries its column's type, so a caller can tell a null date from a null number.
    if (PQgetisnull(m_result, row, column)) return QVariant(metaTypeOf(type), nullptr);
    return textValue(type, PQgetvalue(m_result, row, column), PQgetlength(m_result, row, column), m_policy);
}

PgResult::PgResult(const QSqlDriver *driver, pg_conn *conn) : QSqlResult(driver), m_conn(conn) {}

// Gives up the rows but leaves the connection open.
PgResult::~PgResult() {
    clear();
}

void PgResult::clear() {
    m_data.reset();
    setAt(QSql::BeforeFirstRow);
    setActive(false);
    setSelect(false);
}

// Nothing is sent to the server here, so a mistake in the statement shows only when exec runs it.
bool PgResult::prepare(const QString &query) {
    clear();
    m_text = numberedParameters(query);
    return true;
}

bool PgResult::exec() {
    return run(boundValues());
}

// Sends the text as it stands, without numbering parameters or passing values.
bool PgResult::reset(const QString &query) {
    m_text = query.toUtf8();
    return run({});
}

bool PgResult::run(const QList<QVariant> &values) {
    clear();
    if (!m_conn) {
        setLastError(QSqlError(QStringLiteral("Unable to run the statement"), QStringLiteral("No server session"),
                               QSqlError::ConnectionError));
        return false;
    }
    const PgParams p(values);
    // libpq's own exchange discards what the driver left of an earlier statement, as the driver does.
    PGresult *const r = PQexecParams(m_conn, m_text.constData(), p.count(), p.types.data(), p.pointers.data(),
                                     p.lengths.data(), p.formats.data(), 0);
    // Ownership passes to PgRows at once, so the failure path below needs no PQclear of its own.
    if (r) m_data = std::make_shared<PgRows>(r, numericalPrecisionPolicy());
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    // Every other status counts as failure, including that of an empty statement.
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        // The error must be read before clear, which may free the result that holds its message.
        setLastError(errorOf(m_conn, r));
        clear();
        return false;
    }
    // Decided by the answer, not by the statement's first word, so an INSERT with RETURNING counts
    // as a select.
    setSelect(status == PGRES_TUPLES_OK);
    setActive(true);
    return true;
}

QVariant PgResult::data(int i) {
    return m_data && at() >= 0 ? m_data->value(at(), i) : QVariant();
}

bool PgResult::isNull(int i) {
    return !answer() || at() < 0 || PQgetisnull(answer(), at(), i);
}

// A refused fetch leaves the position where it was.
bool PgResult::fetch(int i) {
    if (!isActive() || i < 0 || i >= rowCount()) return false;
    // Forward-only as the caller asked: the rows are all here, but the order is kept.
    if (isForwardOnly() && at() >= 0 && i < at()) return false;
    setAt(i);
    return true;
}

bool PgResult::fetchFirst() {
    return fetch(0);
}

bool PgResult::fetchLast() {
    // With no rows this asks for row -1, which fetch refuses.
    return fetch(rowCount() - 1);
}

int PgResult::size() {
    // As the driver: no count for a forward-only read.
    return isSelect() && !isForwardOnly() ? rowCount() : -1;
}

int PgResult::numRowsAffected() {
    // PQcmdTuples gives an empty text for a statement that has no count, and that reads as 0; -1
    // means there is no answer at all.
    return answer() ? QByteArray(PQcmdTuples(answer())).toInt() : -1;
}

QSqlRecord PgResult::record() const {
    QSqlRecord info;
    pg_result *const r = answer();
    if (!isActive() || !isSelect() || !r) return info;
    const int count = PQnfields(r);
    for (int i = 0; i < count; ++i) {
        const Oid type = PQftype(r, i);
        QSqlField f(QString::fromUtf8(PQfname(r, i)), metaTypeOf(type));
        int len = PQfsize(r, i);
        int precision = PQfmod(r, i);
        switch (type) {
        case kTimestamp:
        case kTimestampTz: precision = 3; break;
        case kNumeric:
            // The modifier packs both sizes with an offset of 4: numeric(10,2) arrives as 655366,
            // which gives length 10 and precision 2. A value of -1 means no declared size.
            if (precision != -1) {
                len = precision >> 16;
                precision = (precision - 4) & 0xffff;
            }
            break;
        case kBit:
        // For bit strings the modifier is the length itself, without an offset.
        case kVarbit:
            len = precision;
            precision = -1;
            break;
        default:
            // Types of variable length report size -1 and a modifier 4 above the declared length:
            // varchar(30) arrives as 34 and gives 30.
            if (len == -1 && precision >= 4) {
                len = precision - 4;
                precision = -1;
            }
        }
        f.setLength(len);
        f.setPrecision(precision);
        info.append(f);
    }
    return info;
}

} // namespace db
