/*
 * Defines scalar functions twice over, as a C++ lambda for SQLite and as CREATE FUNCTION text for
 * PostgreSQL, and hands them to the data layer. The SQLite side of the date functions splits
 * date-time text into date and time with readMoment, works on the parts and, where the result is a
 * moment, writes text back with momentText; an unreadable argument gives NULL. Both bodies of a
 * function are meant to answer alike, so a change to one calls for the same change in the other.
 */
#include "foundation/procedures/ServerFunctions.h"
#include "foundation/data/UniqueKey.h"
#include "foundation/forms/frmCellNoRange.h"
#include "platform/db/Registry.h"
#include <QDate>
#include <QTime>

namespace {

// SQLite values arrive as text; dates and times are handled apart so that no time zone can shift
// a stored moment.
struct Moment {
    QDate date;
    QTime time;
};

// Accepts text alone; a number or a real date value is refused like NULL. On false m may already
// hold a date, so its content counts only when the answer is true.
bool readMoment(const QVariant &v, Moment &m) {
    if (v.isNull() || v.metaType().id() != QMetaType::QString) return false;
    QString s = v.toString().trimmed();
    // Brings the ISO form with T to the form with a space, so that one check of the separator
    // below serves both.
    if (s.size() >= 11 && s[10] == QLatin1Char('T')) s[10] = QLatin1Char(' ');
    m.date = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!m.date.isValid()) return false;
    // A date alone stands for midnight of that day.
    if (s.size() == 10) {
        m.time = QTime(0, 0);
        return true;
    }
    if (s.size() < 11 || s[10] != QLatin1Char(' ')) return false;
    const QString t = s.mid(11);
    for (const char *f : {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm"}) {
        m.time = QTime::fromString(t, QLatin1String(f));
        if (m.time.isValid()) return true;
    }
    // fractions of other lengths: milliseconds from the first three digits
    if (t.size() > 9 && t[8] == QLatin1Char('.')) {
        // Fractions are cut or filled to milliseconds, not rounded: "5" becomes "500" and
        // "1234567" becomes "123".
        QString frac = t.mid(9).left(3);
        bool ok = false;
        frac = frac.leftJustified(3, QLatin1Char('0'));
        const int ms = frac.toInt(&ok);
        m.time = QTime::fromString(t.left(8), QStringLiteral("HH:mm:ss"));
        if (ok && m.time.isValid()) {
            // At most 999 ms are added to a whole second, so the time cannot run over into the
            // next day.
            m.time = m.time.addMSecs(ms);
            return true;
        }
    }
    return false;
}

// The fixed width, with the largest unit first, lets the texts be compared as strings in time
// order.
QVariant momentText(const QDate &d, const QTime &t) {
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
           t.toString(QStringLiteral("HH:mm:ss.zzz"));
}

const QDate &timeBaseDate() {
    static const QDate d(1899, 12, 30);
    return d;
}

db::ScalarFunction justTheDate() {
    db::ScalarFunction f;
    f.name = QStringLiteral("JustTheDate");
    f.argCount = 1;
    f.sqlite = [](db::FunctionContext &, const QVariantList &a) -> QVariant {
        Moment m;
        if (!readMoment(a.value(0), m)) return {};
        return momentText(m.date, QTime(0, 0));
    };
    // PostgreSQL folds unquoted names to lower case, so a call written JustTheDate finds
    // justthedate. STRICT answers NULL for a NULL argument, as the lambda does.
    f.postgresDefinition =
        QStringLiteral("CREATE OR REPLACE FUNCTION public.justthedate(d timestamp) RETURNS timestamp "
                       "LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT date_trunc('day', d)::timestamp(3) $$");
    return f;
}

db::ScalarFunction justTheTime() {
    db::ScalarFunction f;
    f.name = QStringLiteral("JustTheTime");
    f.argCount = 1;
    f.sqlite = [](db::FunctionContext &, const QVariantList &a) -> QVariant {
        Moment m;
        if (!readMoment(a.value(0), m)) return {};
        // "2024-03-05 14:30" becomes "1899-12-30 14:30:00.000".
        return momentText(timeBaseDate(), m.time);
    };
    f.postgresDefinition = QStringLiteral(
        "CREATE OR REPLACE FUNCTION public.justthetime(t timestamp) RETURNS timestamp "
        "LANGUAGE sql IMMUTABLE STRICT AS "
        "$$ SELECT (timestamp '1899-12-30 00:00:00' + (t - date_trunc('day', t)))::timestamp(3) $$");
    return f;
}

db::ScalarFunction dateTimeSum() {
    db::ScalarFunction f;
    f.name = QStringLiteral("fnkvx_DateTime");
    f.argCount = 2;
    f.sqlite = [](db::FunctionContext &, const QVariantList &a) -> QVariant {
        Moment d, t;
        if (!readMoment(a.value(0), d) || !readMoment(a.value(1), t)) return {};
        // Takes one half of each argument: "2024-03-05 00:00" and "1899-12-30 14:30" give
        // "2024-03-05 14:30:00.000". The time part of d and the date part of t are ignored.
        return momentText(d.date, t.time);
    };
    f.postgresDefinition = QStringLiteral(
        "CREATE OR REPLACE FUNCTION public.fnkvx_datetime(d timestamp, t timestamp) RETURNS timestamp "
        "LANGUAGE sql IMMUTABLE STRICT AS "
        "$$ SELECT (date_trunc('day', d) + (t - date_trunc('day', t)))::timestamp(3) $$");
    return f;
}

db::ScalarFunction getUniqueId() {
    db::ScalarFunction f;
    f.name = QStringLiteral("fnkvx_GetUniqueID");
    f.argCount = 1;
    f.sqlite = [](db::FunctionContext &, const QVariantList &a) -> QVariant {
        const QVariant &g = a.value(0);
        if (g.isNull()) return {};
        const QString key = UniqueKeyFromGuidText(g.toString());
        // An empty key means the text was no GUID; it becomes NULL to match the CASE without ELSE
        // in the SQL below.
        return key.isEmpty() ? QVariant() : QVariant(key);
    };
    // The same groups as UniqueKeyFromGuidText: two leading digits, then ten groups of three.
    // Plain SQL, so that the function needs no procedural language on the server.
    f.postgresDefinition = QStringLiteral(
        "CREATE OR REPLACE FUNCTION public.fnkvx_getuniqueid(guid text) RETURNS text "
        "LANGUAGE sql IMMUTABLE STRICT AS $$\n"
        "SELECT CASE WHEN length(h) = 32 THEN (\n"
        "  SELECT string_agg(substr(a, v / 64 + 1, 1) || substr(a, v % 64 + 1, 1), '' ORDER BY g)\n"
        "  FROM (SELECT g, ('x' || lpad(CASE WHEN g = 0 THEN substr(h, 1, 2) ELSE substr(h, 3 * g, 3) END,\n"
        "                               8, '0'))::bit(32)::integer AS v\n"
        "        FROM generate_series(0, 10) AS g) AS groups,\n"
        "       (SELECT '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz{|'::text AS a) AS "
        "alphabet)\n"
        "END\n"
        "FROM (SELECT regexp_replace(guid, '[^0-9A-Fa-f]', '', 'g') AS h) AS digits\n"
        "$$");
    return f;
}

// Days in jail as the booking lists show them: whole calendar days from the booking date to the
// end date (NULL: today), plus one, so that a booking made today counts one day.
db::ScalarFunction daysConfined() {
    db::ScalarFunction f;
    f.name = QStringLiteral("fnkvx_DaysConfined");
    f.argCount = 2;
    // With a NULL end date the answer depends on the current day, so SQLite must not treat the
    // call as constant; STABLE says the same to PostgreSQL.
    f.deterministic = false;
    f.sqlite = [](db::FunctionContext &, const QVariantList &a) -> QVariant {
        Moment b, e;
        if (!readMoment(a.value(0), b)) return {};
        // Only a NULL end date stands for today; an end date that is present but unreadable
        // answers NULL.
        if (a.value(1).isNull())
            e.date = QDate::currentDate();
        else if (!readMoment(a.value(1), e))
            return {};
        // Booked on 1 March and ended on 3 March gives 2 + 1 = 3, whatever the times of day.
        return b.date.daysTo(e.date) + 1;
    };
    // Not STRICT, unlike the other functions here: STRICT would answer NULL for a NULL end date
    // before coalesce could put today in its place.
    f.postgresDefinition = QStringLiteral(
        "CREATE OR REPLACE FUNCTION public.fnkvx_daysconfined(b timestamp, e timestamp) RETURNS integer "
        "LANGUAGE sql STABLE AS "
        "$$ SELECT (coalesce(e, localtimestamp)::date - b::date) + 1 $$");
    return f;
}

// The intake medical screening is due for a current booking booked by the moment asked about that
// has no screening record yet; released bookings and unknown numbers are never due.
db::ScalarFunction medScreeningDue() {
    db::ScalarFunction f;
    f.name = QStringLiteral("fnkvx_MedScreeningDue");
    f.argCount = 2;
    f.deterministic = false; // reads the booking tables
    f.sqlite = [](db::FunctionContext &fc, const QVariantList &a) -> QVariant {
        Moment at, booked;
        if (a.value(0).isNull() || !readMoment(a.value(1), at)) return {};
        // The last COALESCE argument is not NULL, so a NULL result means that no row was found and
        // not that a booking has no date.
        const QVariant when = fc.scalar(
            QStringLiteral("SELECT COALESCE(BOOKTIMESTAMP, BOOKDATE, '') FROM TARVEX WHERE BOOKNO = :BOOKNO"),
            {a.value(0)});
        if (when.isNull()) return 0; // no current booking
        // Rules the booking out only when its moment can be read and lies after the one asked
        // about. A booking without a date goes on to the screening check, as the IS NULL branch of
        // the SQL below lets it.
        if (readMoment(when, booked) &&
            (booked.date > at.date || (booked.date == at.date && booked.time > at.time)))
            return 0;
        const QVariant screenings =
            fc.scalar(QStringLiteral("SELECT COUNT(*) FROM TVXMEDI WHERE BOOKNO = :BOOKNO"), {a.value(0)});
        return screenings.toLongLong() > 0 ? 0 : 1;
    };
    f.postgresDefinition = QStringLiteral(
        "CREATE OR REPLACE FUNCTION public.fnkvx_medscreeningdue(b text, m timestamp) RETURNS integer "
        "LANGUAGE sql STABLE STRICT AS $$ SELECT CASE WHEN EXISTS (SELECT 1 FROM jail.tarvex t "
        "WHERE t.bookno = b::public.citext AND (coalesce(t.booktimestamp, t.bookdate) IS NULL OR "
        "coalesce(t.booktimestamp, t.bookdate) <= m) AND NOT EXISTS (SELECT 1 FROM jail.tvxmedi x "
        "WHERE x.bookno = t.bookno)) THEN 1 ELSE 0 END $$");
    return f;
}

} // namespace

// The flag makes repeated calls harmless, so InstallServerFunctions can call this without knowing
// whether start-up already did.
void RegisterServerFunctions() {
    static bool done = false;
    if (done) return;
    done = true;
    db::registerFunction(justTheDate());
    db::registerFunction(justTheTime());
    db::registerFunction(dateTimeSum());
    // The cell description the cell-range prompt and the housing windows show.
    RegisterCellDescriptionFunction();
    db::registerFunction(getUniqueId());
    db::registerFunction(daysConfined());
    db::registerFunction(medScreeningDue());
}

void InstallServerFunctions(db::Connection &connection) {
    // Registration has to come first, since installing works from the registered functions.
    RegisterServerFunctions();
    db::installFunctions(connection);
}
