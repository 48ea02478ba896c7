/*
 * Writes arrest reports for a few persons booked and in the jail: one to three reports each, with
 * their charges, the arrested person and, except on warrants, a victim when the name index offers
 * one. No random numbers are drawn; amounts, times and keys are computed from the person's place
 * in the list and the report's place among his. The rows go through three bulk writers that are
 * finished together, and after that the persons with an unserved warrant are flagged in the name
 * index.
 */
#include "DemoArrests.h"
#include "platform/db/BatchInsert.h"
#include "platform/db/Connection.h"
#include <QDateTime>

namespace demo {

namespace {

constexpr int kReportedPersons = 8;

struct ArrestCharge {
    const char *statute, *desc, *ucr;
    int bond; // 0: none set on the charge
};

const ArrestCharge kArrestCharges[] = {
    {"2913.02", "THEFT", "2300", 1000},
    {"2903.13", "ASSAULT", "0800", 1500},
    {"2921.33", "RESISTING ARREST", "2600", 500},
    {"2919.25", "DOMESTIC VIOLENCE", "0800", 2500},
    {"2925.11", "POSSESSION OF DRUGS", "1800", 5000},
    {"2917.11", "DISORDERLY CONDUCT", "2400", 250},
    {"2935.10", "FAILURE TO APPEAR", "2600", 0},
};
constexpr int kChargeKinds = int(sizeof kArrestCharges / sizeof kArrestCharges[0]);

// Read with the same index as the numbers below, so the two lists must keep the same order, and
// the officer index in the loop takes the remainder by four, so both must keep four entries.
const char *const kOfficerNames[] = {"DEP ALAN FROST", "DEP RITA OKAFOR", "CPL JUNE WALSH",
                                     "SGT PAUL RENNER"};
const char *const kOfficerNumbers[] = {"1034", "1047", "1066", "1090"};

QString key(const char *prefix, int n) {
    // Zeros fill the text to 22 characters: ARREST leaves 16 digits, so the first report gets
    // ARREST0000000000000001. Each table uses its own prefix and count, which keeps the keys apart
    // without a random source.
    return QStringLiteral("%1%2")
        .arg(QLatin1String(prefix))
        .arg(n, 22 - int(qstrlen(prefix)), 10, QLatin1Char('0'));
}

} // namespace

int writeDemoArrestReports(db::Connection &jail) {
    // The report codes, once per site.
    if (jail.scalar(QStringLiteral("SELECT COUNT(*) FROM Arrest..CfgArrType")).toInt() == 0) {
        db::BatchInsert types(jail, QStringLiteral("Arrest..CfgArrType"),
                              {"TYPEGROUP", "CODE", "SHORTDESC", "LONGDESC", "INCLUDE", "UNIQUEKEY"});
        const struct {
            int group;
            const char *code, *shortDesc, *longDesc;
        } codes[] = {{1, "A", "ARREST", "ARREST REPORT"},
                     {1, "W", "WARRANT", "WARRANT ARREST"},
                     {1, "N", "NTA", "NOTICE TO APPEAR"},
                     {2, "W", "ACTIVE", "WARRANT ACTIVE, NOT SERVED"},
                     {2, "S", "SERVED", "WARRANT SERVED"},
                     {2, "R", "RECALLED", "WARRANT RECALLED"},
                     {3, "A", "ARREST/OTTIC", "ARREST REPORT (OFFENSE TICKET)"}};
        int n = 0;
        for (const auto &c : codes)
            types.add({c.group, QLatin1String(c.code), QLatin1String(c.shortDesc), QLatin1String(c.longDesc),
                       true, key("ARRTYPE", ++n)});
        types.finish();
    }

    // A few persons booked and in the jail; every fourth of them, by booking number.
    const auto booked = jail.rows(QStringLiteral("SELECT BOOKNO, KORVID, LNAME, FNAME, DOB, BOOKDATE, "
                                                 "BOOKTIME FROM TARVEX WHERE CHECKEDIN = 1 ORDER BY BOOKNO"));
    QList<QVariantList> arrestees;
    // Steps by four and stops at eight persons, so all eight need at least 29 checked-in bookings;
    // with ten there are three, at places 0, 4 and 8.
    for (int i = 0; i < booked.size() && arrestees.size() < kReportedPersons; i += 4)
        arrestees << booked[i];
    if (arrestees.isEmpty()) return 0;
    // Victims: persons of the name index who are not among them.
    const auto victims = jail.rows(QStringLiteral(
        "SELECT TOP 40 KORVID, LNAME, FNAME, DOB FROM MNI..MNI WHERE TARVEX = 0 ORDER BY KORVID"));

    db::BatchInsert reports(jail, QStringLiteral("Arrest..Arrest"),
                            {"ARRESTNO",   "ARRESTTYPE", "WARSTATUS",    "OTTIC",      "OFFENSENO",
                             "OBTS",       "COURTCASE",  "ARR_DATE",     "ARR_TIME",   "SENTJUDGE",
                             "JUDBOND",    "LEOBOND",    "JUDCASH",      "LEO_ROR",    "LEO_NONE",
                             "ARROFFNAME", "ARROFFNO",   "REPOFFAGENCY", "FINISHED",   "UNIQUEKEY",
                             "KORVID",     "WARRANTNO",  "SERVEBY",      "REPORTDATE", "REPORTTIME"});
    db::BatchInsert charges(jail, QStringLiteral("Arrest..Arr_Afss"),
                            {"ARRESTNO", "CHARGENUM", "GOC", "ACL", "ACD", "AON", "FSN", "COUNTS",
                             "FCICCODEV", "FSDESC", "DV", "HC", "UCR", "BONDAMT", "UNIQUEKEY"});
    db::BatchInsert persons(jail, QStringLiteral("Arrest..Arr_Per"),
                            {"ARRESTNO", "KORVID", "CODE", "LNAME", "FNAME", "DOB", "UNIQUEKEY"});
    // Counted over all persons, not per report, because the row keys are made from them. The
    // victim index also runs on and wraps round the list, so a victim comes up again only when the
    // list has been used up.
    int reportCount = 0, chargeCount = 0, personCount = 0, victim = 0;
    // Persons with a warrant not yet served: the name index flags them, as the warrant roster
    // and the release and check-out warnings read it.
    QVariantList wanted;
    for (int a = 0; a < arrestees.size(); ++a) {
        const QVariantList &p = arrestees[a];
        const QDateTime bookDay = p[5].toDateTime();
        const QDate day = bookDay.isValid() ? bookDay.date() : QDate(2024, 1, 1);
        // The arrest that brought the person in; for some an older warrant and a report in writing.
        const int reportsOfPerson = 1 + a % 3;
        for (int k = 0; k < reportsOfPerson; ++k) {
            // Three numbers are set aside for each person, as many as he can have reports: the
            // third person (a = 2) starts at 101 + 6 = 107, and his warrant is 00108. The year is
            // the booking's, even where the report's own date falls into the year before.
            const QString no = QStringLiteral("AR%1-%2")
                                   .arg(day.year() % 100, 2, 10, QLatin1Char('0'))
                                   .arg(101 + a * 3 + k, 5, 10, QLatin1Char('0'));
            const bool warrant = k == 1;
            const bool active = warrant && a % 2 == 1; // served otherwise
            const bool inWriting = k == 2;
            const QDate on = day.addDays(-40 * k);
            const int officer = (a + k) % 4;
            // Decides who set the bond: a judge for a warrant and for each second person, an
            // officer otherwise. The total then goes into the judge's or the officer's column,
            // with the other left null.
            const bool judge = warrant || a % 2 == 1;
            const int chargesOfReport = 1 + (a + k) % 3;
            int total = 0;
            for (int c = 0; c < chargesOfReport; ++c) {
                // The second person's first report (a = 1, k = 0) has two charges, from places 2
                // and 3, RESISTING ARREST and DOMESTIC VIOLENCE, so its total is 500 + 2500 =
                // 3000.
                const ArrestCharge &d = kArrestCharges[(a * 2 + k + c) % kChargeKinds];
                total += d.bond;
                charges.add({no, QStringLiteral("%1-%2").arg(no).arg(c + 1), QStringLiteral("1"),
                             d.bond >= 2500 ? QStringLiteral("F") : QStringLiteral("M"), QStringLiteral("1"),
                             QStringLiteral("C"), QLatin1String(d.statute), 1, QLatin1String(d.ucr),
                             QLatin1String(d.desc), QByteArray(d.desc).contains("DOMESTIC"), false,
                             QLatin1String(d.ucr), d.bond > 0 ? QVariant(d.bond) : QVariant(),
                             key("ARRAFSS", ++chargeCount)});
            }
            // A time without a day carries the date 1899-12-30. The hour lies between 8 and 21.
            const QDateTime reportTime(QDate(1899, 12, 30), QTime(8 + (a * 5 + k * 3) % 14, (a * 13) % 60));
            reports.add(
                {no,
                 warrant ? QStringLiteral("W") : QStringLiteral("A"),
                 warrant ? (active ? QStringLiteral("W") : QStringLiteral("S")) : QVariant(),
                 false,
                 QStringLiteral("OF%1-%2").arg(on.year() % 100).arg(40210 + a * 7 + k),
                 QStringLiteral("39%1").arg(7700310 + a * 11 + k),
                 QStringLiteral("%1-CR-%2").arg(on.year()).arg(3100 + a * 5 + k),
                 QDateTime(on, QTime(0, 0)),
                 reportTime,
                 judge ? QStringLiteral("JUDGE H. ALDEN") : QVariant(),
                 judge ? QVariant(total) : QVariant(),
                 judge ? QVariant() : QVariant(total),
                 judge && total > 0,
                 !judge && total > 0,
                 total == 0,
                 QLatin1String(kOfficerNames[officer]),
                 QLatin1String(kOfficerNumbers[officer]),
                 QStringLiteral("WCSO"),
                 inWriting ? QVariant() : QVariant(QStringLiteral("X")),
                 key("ARREST", ++reportCount),
                 p[1],
                 warrant ? QVariant(QStringLiteral("%1-WR-%2").arg(on.year()).arg(512 + a * 7)) : QVariant(),
                 warrant && !active ? QVariant(QLatin1String(kOfficerNames[officer])) : QVariant(),
                 QDateTime(on, QTime(0, 0)),
                 reportTime});
            if (active) wanted << p[1];
            persons.add({no, p[1], QStringLiteral("A"), p[2], p[3], p[4], key("ARRPER", ++personCount)});
            if (!victims.isEmpty() && k != 1) {
                const QVariantList &v = victims[victim++ % victims.size()];
                persons.add({no, v[0], QStringLiteral("V"), v[1], v[2], v[3], key("ARRPER", ++personCount)});
            }
        }
    }
    reports.finish();
    charges.finish();
    persons.finish();
    // Done after the rows are written. A person has one warrant at most, so nobody is listed twice
    // unless two of the chosen bookings are his.
    for (const QVariant &korvid : wanted)
        jail.execute(QStringLiteral("UPDATE MNI..MNI SET WARACT = 1 WHERE KORVID = :KORVID"),
                     {{QStringLiteral("KORVID"), korvid}});
    return reportCount;
}

} // namespace demo
