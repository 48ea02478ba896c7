/*
 * Fills an empty site with a seeded, made-up jail population: persons, bookings, cases, charges,
 * screenings, housing and the records around them. generateDemoData reads the site's agency, code
 * lists, facility and counters, plans persons and stays in memory, numbers the bookings by date
 * and writes the rows in one transaction. Housing and check-outs go through the program's own
 * routines once the bookings are written, and the property, visitor, arrest and watch writers
 * follow. Several random generators derive from one seed, so a change in one group of rows can
 * leave the draws of others alone.
 */
#include "DemoData.h"
#include "DemoArrests.h"
#include "foundation/data/UniqueKey.h"
#include "foundation/procedures/NumberingProcedure.h"
#include "foundation/procedures/ServerFunctions.h"
#include "housing/dmCheckInOut.h"
#include "housing/dtmCell.h"
#include "platform/db/BatchInsert.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Formats.h"
#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <random>

namespace demo {

namespace {

// A seeded generator whose answers do not depend on the standard library's distributions, so
// that a seed gives the same site on every build.
class Rng {
public:
    explicit Rng(quint64 seed) : m_g(seed) {}
    quint64 next() { return m_g(); }
    // Both ends can be drawn: range(1, 3) adds 0, 1 or 2 to 1. The caller must pass lo no greater
    // than hi, since lo one above hi makes the divisor zero. One value is used up even when lo
    // equals hi, so the number of draws does not depend on the limits.
    int range(int lo, int hi) { return lo + int(next() % quint64(hi - lo + 1)); }
    // Keeps the upper 53 bits, as many as a double holds exactly, and divides by 2 to the power
    // 53. The result is at least 0 and below 1, so chance(1.0) is true for each draw and
    // chance(0.0) for none.
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    bool chance(double p) { return unit() < p; }
    // The list must not be empty: with no entry the range would be 0 to -1 and its divisor zero.
    // The answer refers into the list, so the list has to outlive it. pickOf does the same for
    // lists of other types.
    const QString &pick(const QStringList &l) { return l[range(0, int(l.size()) - 1)]; }
    template <typename T> const T &pickOf(const QList<T> &l) { return l[range(0, int(l.size()) - 1)]; }
    // A key as the data layer makes it, from a GUID drawn here instead of the system's.
    QString key() {
        // Two draws give 32 hexadecimal digits, with leading zeros kept, the length of a GUID
        // without its dashes. Each key thus moves the generator on by two values, and an added or
        // removed key shifts what the same generator gives afterwards.
        const QString hex = QStringLiteral("%1%2")
                                .arg(next(), 16, 16, QLatin1Char('0'))
                                .arg(next(), 16, 16, QLatin1Char('0'));
        return UniqueKeyFromGuidText(hex);
    }
    QString digits(int n) {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar('0' + range(0, 9));
        return s;
    }

private:
    // The output of this engine is laid down by the C++ standard, unlike that of the library's
    // distributions, which is why the methods above turn its values into ranges and fractions
    // themselves.
    std::mt19937_64 m_g;
};

// The place and the number of entries both matter in these lists. An entry is chosen by remainder,
// so adding, removing or moving one changes the persons that a given seed produces.
const QStringList kLastNames{
    "SMITH",     "JOHNSON",  "WILLIAMS",  "BROWN",    "JONES",    "GARCIA",   "MILLER",   "DAVIS",
    "RODRIGUEZ", "MARTINEZ", "HERNANDEZ", "LOPEZ",    "GONZALEZ", "WILSON",   "ANDERSON", "THOMAS",
    "TAYLOR",    "MOORE",    "JACKSON",   "MARTIN",   "LEE",      "PEREZ",    "THOMPSON", "WHITE",
    "HARRIS",    "SANCHEZ",  "CLARK",     "RAMIREZ",  "LEWIS",    "ROBINSON", "WALKER",   "YOUNG",
    "ALLEN",     "KING",     "WRIGHT",    "SCOTT",    "TORRES",   "NGUYEN",   "HILL",     "FLORES",
    "GREEN",     "ADAMS",    "NELSON",    "BAKER",    "HALL",     "RIVERA",   "CAMPBELL", "MITCHELL",
    "CARTER",    "ROBERTS",  "GOMEZ",     "PHILLIPS", "EVANS",    "TURNER",   "DIAZ",     "PARKER",
    "CRUZ",      "EDWARDS",  "COLLINS",   "REYES",    "STEWART",  "MORRIS",   "MORALES",  "MURPHY",
    "COOK",      "ROGERS",   "GUTIERREZ", "ORTIZ",    "MORGAN",   "COOPER",   "PETERSON", "BAILEY",
    "REED",      "KELLY",    "HOWARD",    "RAMOS",    "KIM",      "COX",      "WARD",     "RICHARDSON",
    "WATSON",    "BROOKS",   "CHAVEZ",    "WOOD",     "JAMES",    "BENNETT",  "GRAY",     "MENDOZA",
    "RUIZ",      "HUGHES",   "PRICE",     "ALVAREZ",  "CASTILLO", "SANDERS",  "PATEL",    "MYERS",
    "LONG",      "ROSS",     "FOSTER",    "O'BRIEN",  "MCDANIEL", "DUNCAN",   "HAYES",    "BRYANT",
    "GRIFFIN",   "WALLACE",  "WEST",      "COLE"};
const QStringList kMaleNames{
    "JAMES",   "JOHN",        "ROBERT",  "MICHAEL",  "WILLIAM",  "DAVID",    "RICHARD", "JOSEPH",   "THOMAS",
    "CHARLES", "CHRISTOPHER", "DANIEL",  "MATTHEW",  "ANTHONY",  "MARK",     "DONALD",  "STEVEN",   "PAUL",
    "ANDREW",  "JOSHUA",      "KENNETH", "KEVIN",    "BRIAN",    "GEORGE",   "TIMOTHY", "RONALD",   "JASON",
    "EDWARD",  "JEFFREY",     "RYAN",    "JACOB",    "GARY",     "NICHOLAS", "ERIC",    "JONATHAN", "STEPHEN",
    "LARRY",   "JUSTIN",      "SCOTT",   "BRANDON",  "BENJAMIN", "SAMUEL",   "TYLER",   "AARON",    "JOSE",
    "ADAM",    "NATHAN",      "HENRY",   "ZACHARY",  "LUIS",     "CARLOS",   "TRAVIS",  "DUSTIN",   "MARCUS",
    "DERRICK", "CODY",        "SHAWN",   "TERRANCE", "JAVIER",   "DEANDRE"};
const QStringList kFemaleNames{
    "MARY",      "PATRICIA", "JENNIFER", "LINDA",    "ELIZABETH", "BARBARA",   "SUSAN",     "JESSICA",
    "SARAH",     "KAREN",    "LISA",     "NANCY",    "BETTY",     "MARGARET",  "SANDRA",    "ASHLEY",
    "KIMBERLY",  "EMILY",    "DONNA",    "MICHELLE", "CAROL",     "AMANDA",    "MELISSA",   "DEBORAH",
    "STEPHANIE", "REBECCA",  "SHARON",   "LAURA",    "CYNTHIA",   "KATHLEEN",  "AMY",       "ANGELA",
    "SHIRLEY",   "BRENDA",   "PAMELA",   "NICOLE",   "SAMANTHA",  "KATHERINE", "CHRISTINE", "RACHEL",
    "HEATHER",   "TIFFANY",  "CRYSTAL",  "TAMMY",    "BRITTANY",  "KAYLA",     "MARIA",     "ROSA",
    "DESTINY",   "JASMINE"};
const QStringList kSuffixes{"JR", "SR", "II", "III"};
const QStringList kStreets{"MAIN ST",     "OAK ST",      "MAPLE AVE",   "CEDAR LN",      "ELM ST",
                           "PINE ST",     "LAKE RD",     "HILL ST",     "WASHINGTON ST", "PARK AVE",
                           "RIVER RD",    "CHURCH ST",   "MILL RD",     "SPRING ST",     "COUNTY RD 12",
                           "STATE RTE 9", "HIGHLAND DR", "SUNSET BLVD", "FRONT ST",      "JEFFERSON AVE",
                           "WALNUT ST",   "CHERRY LN",   "BIRCH DR",    "FOREST AVE"};
const QStringList kCities{"WESTBROOK", "MILLBURY", "GRANT CITY", "FAIRVIEW", "OAK HARBOR", "PLEASANTON",
                          "RIVERTON",  "CLAYTON",  "NEW SALEM",  "HARMONY",  "LAKEVILLE",  "SPRINGDALE"};
// An entry that stands twice is drawn twice as often: BRO comes up in two of eight draws here and
// in two of seven for the eyes.
const QStringList kHair{"BLK", "BRO", "BRO", "BLN", "RED", "GRY", "BAL", "SDY"};
const QStringList kEyes{"BRO", "BRO", "BLU", "GRN", "HAZ", "BLK", "GRY"};
const QStringList kOccupations{"LABORER",    "COOK",    "CASHIER",    "MECHANIC", "ROOFER",
                               "DRIVER",     "WELDER",  "CARPENTER",  "WAITER",   "STUDENT",
                               "UNEMPLOYED", "PAINTER", "NURSE AIDE", "SALES",    "FARMHAND"};
const QStringList kEmployers{"SELF EMPLOYED",        "WESTBROOK FOODS",      "TRI-COUNTY ROOFING",
                             "QUICK MART",           "RIVERTON AUTO REPAIR", "GRANT CITY SCHOOLS",
                             "HARMONY DINER",        "CLAYTON LOGISTICS",    "NONE",
                             "FAIRVIEW CARE CENTER", "MILLBURY STEEL",       "LAKEVILLE FARMS"};
// The officers who book, search, and release in the demo site.
const QList<QPair<QString, QString>> kOfficers{{"SGT DANA MERCER", "1021"},  {"DEP ALAN FROST", "1034"},
                                               {"DEP RITA OKAFOR", "1047"},  {"DEP LUKE BRANNIGAN", "1052"},
                                               {"CPL JUNE WALSH", "1066"},   {"DEP OMAR HADDAD", "1078"},
                                               {"DEP TESS IVERSON", "1083"}, {"SGT PAUL RENNER", "1090"}};
// Arresting agencies: abbreviation and name.
const QList<QPair<QString, QString>> kArrestAgencies{{"WCSO", "WESTBROOK COUNTY SHERIFF"},
                                                     {"WPD", "WESTBROOK POLICE DEPT"},
                                                     {"MPD", "MILLBURY POLICE DEPT"},
                                                     {"SHP", "STATE HIGHWAY PATROL"},
                                                     {"GCPD", "GRANT CITY POLICE DEPT"}};
// Other jurisdictions whose inmates the jail holds: code (an agency abbreviation, 4 at most) and
// name.
const QList<QPair<QString, QString>> kJurisdictions{{"MRC", "MARLOW COUNTY"},
                                                    {"HBC", "HOLBROOK COUNTY"},
                                                    {"DOC", "STATE DEPT OF CORRECTIONS"},
                                                    {"TRC", "TRENT COUNTY"}};
// The jurisdiction of federal inmates.
const QPair<QString, QString> kFederalJurisdiction{"USMS", "U.S. MARSHALS SERVICE"};

// One charge of the catalogue, used in two places: for the charges of generated cases and, on a
// site whose statute catalogue is empty, for the rows of that catalogue. Entries may share a
// statute, as THEFT and GRAND THEFT do, so the statute does not identify an entry.
struct ChargeDef {
    const char *statute;
    const char *desc;
    bool felony;
    // Grade letter and number together; the rows get only the last character, so F4 is written as
    // 4 and the letter comes from the felony flag.
    const char *degree;
    // A negative value marks a charge that is held without bond. It makes the whole case one
    // without a bond, whatever its other charges would ask.
    int minBond;
    int maxBond; // -1: held without bond
    const char *ucr;
    const char *goc = nullptr; // general offence code of the demo code tables, when one fits
};

// The limits of each bond are multiples of 50, which keeps an amount rounded to the nearest 50
// within them.
const QList<ChargeDef> kCharges{
    {"4511.19", "OPERATING VEHICLE UNDER THE INFLUENCE", false, "M1", 500, 2500, "2100", "5400"},
    {"2913.02", "THEFT", false, "M1", 250, 2000, "2300", "2300"},
    {"2913.02", "GRAND THEFT", true, "F4", 2500, 15000, "2300", "2300"},
    {"2919.25", "DOMESTIC VIOLENCE", false, "M1", 1000, 5000, "0800", "1300"},
    {"2903.13", "ASSAULT", false, "M1", 500, 3000, "0800", "1300"},
    {"2903.11", "FELONIOUS ASSAULT", true, "F2", 25000, 100000, "0400", "1300"},
    {"2925.11", "POSSESSION OF DRUGS", true, "F5", 2500, 10000, "1800", "3500"},
    {"2925.03", "TRAFFICKING IN DRUGS", true, "F3", 10000, 50000, "1800", "3500"},
    {"2911.12", "BURGLARY", true, "F2", 15000, 75000, "0500", "2200"},
    {"2911.02", "ROBBERY", true, "F2", 25000, 100000, "0300"},
    {"2921.33", "RESISTING ARREST", false, "M2", 250, 1500, "2600"},
    {"2917.11", "DISORDERLY CONDUCT", false, "M4", 150, 500, "2400"},
    {"2919.27", "VIOLATION OF PROTECTION ORDER", false, "M1", 1000, 5000, "2600"},
    {"4510.11", "DRIVING UNDER SUSPENSION", false, "M1", 250, 1000, "2600", "5400"},
    {"2909.06", "CRIMINAL DAMAGING", false, "M2", 250, 1500, "1400"},
    {"2923.12", "CARRYING CONCEALED WEAPON", true, "F4", 5000, 25000, "1500"},
    {"2951.08", "VIOLATION OF PROBATION", true, "F5", -1, -1, "2600"},
    {"2935.10", "FAILURE TO APPEAR", false, "M1", 500, 5000, "2600", "7300"},
    {"2903.02", "MURDER", true, "F1", -1, -1, "0100"},
    {"2907.05", "GROSS SEXUAL IMPOSITION", true, "F3", 50000, 150000, "0200"},
};

const QStringList kReleaseStatus{"BONDED OUT",  "TIME SERVED",     "RELEASED ROR",
                                 "TRANSFERRED", "CHARGES DROPPED", "COURT ORDER"};

const QDate kTimeBase(1899, 12, 30); // time-only values carry this date

// Date and time of one moment go into two columns. This half keeps the time and replaces the day;
// dateOnly keeps the day and sets midnight. Both must be taken from the same moment, or the pair
// no longer describes one.
QVariant timeOnly(const QDateTime &m) {
    return QDateTime(kTimeBase, m.time());
}
QVariant dateOnly(const QDateTime &m) {
    return QDateTime(m.date(), QTime(0, 0));
}
// A null that still carries its type, here text, with date and number versions below. Rows mix it
// with real values in the same column, as for a visitor without a middle name or the cell of an
// unhoused booking.
QVariant nullText() {
    return QVariant(QMetaType::fromType<QString>());
}
QVariant nullDate() {
    return QVariant(QMetaType::fromType<QDateTime>());
}
QVariant nullInt() {
    return QVariant(QMetaType::fromType<int>());
}

// Takes one year off while the birthday of the year is still ahead: born 2000-05-10, a person is
// 23 on 2024-05-09 and 24 the day after. A day before the birth gives a negative age.
int ageOn(const QDate &dob, const QDate &day) {
    int a = day.year() - dob.year();
    if (day.month() < dob.month() || (day.month() == dob.month() && day.day() < dob.day())) --a;
    return a;
}

// One entry of the name index, kept in memory until its rows are written. makePerson fills most of
// it; korvid is given when numbers are drawn, and firstBooked, inJail and history follow from the
// person's planned bookings.
struct Person {
    QString korvid, key;
    QString lname, fname, mname, title;
    QDate dob;
    QString sex, race, height, hair, eyes, ssn, idNo, sid, fbi;
    int weight = 0;
    bool hispanic = false;
    QString houseNo, street, city, zip, phone, occupation, employer;
    QDate firstBooked; // invalid: never booked
    bool inJail = false;
    // True once any stay of the person has ended. The row's history flag is set only when he is
    // not in jail as well, so a person with earlier stays and a current booking counts as in jail.
    bool history = false;
};

// The order counts: the plan turns the numbers 1, 2 and 3 into the last three kinds, so that the
// fifth to seventh current bookings cover Weekender, Federal and OtherJurisdiction.
enum class Kind { Regular, Weekender, Federal, OtherJurisdiction };

// A stay, current or ended, as planned before anything is written. An invalid release moment is
// the one mark of a current booking, and the later steps test it to choose the table, the housing
// and the follow-up records.
struct Booking {
    int person = 0;
    QDateTime booked;
    QDateTime released; // invalid: current
    Kind kind = Kind::Regular;
    bool checkedOut = false;
    bool archived = false;
    QString bookNo, key;
    // Places in the list of cells and in that cell's list of beds, not database keys. Both stay -1
    // for released bookings and where no bed was left. They are set after the last reload of the
    // cells, since a reload may change the places.
    int cell = -1, bed = -1; // indexes into the housing plan
    int officer = 0;
};

struct Bed {
    qint64 bedNo = 0;
    QString desc;
};

struct Cell {
    qint64 cellKey = 0;
    QString cellNo, dorm, phase, tower, floor, pod;
    QString sex; // of the dorm; empty: the dorm says none
    // Holds only the beds that are free when the cells are loaded, so its size is what the
    // facility can still take in this cell, not what the cell was built for.
    QList<Bed> beds;
    int occupants = 0;
};

// The sex a dorm houses, as its description says ("B Block - Female", "A Block - General
// Population (Male)"); empty for holding, isolation and dorms that do not say.
QString dormSex(const QString &description) {
    static const QRegularExpression nonLetters(QStringLiteral("[^A-Z]+"));
    // Whole words are compared, because FEMALE contains MALE. The text A Block - General
    // Population (Male) splits into A, BLOCK, GENERAL, POPULATION and MALE and answers M. A
    // description that names both sexes answers F, since the female words are tested first.
    const QStringList words = description.toUpper().split(nonLetters, Qt::SkipEmptyParts);
    if (words.contains(QLatin1String("FEMALE")) || words.contains(QLatin1String("WOMEN")))
        return QStringLiteral("F");
    if (words.contains(QLatin1String("MALE")) || words.contains(QLatin1String("MEN")))
        return QStringLiteral("M");
    return {};
}

// A moment `minutes` before the reference, to the minute.
QDateTime back(const QDateTime &now, qint64 minutes) {
    return now.addSecs(-60 * minutes);
}

// Minutes back for a current booking or a latest release: the four list windows first, then
// recent days and the years before.
qint64 minutesBack(Rng &r, int forcedBucket, int spanDays) {
    // A forced bucket skips the draw that would choose one. Otherwise 10 percent fall within the
    // last day, 7 in the day before, 13 in days two to seven, 12 in the second week and the
    // remaining 58 further back.
    int bucket = forcedBucket;
    if (bucket < 0) {
        const double u = r.unit();
        bucket = u < 0.10 ? 0 : u < 0.17 ? 1 : u < 0.30 ? 2 : u < 0.42 ? 3 : 4;
    }
    const qint64 day = 24 * 60;
    // Each of the four windows leaves five minutes free at both ends, so a moment does not fall on
    // a border. The first gives 5 to 1435 minutes, the second 1445 to 2875.
    switch (bucket) {
    case 0:
        return r.range(5, int(day) - 5);
    case 1:
        return day + r.range(5, int(day) - 5);
    case 2:
        return 2 * day + r.range(5, int(5 * day) - 5);
    case 3:
        return 7 * day + r.range(5, int(7 * day) - 5);
    default: {
        // Squaring the fraction draws the moments towards the recent end: with a span of 730 days,
        // 0.5 gives 14 + 0.25 * 716 = 193 days back. The span has to exceed 14 days.
        const double u = r.unit();
        return 14 * day + qint64(u * u * double(spanDays - 14) * double(day));
    }
    }
}

// Length of a finished stay in minutes: most are short, some months.
qint64 stayMinutes(Rng &r) {
    // The shares are 35 percent for 3 to 23 hours, 30 for one to five days, 20 for up to 30 days,
    // 12 for up to 180 days and 3 for up to a year. The fraction is drawn first and a second draw
    // picks the length.
    const double u = r.unit();
    if (u < 0.35) return r.range(3 * 60, 23 * 60);
    if (u < 0.65) return r.range(24 * 60, 5 * 24 * 60);
    if (u < 0.85) return r.range(5 * 24 * 60, 30 * 24 * 60);
    if (u < 0.97) return r.range(30 * 24 * 60, 180 * 24 * 60);
    return r.range(180 * 24 * 60, 365 * 24 * 60);
}

// Earlier stays of a person: how many released bookings lie behind the latest.
int priorStays(Rng &r) {
    // Half of the persons have no earlier stay, a quarter one, 13 percent two, 7 percent three and
    // the last 5 percent four to nine. The planner may stop short of this count when the released
    // bookings are used up.
    const double u = r.unit();
    return u < 0.50 ? 0 : u < 0.75 ? 1 : u < 0.88 ? 2 : u < 0.95 ? 3 : r.range(4, 9);
}

Person makePerson(Rng &r, const QDate &today, const QString &state) {
    Person p;
    // The order of the draws in this function is part of what a seed means: the values come from
    // one generator, so a new or moved draw changes those that follow, in this person and in those
    // after him.
    p.key = r.key();
    p.sex = r.chance(0.82) ? QStringLiteral("M") : QStringLiteral("F");
    p.lname = r.pick(kLastNames);
    p.fname = r.pick(p.sex == "M" ? kMaleNames : kFemaleNames);
    // Seven in ten persons get a middle name, half of them cut to an initial, the rest to at most
    // 15 characters. The name comes from the list of the person's own sex.
    p.mname = r.chance(0.7) ? r.pick(p.sex == "M" ? kMaleNames : kFemaleNames).left(r.chance(0.5) ? 1 : 15)
                            : QString();
    if (p.sex == "M" && r.chance(0.05)) p.title = r.pick(kSuffixes);
    // Ages at the reference moment: 18 to 70, most in their twenties and thirties.
    const double u = r.unit();
    // The power pulls ages down: 0.5 raised to 1.7 is about 0.308, times 52 is 16, so the middle
    // of the draws gives 34 and not 44. The largest result is 69, as the fraction stays below 1.
    const int age = 18 + int(std::pow(u, 1.7) * 52.0);
    p.dob = today.addYears(-age).addDays(-r.range(0, 364));
    const double race = r.unit();
    p.race = race < 0.58 ? "W" : race < 0.88 ? "B" : race < 0.92 ? "A" : race < 0.95 ? "I" : "U";
    p.hispanic = r.chance(0.14);
    const int inches = p.sex == "M" ? r.range(63, 77) : r.range(58, 71);
    // Feet and then two digits of inches: 70 inches give 510 and 63 give 503.
    p.height = QStringLiteral("%1%2").arg(inches / 12).arg(inches % 12, 2, 10, QLatin1Char('0'));
    p.weight = p.sex == "M" ? r.range(135, 290) : r.range(100, 240);
    p.hair = r.pick(kHair);
    p.eyes = r.pick(kEyes);
    int area = r.range(100, 699);
    // The area 666 is not given out in social security numbers, so it is moved on by one. Areas
    // run from 100 to 699, which leaves out the other unused blocks 000 and 900 upwards.
    if (area == 666) area = 667;
    p.ssn = QStringLiteral("%1-%2-%3")
                .arg(area)
                .arg(r.range(1, 99), 2, 10, QLatin1Char('0'))
                .arg(r.range(1, 9999), 4, 10, QLatin1Char('0'));
    p.idNo = QStringLiteral("%1%2").arg(QChar('A' + r.range(0, 25))).arg(r.digits(8));
    p.sid = r.chance(0.6) ? state + r.digits(8) : QString();
    if (r.chance(0.4)) {
        // The three parts are drawn in separate steps, so their order is fixed; as calls inside
        // one expression the generator could be asked in another order and the seed would give
        // other digits.
        const QString number = r.digits(6);
        const QChar letter('A' + r.range(0, 25));
        p.fbi = number + letter + r.digits(2);
    }
    p.houseNo = QString::number(r.range(1, 9999));
    p.street = r.pick(kStreets);
    p.city = r.pick(kCities);
    p.zip = QStringLiteral("45%1").arg(r.range(100, 999));
    p.phone = QStringLiteral("(330)555-%1").arg(r.range(100, 9999), 4, 10, QLatin1Char('0'));
    p.occupation = r.pick(kOccupations);
    p.employer = p.occupation == "UNEMPLOYED" || p.occupation == "STUDENT" ? QString() : r.pick(kEmployers);
    return p;
}

// A CfgNextNumber row as the generator continues it.
struct Sequence {
    // One counter of the numbering table, read once and continued in memory. The shared formatter
    // makes the texts from prefix, digits, agency, year and value, and writeSequence puts the end
    // of the count back into the table.
    QString type, agency, prefix;
    int digits = 0;
    bool resetYearly = true;
    qint64 last = 0;
    int year = 0;
    bool exists = false;

    // Only a counter without a prefix starts again each year; a prefix makes it run on, whatever
    // the reset flag says.
    bool perYear() const { return prefix.isEmpty() && resetYearly; }
    // The first value the generator may use in `y`, so that no drawn number repeats.
    qint64 startIn(int y) const {
        // Without a row the count begins at 1. A running counter goes on after its last value. A
        // yearly one that stands at 120 for 2024 gives 121 in 2024 and 1 in any other year.
        if (!exists) return 1;
        if (!perYear()) return last + 1;
        return y == year ? last + 1 : 1;
    }
    QString number(int y, qint64 value) const {
        const QString n = FormatSequenceNumber(prefix, digits, agency, y, type, value);
        // An empty text is taken to mean that the number does not fit its length. The exception
        // ends the generation; booking and person numbers are drawn before the transaction begins,
        // and log numbers inside it, where the handler rolls back, so no half-numbered site
        // remains.
        if (n.isEmpty())
            throw db::Error(
                QStringLiteral("The %1 numbers of %2 run out of their 15 characters.").arg(type, agency));
        return n;
    }
};

Sequence readSequence(db::Connection &c, const QString &type, const QString &agency) {
    Sequence s;
    s.type = type;
    s.agency = agency;
    const auto rows = c.rows(QStringLiteral("SELECT PREFIX, DIGITS, RESETYEARLY, LASTNUMBER, NUMBERYEAR FROM "
                                            "Cfg..CfgNextNumber WHERE TYPE = :TYPE AND AGENCY = :AGENCY"),
                             {{QStringLiteral("TYPE"), type}, {QStringLiteral("AGENCY"), agency}});
    // No row is not an error: the defaults stand, with exists false, so that numbers begin at 1
    // and writeSequence inserts the row instead of updating it.
    if (rows.isEmpty()) return s;
    const QVariantList &r = rows.first();
    s.exists = true;
    s.prefix = r.value(0).toString().trimmed();
    s.digits = r.value(1).isNull() ? 0 : r.value(1).toInt();
    s.resetYearly = r.value(2).toInt() != 0;
    s.last = r.value(3).toLongLong();
    s.year = r.value(4).isNull() ? 0 : r.value(4).toInt();
    return s;
}

// Leaves the counter at `last` of `year`: the next draw continues after the generated numbers.
void writeSequence(db::Connection &c, const Sequence &s, qint64 last, int year, Rng &r) {
    // The key is drawn for an update too, where the statement does not use it, so the generator
    // stands at the same place afterwards in both cases. Type and agency name the row; prefix,
    // digits and the reset flag of an existing row are left as the site set them.
    const db::Params p{{QStringLiteral("TYPE"), s.type},
                       {QStringLiteral("AGENCY"), s.agency},
                       {QStringLiteral("LAST"), last},
                       {QStringLiteral("YEAR"), year},
                       {QStringLiteral("KEY"), r.key()}};
    if (s.exists)
        c.execute(QStringLiteral("UPDATE Cfg..CfgNextNumber SET LASTNUMBER = :LAST, NUMBERYEAR = :YEAR "
                                 "WHERE TYPE = :TYPE AND AGENCY = :AGENCY"),
                  p);
    else
        c.execute(QStringLiteral(
                      "INSERT INTO Cfg..CfgNextNumber (TYPE, AGENCY, LASTNUMBER, NUMBERYEAR, RESETYEARLY, "
                      "UNIQUEKEY) VALUES (:TYPE, :AGENCY, :LAST, :YEAR, 1, :KEY)"),
                  p);
}

// Property taken in at booking for every current booking, at the site's default room (none
// without one): while a container of the room is free the belongings go into it, otherwise only
// the eyeglasses the inmate keeps; cash goes into the inmate's account. The room counts its
// records as the property screens count them, within its capacity. Drawn from a generator of its
// own, so the rows written before stay what a seed gave.
void writeDemoProperty(db::Connection &jail, const QList<Booking> &bookings, const QList<Person> &persons,
                       quint64 seed) {
    // The default room with the lowest key is taken if several are marked. Its ALLOW value is the
    // capacity used at the end, when the room's count is set.
    const auto rooms = jail.rows(QStringLiteral("SELECT LOCKEY, LOCATIONCODE, LOCATION, ALLOW FROM CFGPROPL "
                                                "WHERE DefaultLocation = 1 ORDER BY LOCKEY"));
    if (rooms.isEmpty()) return;
    const QVariantList &room = rooms.first();
    // Containers still to be given out, by key and name. Each inmate takes the first one from the
    // list, so no container is used twice; those who come after the last one get no stored
    // clothing.
    QList<QPair<int, QString>> free;
    for (const auto &c :
         jail.rows(QStringLiteral("SELECT CONTAINERID, CONTAINER FROM CFGPROPC WHERE LOCKEY = :L "
                                  "ORDER BY CONTAINER"),
                   {{QStringLiteral("L"), room[0]}}))
        free.append({c[0].toInt(), c[1].toString().trimmed()});
    Rng r(seed ^ 0x9209E27ull);
    db::BatchInsert records(jail, QStringLiteral("TVXIPROP"),
                            {"BOOKNO", "KORVID", "PROPERTYNO", "PROPERTYINT", "RECDATE", "RECTIME",
                             "RECOFFNAME", "RECOFFNO", "LOCKEY", "LOCATIONCODE", "LOCATION", "PROPRELEASE",
                             "UNIQUEKEY"});
    db::BatchInsert items(jail, QStringLiteral("TVXPITEMS"),
                          {"BOOKNO", "KORVID", "PROPERTYNO", "PROPITEMNO", "PROPITEMINT", "GROUPID", "QTY",
                           "DESCRIPTION", "LOCATION", "CONTAINERID", "LOCKEY", "KeptByInmate", "CASH",
                           "CASHAMOUNT", "InInmateAccount", "RELEASE", "UNIQUEKEY"});
    const QStringList clothes{"JEANS AND T-SHIRT", "GRAY HOODIE AND SWEATPANTS", "WORK SHIRT AND CARGO PANTS",
                              "BLACK JACKET", "DENIM JACKET AND JEANS"};
    const QStringList shoes{"BLACK SNEAKERS", "BROWN WORK BOOTS", "WHITE TENNIS SHOES", "SANDALS"};
    QList<int> used;
    int stored = 0;
    for (const Booking &b : bookings) {
        if (b.released.isValid()) continue;
        const QString korvid = persons[b.person].korvid;
        const QDateTime at = b.booked.addSecs(60LL * r.range(10, 90));
        const auto &officer = kOfficers[b.officer];
        records.add({b.bookNo, korvid, QStringLiteral("PROP0001"), 1, dateOnly(at), timeOnly(at),
                     officer.first, officer.second, room[0], room[1], room[2], false, r.key()});
        ++stored;
        int n = 0;
        // Adds one item and numbers it within the booking, from PROPITEM0001. The container
        // pointer decides three columns at once: with none, the item has no container, no location
        // and no room. A valid cash value sets the cash flag and the account flag; for other items
        // the amount is left null.
        auto item = [&](const char *type, const QVariant &qty, const QString &text,
                        const QPair<int, QString> *in, bool kept, const QVariant &cash) {
            ++n;
            items.add({b.bookNo, korvid, QStringLiteral("PROP0001"),
                       QStringLiteral("PROPITEM%1").arg(n, 4, 10, QLatin1Char('0')), n, QLatin1String(type),
                       qty, text, in ? QVariant(in->second) : nullText(),
                       in ? QVariant(in->first) : nullInt(), in ? room[0] : nullInt(), kept, cash.isValid(),
                       cash.isValid() ? cash : QVariant(), cash.isValid() ? QVariant(true) : QVariant(),
                       false, r.key()});
        };
        if (!free.isEmpty()) {
            const QPair<int, QString> bin = free.takeFirst();
            used << bin.first;
            item("20002", r.range(1, 3), r.pick(clothes), &bin, false, {});
            item("20007", 1, r.pick(shoes), &bin, false, {});
            item("20004", 1, QStringLiteral("BROWN LEATHER WALLET"), &bin, false, {});
            if (r.chance(0.6))
                item("20005", 1, QStringLiteral("SMARTPHONE, CRACKED SCREEN"), &bin, false, {});
        }
        if (r.chance(0.3)) item("20008", 1, QStringLiteral("READING GLASSES"), nullptr, true, {});
        // Counted in whole cents up to 240.00 and written as text, so no fraction is lost: 1205
        // becomes 12.05, with the cents padded to two digits. Nothing is written for zero.
        const int cents = r.range(0, 24000);
        if (cents > 0)
            item("20001", QVariant(), QStringLiteral("BILLS AND COINS"), nullptr, false,
                 QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0')));
    }
    records.finish();
    items.finish();
    for (int id : used)
        jail.execute(QStringLiteral("UPDATE CFGPROPC SET AVAILABLE = 0 WHERE CONTAINERID = :C"),
                     {{QStringLiteral("C"), id}});
    // Each current booking left one record, so their number is the room's count, cut at the
    // capacity. With 30 records and a capacity of 20 the room shows 20 and is no longer available;
    // with a capacity of 40 it shows 30 and stays open.
    const int onLoc = qMin(stored, room[3].toInt());
    jail.execute(QStringLiteral("UPDATE CFGPROPL SET ONLOC = :N, AVAILABLE = :A WHERE LOCKEY = :L"),
                 {{QStringLiteral("N"), onLoc},
                  {QStringLiteral("A"), onLoc < room[3].toInt()},
                  {QStringLiteral("L"), room[0]}});
}

// Visitors of about half the current inmates, one to three each, taken from the persons of the
// name index who are not in jail: the visitation windows (group scheduling among them) list only
// inmates with visitors.
void writeDemoVisitors(db::Connection &jail, const QList<Booking> &bookings, const QList<Person> &persons,
                       const QDateTime &now, quint64 seed) {
    // Places in the list of persons. Those in jail are left out, so an inmate is not listed as a
    // visitor; a person who was released earlier can be.
    QList<int> free;
    for (int i = 0; i < persons.size(); ++i)
        if (!persons[i].inJail) free << i;
    if (free.isEmpty()) return;
    Rng r(seed ^ 0x715170E5ull);
    const QStringList relations{"MOTHER", "FATHER", "WIFE", "HUSBAND", "SISTER", "BROTHER", "FRIEND", "COUSIN",
                                "GIRLFRIEND", "AUNT"};
    db::BatchInsert visitors(jail, QStringLiteral("TVXVISIT"),
                             {"INM_BOOKNO", "INM_KORVID", "VKORVID", "LNAME", "FNAME", "MNAME", "SEX", "RACE",
                              "DOB", "RELATIONSHIP", "ACTIVE", "ALLOWED", "STATUS", "PERMANENTBAN", "DATE", "TIME",
                              "UNIQUEKEY"});
    for (const Booking &b : bookings) {
        if (b.released.isValid() || !r.chance(0.5)) continue;
        const int count = r.range(1, 3);
        QList<int> taken;
        for (int v = 0; v < count; ++v) {
            const int who = r.pickOf(free);
            // The same person drawn again for one inmate is dropped without a new draw, so the
            // number above is an upper limit. The same person may still visit several inmates.
            if (taken.contains(who)) continue;
            taken << who;
            const Person &p = persons[who];
            const QDateTime added = b.booked.addSecs(60LL * r.range(60, 60 * 24 * 3));
            // A visitor is added one hour to three days after booking; for a recent booking that
            // could lie ahead of the reference moment, so it is cut to it.
            const QDateTime at = added < now ? added : now;
            // A few visitors are disallowed, as a site has them.
            const bool allowed = !r.chance(0.1);
            visitors.add({b.bookNo, persons[b.person].korvid, p.korvid, p.lname, p.fname,
                          p.mname.isEmpty() ? nullText() : QVariant(p.mname), p.sex, p.race, QDateTime(p.dob, QTime(0, 0)),
                          r.pick(relations), true, allowed, allowed ? 1 : 0, false, dateOnly(at), timeOnly(at),
                          r.key()});
        }
    }
    visitors.finish();
}

// What an officer walking the demo finds on the record view: the first inmate of the list (by
// name) housed for more than five days on two watches, an open one with its rounds logged and one suspended with the entry of
// its suspension, and officer log entries tied to the booking; the next one a citizen of a country
// whose consulate must be notified. The entries are numbered as the program numbers them ("JLG" of
// the site's agency) and the counter continues after them. Nothing is written on a site without
// watch kinds.
void writeDemoWatchesAndLog(db::Connection &jail, const QDateTime &now, const QString &agency,
                            const QString &faciCode, const QString &faciDesc, quint64 seed) {
    // Two kinds are needed below, the first for the open watch and the second for the suspended
    // one. The descending order by description fixes which is which, and the entry texts speak of
    // a suicide watch for the first and a medical watch for the second.
    const auto kinds = jail.rows(QStringLiteral("SELECT UniqueKey FROM CfgWatchType ORDER BY Description DESC"));
    const auto inmates = jail.rows(
        QStringLiteral("SELECT TOP 2 T.BOOKNO, T.KORVID, T.CELLNO, D.DORMCODE, D.DORMDESC FROM TARVEX T "
                       "JOIN CfgCell C ON C.CellKey = T.CELLKEY LEFT OUTER JOIN CFGDORMS D ON D.FACILITYID = "
                       "C.FacilityID AND D.DORMCODE = C.DormCode WHERE T.FACICODE = :F AND T.CHECKEDIN = 1 AND T.BOOKDATE < "
                       ":BOOKED ORDER BY T.LNAME, T.FNAME, T.BOOKNO"),
        {{QStringLiteral("F"), faciCode}, {QStringLiteral("BOOKED"), dateOnly(now.addDays(-5))}});
    // The inmate query joins the cell through the booking's cell key, so it finds only housed
    // inmates: this function has to run after the bookings have been assigned to beds. Without two
    // watch kinds or an inmate of more than five days it writes nothing and leaves the counter
    // alone.
    if (kinds.size() < 2 || inmates.isEmpty()) return;
    Rng r(seed ^ 0x3A7C41Dull);
    const QVariantList &inmate = inmates.first();
    const QString bookNo = inmate[0].toString(), korvid = inmate[1].toString();
    const QString openKey = r.key(), suspendedKey = r.key();
    const auto &starter = kOfficers[0], &rounds = kOfficers[2];
    db::BatchInsert watches(jail, QStringLiteral("TvxWatchLog"),
                            {"BookNo", "KorvId", "WatchTypeFKey", "WatchStart", "WatchStartPerNo", "Suspend",
                             "Complete", "UNIQUEKEY"});
    const QDateTime openStart = back(now, 26 * 60), suspendedStart = back(now, 4 * 24 * 60);
    watches.add({bookNo, korvid, kinds[0][0], openStart, starter.second, 0, 0, openKey});
    watches.add({bookNo, korvid, kinds[1][0], suspendedStart, starter.second, 1, 0, suspendedKey});
    watches.finish();

    // Finds the code and its description for a log entry, either by the code itself or through the
    // site setting that holds the key of the code's row. A site without the code gets two typed
    // nulls, so the entry is still written, without a code.
    auto code = [&jail](const QString &settingOrCode, bool bySetting) {
        const auto rows =
            bySetting
                ? jail.rows(QStringLiteral("SELECT L.LogCode, L.CodeDesc FROM CfgLog L JOIN Cfg..SharedIni S ON "
                                           "S.VariableValue = L.UniqueKey WHERE S.VariableGroup = 'Tarvex' AND "
                                           "S.VariableId = :ID"),
                            {{QStringLiteral("ID"), settingOrCode}})
                : jail.rows(QStringLiteral("SELECT LogCode, CodeDesc FROM CfgLog WHERE LogCode = :ID"),
                            {{QStringLiteral("ID"), settingOrCode}});
        return rows.isEmpty() ? QVariantList{nullText(), nullText()} : rows.first();
    };
    const QVariantList suspendCode = code(QStringLiteral("WatchSuspendLogCodeKey"), true),
                       general = code(QStringLiteral("GEN"), false), medical = code(QStringLiteral("MED"), false);
    Sequence jlg = readSequence(jail, QStringLiteral("JLG"), agency);
    // The numbers take the year of the reference moment for all entries, even for one dated four
    // days earlier in the old year, so the counter is continued in a single year.
    qint64 next = jlg.startIn(now.date().year());
    db::BatchInsert log(jail, QStringLiteral("TVXLOG"),
                        {"JailLogNo", "DATE", "TIME", "LogEntry", "PerNo", "Officer", "UserName", "Priority",
                         "LogCode", "CodeDesc", "FaciCode", "Facility", "DoormsCode", "DoormsDesc",
                         "OccurrenceDateTime", "EntryDateTime", "WatchLogFKey", "CellNo", "UNIQUEKEY"});
    db::BatchInsert xref(jail, QStringLiteral("JL_Tvx_XRef"), {"JAILOGNO", "MNINO", "BOOKNO", "UNIQUEKEY"});
    auto entry = [&](const QDateTime &at, const QPair<QString, QString> &officer, const QVariantList &logCode,
                     const QString &text, const QString &watchKey, bool related) {
        // Takes the number and moves on by one; the counter is written back as next - 1, the last
        // number used. The cross reference to the booking is added only where asked for: the
        // routine rounds leave it out, while the other three entries have it.
        const QString number = jlg.number(now.date().year(), next++);
        log.add({number, dateOnly(at), timeOnly(at), text, officer.second, officer.first,
                 QStringLiteral("DEMO"), false, logCode.value(0), logCode.value(1), faciCode, faciDesc,
                 inmate[3], inmate[4], at, at, watchKey.isEmpty() ? nullText() : QVariant(watchKey),
                 inmate[2], r.key()});
        if (related) xref.add({number, korvid, bookNo, r.key()});
    };
    entry(back(now, 4 * 24 * 60 - 20), starter, medical,
          QStringLiteral("Placed on medical watch after intake screening; blood pressure to be checked each round."),
          QString(), true);
    entry(back(now, 2 * 24 * 60), kOfficers[7], suspendCode,
          QStringLiteral("Medical watch suspended: inmate taken to County General for tests."), suspendedKey, true);
    entry(back(now, 26 * 60 - 10), starter, general,
          QStringLiteral("Moved to an observation cell; suicide watch started on the nurse's advice."), QString(),
          true);
    // The rounds of the open watch, every few hours up to now.
    const QStringList checks{"Asleep on bunk, breathing normally.", "Awake, calm, ate the evening meal.",
                             "Pacing the cell; spoke with the officer, calmer afterwards.",
                             "Asleep.", "Awake, asked for the nurse; nurse notified."};
    // The first round is 30 minutes after the start of the watch and each next one five hours
    // later: 1530 minutes back, then 1230, 930, 630 and 330. The last of the five texts thus lies
    // 5.5 hours before the reference moment; a seventh text would reach past it.
    for (int i = 0; i < checks.size(); ++i)
        entry(back(now, 26 * 60 - 30 - i * 5 * 60), rounds, general, checks[i], openKey, false);
    log.finish();
    xref.finish();
    writeSequence(jail, jlg, next - 1, now.date().year(), r);

    // A Mexican national, whose consulate the site notifies.
    if (inmates.size() > 1)
        jail.execute(QStringLiteral("UPDATE TARVEX SET CITIZENSHIP = 'MEXICO', INSCOUNTRYCODE = 'MX' WHERE BOOKNO = :B"),
                     {{QStringLiteral("B"), inmates[1][0]}});
}

// The site's wording printed at the foot of the face sheet and under the visitation form, unless
// the site has its own.
void writeDemoReportTexts(db::Connection &jail) {
    // The texts are RTF, so their backslashes are doubled in the literals. The key identifies a
    // text: a row with that key is left as it is, even when the site has changed its wording, and
    // only a missing one is inserted.
    const struct {
        const char *key, *name, *text;
    } texts[] = {
        {"57Hip|DdrMboYbnOZw06{O", "Face Sheet",
         "{\\rtf1\\ansi {\\b Property:} personal property not released within 30 days of release is disposed of."
         "\\par {\\b Phone calls:} inmates may use the dayroom phones between 8:00 AM and 9:00 PM.\\par I have "
         "read the above and received a copy of the inmate handbook.}"},
        {"44Cit|DzmAqaAdiJNi76{e", "Visitation",
         "{\\rtf1\\ansi {\\b VISITATION RULES}\\par 1. List no more than five visitors; the list may be changed "
         "once a month.\\par 2. Visitors must show a photo ID and be on this list.\\par 3. Visits are 30 minutes, "
         "Saturday and Sunday, 9:00 AM to 4:00 PM.\\par 4. Visitors under 18 must come with a parent or "
         "guardian.\\par\\par VISITOR NAME / RELATIONSHIP / DATE OF BIRTH\\par 1. "
         "______________________________________________\\par 2. "
         "______________________________________________\\par 3. "
         "______________________________________________\\par 4. "
         "______________________________________________\\par 5. "
         "______________________________________________}"}};
    for (const auto &t : texts)
        if (jail.scalar(QStringLiteral("SELECT COUNT(*) FROM Cfg..CFGCustomReportText WHERE UniqueKey = :K"),
                        {{QStringLiteral("K"), QLatin1String(t.key)}})
                .toInt() == 0)
            jail.execute(QStringLiteral("INSERT INTO Cfg..CFGCustomReportText (OwnerModule, ReportName, ReportText, "
                                        "UniqueKey) VALUES ('Jail', :N, :T, :K)"),
                         {{QStringLiteral("N"), QLatin1String(t.name)},
                          {QStringLiteral("T"), QLatin1String(t.text)},
                          {QStringLiteral("K"), QLatin1String(t.key)}});
}

void say(QTextStream *log, const QString &line) {
    if (!log) return;
    *log << line << '\n';
    log->flush();
}

// A current booking to check out once it is housed: when, why (weekend leave or court) and by whom.
struct CheckOut {
    QString bookNo;
    QDateTime at;
    bool weekender = false;
    QString officerName, officerNo;
};

// The checked-out inmates leave as the program checks them out, inside the caller's transaction:
// the cell steps, the booking row, the stay closed and the absence opened. Weekenders go on weekend
// leave (code 5), the others to court (code 1), with the flags the site's reason list gives them.
void checkOutDemoInmates(db::Connection &jail, const QList<CheckOut> &checkOuts, const QString &faciCode) {
    if (checkOuts.isEmpty()) return;
    const auto reasonOf = [&jail](int code) {
        TReasonInfo reason;
        reason.ReasonCode = code;
        const auto rows =
            jail.rows(QStringLiteral("SELECT CheckInOutReasonString, KeepCell, ClockStopsOnCheckOutFlag "
                                     "FROM CfgCheckInOutReasons WHERE CheckInOutReasonCode = :C"),
                      {{QStringLiteral("C"), code}});
        // A reason missing from the site's list gets an empty text, and its cell is kept only for
        // court, the code 1; the clock runs on. With a row, the site's own flags are used instead.
        reason.Reason = rows.isEmpty() ? QString() : rows[0].value(0).toString();
        reason.KeepCell = rows.isEmpty() ? code == 1 : rows[0].value(1).toBool();
        reason.StopClock = !rows.isEmpty() && rows[0].value(2).toBool();
        return reason;
    };
    const TReasonInfo leave = reasonOf(5), court = reasonOf(1);
    db::DataSet row(&jail);
    row.setSql(QStringLiteral("SELECT BOOKNO, KORVID, LNAME, FNAME, MNAME, CELLKEY, CELLNO, BED FROM TARVEX "
                              "WHERE BOOKNO = :BOOKNO"));
    for (const CheckOut &o : checkOuts) {
        // One data set serves all inmates: it is closed, given the next booking number and opened
        // again, so the check-out finds the booking's present row in it. The bookings must be
        // written and housed by then, because the query reads the cell and bed from the booking
        // row.
        row.close();
        row.setParam(QStringLiteral("BOOKNO"), o.bookNo);
        row.open();
        TdmCheckInOut::CheckOutOnConnection(
            jail, &row, o.bookNo, faciCode, row.fieldByName(QStringLiteral("KORVID"))->asString(),
            o.weekender ? leave : court, o.at, false, o.officerName, o.officerNo);
    }
    row.close();
}

} // namespace

DemoOptions optionsForTotal(int totalBookings, quint64 seed) {
    DemoOptions o;
    o.seed = seed;
    // About one in eight bookings is current, as in a jail that keeps years of history; a county
    // jail holds at most a couple of thousand.
    o.currentBookings = qBound(8, totalBookings / 8, 2000);
    // With the limits above, 800 bookings give 100 current and 700 released, 40 give 8 and 32, and
    // 20000 give 2000 and 18000. Eight current ones are just enough for the cases the plan forces:
    // four time windows, three special kinds and one checked-out inmate. Fewer than 8 asked for
    // still give 8 current and none released.
    o.releasedBookings = qMax(0, totalBookings - o.currentBookings);
    return o;
}

bool holdsBookings(db::Connection &jail) {
    // Both tables are asked, because a site whose bookings have all been released has an empty
    // current table and is still no empty site.
    return jail.scalar(QStringLiteral("SELECT COUNT(*) FROM TARVEX")).toInt() > 0 ||
           jail.scalar(QStringLiteral("SELECT COUNT(*) FROM TVXHISTO")).toInt() > 0;
}

// Reading and planning come first and throw before any row is written; the rows follow in one
// transaction, so a failure among them leaves the site as it was. The statistics are gathered
// after the commit. The answer counts what was written, for the log line and the caller.
DemoCounts generateDemoData(const DemoDatabases &databases, const DemoOptions &options, QTextStream *log) {
    RegisterServerFunctions(); // the housing writes name the cell texts of the jail database
    const int total = options.currentBookings + options.releasedBookings;
    // The limits are tested before a connection is opened. The two negative tests are needed
    // beside the total, since a negative count on one side could be hidden by a large one on the
    // other.
    if (options.currentBookings < 0 || options.releasedBookings < 0 || total < kMinBookings ||
        total > kMaxBookings)
        throw db::Error(
            QStringLiteral("A demo site holds %1 to %2 bookings (asked: %3 current and %4 released).")
                .arg(kMinBookings)
                .arg(kMaxBookings)
                .arg(options.currentBookings)
                .arg(options.releasedBookings));
    QElapsedTimer clock;
    clock.start();
    // Seconds are dropped from the clock, so the moments counted back from it in minutes fall on
    // whole minutes too. With a given moment and seed, and the same site, the plan comes out the
    // same; without a given moment it moves with the clock.
    const QDateTime now = options.now.isValid()
                              ? options.now
                              : QDateTime(QDate::currentDate(),
                                          QTime(QTime::currentTime().hour(), QTime::currentTime().minute()));
    const QDate today = now.date();
    Rng r(options.seed);
    DemoCounts counts;

    db::Connection jail;
    jail.setConnectionString(databases.jail);
    jail.open();
    if (holdsBookings(jail))
        throw db::Error(
            QStringLiteral("The site holds bookings already: demo data goes only into a site without any."));

    // The site's own agency numbers the bookings; a site without one gets the demo agency.
    const auto agencyRows =
        jail.rows(QStringLiteral("SELECT TOP 1 ORG_ABBREV, ORG, ORG_STATEA, ORG_COUNTY FROM "
                                 "Cfg..CFGAGNCY WHERE IS_PRIMARY = 1 ORDER BY ORG_ABBREV"));
    QString agency, agencyName = QStringLiteral("WESTBROOK COUNTY SHERIFF'S OFFICE"),
                    state = QStringLiteral("OH"), county = QStringLiteral("WESTBROOK");
    // The state is cut to two letters and the county to 15. Either keeps the demo's default when
    // the site's field is blank, while the name is taken as it is; a blank abbreviation counts as
    // no agency and leads to the demo's being added.
    if (!agencyRows.isEmpty()) {
        agency = agencyRows[0].value(0).toString().trimmed();
        agencyName = agencyRows[0].value(1).toString().trimmed().toUpper();
        if (!agencyRows[0].value(2).toString().trimmed().isEmpty())
            state = agencyRows[0].value(2).toString().trimmed().toUpper().left(2);
        if (!agencyRows[0].value(3).toString().trimmed().isEmpty())
            county = agencyRows[0].value(3).toString().trimmed().toUpper().left(15);
    }
    const bool addAgency = agency.isEmpty();
    if (addAgency) agency = QStringLiteral("WCSO");
    // The site's own agency arrests most; the others are the demo's neighbours.
    QList<QPair<QString, QString>> arrestAgencies = kArrestAgencies;
    // Replaces the demo's own sheriff at the first place. The later loop that adds missing
    // agencies starts at place 1 for this reason.
    arrestAgencies[0] = {agency, agencyName.left(60)};
    counts.agency = agency;

    // The case editor chooses from the site's lists: the arresting agencies and the officers are
    // added to them, codes are written only where the site's code tables hold them.
    const auto codesOf = [&jail](const char *sql) {
        QList<QPair<QString, QString>> codes;
        for (const QVariantList &row : jail.rows(QLatin1String(sql)))
            codes.append({row.value(0).toString().trimmed(), row.value(1).toString().trimmed()});
        return codes;
    };
    const auto keysOf = [](const QList<QPair<QString, QString>> &codes) {
        // Upper case makes the later tests independent of how the site typed its codes; a lookup
        // has to use upper case as well.
        QSet<QString> keys;
        for (const auto &c : codes)
            keys.insert(c.first.toUpper());
        return keys;
    };
    const QSet<QString> siteAgencies = keysOf(codesOf("SELECT ORG_ABBREV, ORG FROM Cfg..CFGAGNCY"));
    const QSet<QString> siteEmployees = keysOf(codesOf("SELECT PERNO, NAME FROM EmpMast..EmpMast"));
    const QSet<QString> gocCodes = keysOf(codesOf("SELECT GOC, DESCRIPT FROM Cfg..CFGGOC"));
    const auto codeLike = [](const QList<QPair<QString, QString>> &codes, const char *start) {
        // The first code with the given beginning wins, else the first of the list, and an empty
        // list gives an empty pair. With codes CLOSED and OPEN the start OPEN gives OPEN; a list
        // without it still yields a code that the site knows.
        for (const auto &c : codes)
            if (c.first.startsWith(QLatin1String(start), Qt::CaseInsensitive)) return c;
        return codes.isEmpty() ? QPair<QString, QString>() : codes.first();
    };
    const auto jailCodes = [&jail, &codesOf](const char *table, const char *sql) {
        return jail.tableExists(QLatin1String(table)) ? codesOf(sql) : QList<QPair<QString, QString>>();
    };
    const auto caseLevels =
        jailCodes("CFGCASST", "SELECT CASE_STATUS_CODE, DESCRIPT FROM CFGCASST ORDER BY CASE_STATUS_CODE");
    const QPair<QString, QString> openLevel = codeLike(caseLevels, "OPEN"),
                                  closedLevel = codeLike(caseLevels, "CLOS");
    const QPair<QString, QString> pending =
        codeLike(jailCodes("CFGCHRST",
                           "SELECT CHARGE_STATUS_CODE, DESCRIPT FROM CFGCHRST ORDER BY CHARGE_STATUS_CODE"),
                 "PEND");
    const auto dispoCodes =
        jailCodes("CFGDISPOcodes", "SELECT DISPOCODE, DESCRIPT FROM CFGDISPOcodes ORDER BY DISPOCODE");
    QStringList judges;
    for (const auto &j : jailCodes("CFGJUDGE", "SELECT JUDGE, COURT FROM CFGJUDGE ORDER BY JUDGE"))
        judges.append(j.first);
    // Inmate workers carry a worker status of the site's list, work release inmates a type of it.
    const auto workerStatuses =
        jailCodes("CFGTRUSTYSTATUS",
                  "SELECT TRUSTY_STATUS, TRUSTY_STATUS_DESC FROM CFGTRUSTYSTATUS ORDER BY TRUSTY_STATUS");
    const QString workReleaseType =
        codeLike(jailCodes("CFGWORKREL", "SELECT WORKRELTYPE, DESCRIPT FROM CFGWORKREL ORDER BY WORKRELTYPE"),
                 "DAY")
            .first;
    const auto orNull = [](const QString &text) { return text.isEmpty() ? nullText() : QVariant(text); };
    // Inmate statuses as the site's status list names them (the record view shows the code from
    // that list); the demo's own where the site has none of that code.
    const auto statusCodes =
        jailCodes("CFGINMATESTATUS", "SELECT CODE, DESCRIPT FROM CFGINMATESTATUS ORDER BY CODE");
    const auto statusOf = [&statusCodes](const char *code, const char *desc) {
        // Compares the whole code, unlike codeLike, so PT does not catch a longer code that begins
        // with it. The pair from the site's list keeps the site's own spelling and text.
        for (const auto &c : statusCodes)
            if (c.first.compare(QLatin1String(code), Qt::CaseInsensitive) == 0) return c;
        return QPair<QString, QString>(QLatin1String(code), QLatin1String(desc));
    };
    const QPair<QString, QString> preTrialStatus = statusOf("PT", "PRE-TRIAL"),
                                  sentencedStatus = statusOf("SC", "SENTENCED - COUNTY"),
                                  federalStatus = statusOf("FED", "FEDERAL"),
                                  heldStatus = statusOf("HO", "HOLD FOR OTHER AGENCY");

    // The facility: the first one configured, else the demo jail, which is then configured too
    // (the main window offers only configured facilities).
    QString faciCode = QStringLiteral("MAIN"), faciDesc = QStringLiteral("WESTBROOK COUNTY JAIL");
    // Stays true only if the facility table exists and has no usable first row; the insert in the
    // transaction depends on it. Without the table, the demo's code and name are used and no
    // facility is inserted.
    bool addFacility = jail.tableExists(QStringLiteral("CFGFACI"));
    if (addFacility) {
        const auto f = jail.rows(
            QStringLiteral("SELECT TOP 1 FACILITYID, FACILITYDESC FROM CFGFACI ORDER BY FACILITYID"));
        if (!f.isEmpty() && !f[0].value(0).toString().trimmed().isEmpty()) {
            faciCode = f[0].value(0).toString().trimmed();
            faciDesc = f[0].value(1).toString().trimmed();
            addFacility = false;
        }
    }
    counts.facilityId = faciCode;

    // ---- persons and stays, planned in memory -------------------------------------------------
    const int spanDays = qBound(365, options.releasedBookings / 25, 3650);
    QList<Person> persons;
    QList<Booking> bookings;
    bookings.reserve(total);
    const qint64 minute = 1, day = 24 * 60 * minute;
    auto addPriorStays = [&](int person, QDateTime before, int count, int &releasedLeft) {
        // Each earlier stay ends at least 20 days before the next one began, and the start of the
        // stay just made becomes the limit for the one before it. So the stays of a person do not
        // overlap. The shared remainder is counted down here, which ends the loop early once it is
        // used up.
        for (int k = 0; k < count && releasedLeft > 0; ++k) {
            const QDateTime rel = back(before, r.range(20, 1200) * day + r.range(0, int(day)));
            Booking b;
            b.person = person;
            b.released = rel;
            b.booked = back(rel, stayMinutes(r));
            bookings.append(b);
            --releasedLeft;
            before = b.booked;
        }
    };
    // All released bookings come out of this one count: first the earlier stays of current
    // inmates, then the persons released last and their earlier stays. So the total asked for is
    // met exactly.
    int releasedLeft = options.releasedBookings;
    for (int i = 0; i < options.currentBookings; ++i) {
        persons.append(makePerson(r, today, state));
        const int p = int(persons.size()) - 1;
        Booking b;
        b.person = p;
        // The first four fall in the list's four time windows.
        b.booked = back(now, minutesBack(r, i < 4 ? i : -1, 730));
        // Six percent are weekenders, eight federal, six held for another jurisdiction and the
        // rest regular. The draw is made even for the bookings whose kind is then set by place, so
        // forcing a kind does not skip a value.
        const double u = r.unit();
        b.kind = u < 0.06   ? Kind::Weekender
                 : u < 0.14 ? Kind::Federal
                 : u < 0.20 ? Kind::OtherJurisdiction
                            : Kind::Regular;
        if (i >= 4 && i < 7) b.kind = Kind(i - 3); // each kind at least once
        // Half of the weekenders are away at the reference moment, but only three in a hundred of
        // the others. Place 7 is away in any case, so a site with eight or more current bookings
        // has a checked-out inmate.
        b.checkedOut = b.kind == Kind::Weekender ? r.chance(0.5) : r.chance(0.03);
        if (i == 7) b.checkedOut = true;
        bookings.append(b);
        persons[p].inJail = true;
        addPriorStays(p, b.booked, priorStays(r), releasedLeft);
    }
    int forced = 0;
    // Each turn makes one new person with a last release and perhaps earlier ones, until the count
    // is used up. The first four releases are forced into the four time windows, as the first four
    // bookings were.
    while (releasedLeft > 0) {
        persons.append(makePerson(r, today, state));
        const int p = int(persons.size()) - 1;
        Booking b;
        b.person = p;
        // Latest releases spread evenly over the span, as many a day as the jail lets go.
        b.released = back(now, forced < 4 ? minutesBack(r, forced, spanDays)
                                          : qint64(r.unit() * double(spanDays) * double(day)) + 5);
        ++forced;
        b.booked = back(b.released, stayMinutes(r));
        bookings.append(b);
        --releasedLeft;
        addPriorStays(p, b.booked, priorStays(r), releasedLeft);
    }
    // The name index also knows persons who were never booked (victims, visitors ...).
    const int unbooked = int(persons.size()) / 12;
    // One more for every twelve persons planned so far; the number is taken before the loop,
    // because the list grows in it.
    for (int i = 0; i < unbooked; ++i)
        persons.append(makePerson(r, today, state));

    // Ages are drawn for today, but earlier stays reach years back: a person whose first stay
    // would fall in childhood is made older, so that it falls at 18 to 21. Only a current booking
    // without earlier stays may hold a juvenile.
    {
        // Collected over all bookings first, since a person's stays were added from the latest to
        // the earliest, so his first stay is known only after the whole list has been seen.
        QList<QDate> first(persons.size());
        QList<bool> released(persons.size(), false);
        for (const Booking &b : bookings) {
            QDate &f = first[b.person];
            if (!f.isValid() || b.booked.date() < f) f = b.booked.date();
            released[b.person] = released[b.person] || b.released.isValid();
        }
        for (int i = 0; i < persons.size(); ++i) {
            persons[i].firstBooked = first[i];
            // Passed over are persons with no ended stay. Someone drawn as 18 today and booked a
            // year ago was 17 then, and that is where a juvenile booking comes from.
            if (!released[i]) continue;
            Person &p = persons[i];
            const int age = ageOn(p.dob, first[i]);
            // Moves the birth back by the missing years and up to three more: at age 10 and i = 5
            // the sum is 10 - 18 - 1 = -9, so he was 19 at his first stay. The place in the list
            // replaces a draw, so the generator is not touched.
            if (age < 18) p.dob = p.dob.addYears(age - 18 - i % 4);
        }
    }

    // Archiving is done for old releases.
    bool anyArchived = false;
    int oldest = -1;
    for (int i = 0; i < bookings.size(); ++i) {
        Booking &b = bookings[i];
        if (!b.released.isValid()) continue;
        persons[b.person].history = true;
        const qint64 ageDays = b.released.daysTo(now);
        // Releases of more than three years ago are archived in six of ten cases, those of more
        // than one year in 15 of 100, later ones not at all. The last sort costs no draw.
        b.archived = ageDays > 3 * 365 ? r.chance(0.6) : ageDays > 365 ? r.chance(0.15) : false;
        anyArchived = anyArchived || b.archived;
        if (oldest < 0 || b.released < bookings[oldest].released) oldest = i;
    }
    // If the draws archived none, the oldest release is taken, so a site with at least one
    // released booking has an archived one to show.
    if (!anyArchived && oldest >= 0) bookings[oldest].archived = true;

    // Booking numbers in the order the bookings were made, per year as the numbering service does.
    QList<int> order(bookings.size());
    // Places are sorted instead of the bookings themselves. Equal booking moments keep their
    // planned order through the stable sort, which makes the numbers repeatable for a seed.
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return bookings[a].booked < bookings[b].booked; });
    Sequence tvn = readSequence(jail, QStringLiteral("TVN"), agency);
    Sequence mni = readSequence(jail, QStringLiteral("MNI"), agency);
    // For a counter that starts again each year, the next free number of each year met. A counter
    // standing at 12 for 2024 gives bookings of 2023 the numbers from 1 and those of 2024 the
    // numbers from 13.
    QHash<int, qint64> nextOfYear;
    // What the counter is left at in the end. A yearly counter without a booking this year keeps
    // its present value, or 0 where it stood in another year; numbers of earlier years do not move
    // it.
    qint64 lastThisYear = tvn.exists && tvn.year == today.year() ? tvn.last : 0;
    qint64 global = tvn.startIn(today.year());
    for (int i : order) {
        Booking &b = bookings[i];
        const int y = b.booked.date().year();
        qint64 v;
        if (tvn.perYear()) {
            if (!nextOfYear.contains(y)) nextOfYear.insert(y, tvn.startIn(y));
            v = nextOfYear[y]++;
            if (y == today.year()) lastThisYear = v;
        } else {
            v = global++;
            lastThisYear = v;
        }
        b.bookNo = tvn.number(y, v);
        b.key = r.key();
        b.officer = r.range(0, int(kOfficers.size()) - 1);
    }
    // Persons take numbers in the order of the plan and all in the reference year, whatever the
    // year of their first booking. So the counter has to be continued for that year only.
    qint64 korvidNext = mni.startIn(today.year());
    for (Person &p : persons)
        p.korvid = mni.number(today.year(), korvidNext++);

    // ---- housing: the facility's free beds, with cells added where too few -------------------
    // Every dorm houses one sex: the one its description names, or the one of the dorms added
    // here. Inmates are housed only in their own sex's dorms.
    QList<Cell> cells;
    // Filled from the site's dorm table and extended when dorms are added, so that the reload of
    // the cells gives new cells their sex. A dorm whose description tells no sex stands here with
    // an empty text, and its cells house none of the generated inmates.
    QHash<QString, QString> dormSexes;     // by upper-case dorm code
    QHash<QString, QList<int>> cellsOfSex; // the cells of each sex's dorms, by cell number
    const bool haveDormTable = jail.tableExists(QStringLiteral("CFGDORMS"));
    if (haveDormTable)
        for (const QVariantList &d :
             jail.rows(QStringLiteral("SELECT DORMCODE, DORMDESC FROM CFGDORMS WHERE FACILITYID = :F"),
                       {{QStringLiteral("F"), faciCode}}))
            dormSexes.insert(d.value(0).toString().trimmed().toUpper(), dormSex(d.value(1).toString()));
    // Answers the free beds of each sex's cells.
    auto loadCells = [&] {
        // Builds the list anew from the database each time, which is also how the keys of freshly
        // inserted cells and beds arrive. Places in the list from before a reload are no longer
        // valid.
        cells.clear();
        QHash<qint64, int> byKey;
        const auto cellRows =
            jail.rows(QStringLiteral("SELECT CellKey, CellNo, DormCode, Phase, Tower, Floor, Pod FROM "
                                     "CfgCell WHERE FacilityID = :F ORDER BY CellNo"),
                      {{QStringLiteral("F"), faciCode}});
        for (const QVariantList &c : cellRows) {
            Cell cell;
            cell.cellKey = c.value(0).toLongLong();
            cell.cellNo = c.value(1).toString().trimmed();
            cell.dorm = c.value(2).toString().trimmed();
            cell.phase = c.value(3).toString().trimmed();
            cell.tower = c.value(4).toString().trimmed();
            cell.floor = c.value(5).toString().trimmed();
            cell.pod = c.value(6).toString().trimmed();
            cell.sex = dormSexes.value(cell.dorm.toUpper());
            byKey.insert(cell.cellKey, int(cells.size()));
            cells.append(cell);
        }
        // Only beds that are marked available and not reserved for a booking are loaded; the
        // bookings are later given beds from these lists alone.
        const auto bedRows = jail.rows(
            QStringLiteral(
                "SELECT B.CellKey, B.BedNo, B.BedDesc FROM CfgBed B JOIN CfgCell C ON C.CellKey = B.CellKey "
                "WHERE C.FacilityID = :F AND B.Available = 1 AND B.ReserveBookFKey IS NULL ORDER BY B.BedNo"),
            {{QStringLiteral("F"), faciCode}});
        QHash<QString, int> freeBeds;
        for (const QVariantList &b : bedRows) {
            const int at = byKey.value(b.value(0).toLongLong(), -1);
            if (at < 0) continue;
            cells[at].beds.append({b.value(1).toLongLong(), b.value(2).toString().trimmed()});
            // Beds are counted under the sex of their dorm; those of dorms without one fall under
            // the empty text and so do not count towards what either sex needs.
            ++freeBeds[cells[at].sex];
        }
        return freeBeds;
    };

    // Bulk writers are made before the transaction: on SQLite they attach what they name first.
    const QStringList cellColumns{"FacilityID", "Facility", "DormCode",  "Phase",    "Tower",
                                  "Floor",      "Pod",      "CellNo",    "CellType", "Allow",
                                  "AllowMany",  "OnCell",   "Available", "UniqueKey"};
    db::BatchInsert cellWriter(jail, QStringLiteral("CfgCell"), cellColumns);
    db::BatchInsert bedWriter(jail, QStringLiteral("CfgBed"),
                              {"CellKey", "CellNo", "BedDesc", "Available", "UniqueKey"});
    // The rows are written by position, so each list of columns has to match the row of values
    // further down in order and number.
    const QStringList personColumns{"MNINO",    "KORVID",    "LNAME",    "FNAME",      "MNAME",   "TITLE",
                                    "DOB",      "RACE",      "SEX",      "HISPANIC",   "HEIGHT",  "WEIGHT",
                                    "HAIR",     "EYES",      "SSN",      "IDNO",       "IDSTATE", "OCA",
                                    "SID",      "FBI",       "B_COUNTY", "CITIZEN_OF", "WARACT",  "TARVEX",
                                    "JAILHIST", "UNIQUEKEY", "B_CITY",   "B_STATE"};
    db::BatchInsert personWriter(jail, QStringLiteral("MNI..MNI"), personColumns);
    // Where the person lives and works, as the name index keeps it: the face sheet prints the
    // current address (and the birth place) from there, and a new booking copies address, phone and
    // work from there.
    db::BatchInsert addressWriter(
        jail, QStringLiteral("MNI..MNI_Add"),
        {"KORVID", "HouseNu", "Street", "City", "State", "Zip", "Date", "CurrentAdd", "UniqueKey"});
    db::BatchInsert phoneWriter(jail, QStringLiteral("MNI..MNI_Phone"),
                                {"MNINo", "PhoneType", "Phone", "PrimaryNumber", "Date", "UniqueKey"});
    db::BatchInsert workWriter(jail, QStringLiteral("MNI..MNI_Occu"),
                               {"KORVID", "Title", "Business", "Date", "UniqueKey"});
    // Their keys and dates come from a generator of their own, so that the rows above stay what a
    // seed gave.
    Rng index(options.seed ^ 0xADD2E55ull);
    // One list for current and released bookings, since both tables take the same row, which is
    // built once further down. A column added here needs its value at the same place there.
    const QStringList bookingColumns{"BOOKNO",
                                     "KORVID",
                                     "UNIQUEKEY",
                                     "LNAME",
                                     "FNAME",
                                     "MNAME",
                                     "TITLE",
                                     "DOB",
                                     "AGE",
                                     "SEX",
                                     "RACE",
                                     "HISPANIC",
                                     "HEIGHT",
                                     "WEIGHT",
                                     "HAIR",
                                     "EYES",
                                     "SSN",
                                     "PLACEOFBIRTH",
                                     "CITIZENSHIP",
                                     "OCA_ID",
                                     "SID",
                                     "FBI_ID",
                                     "STATE_ID",
                                     "DRIVERLICENSENO",
                                     "INS",
                                     "INSNUMBER",
                                     "HOUSENO",
                                     "STREET",
                                     "CITY",
                                     "STATE",
                                     "ZIP",
                                     "PHYSICALADDRESS",
                                     "PHONENO",
                                     "OCCUPATION",
                                     "EMPLOYER",
                                     "BOOKDATE",
                                     "BOOKTIME",
                                     "BOOKTIMESTAMP",
                                     "BOOKBY",
                                     "BOOKEDBYNO",
                                     "SEARCHBY",
                                     "SEARCHEDBYNO",
                                     "FACICODE",
                                     "FACILITY",
                                     "PublicRecord",
                                     "ARCHIVED",
                                     "ACCOUNT",
                                     "CELLKEY",
                                     "CELLNO",
                                     "CELLLOCATION",
                                     "PHASE",
                                     "TOWER",
                                     "FLOOR",
                                     "POD",
                                     "BED",
                                     "CHECKEDIN",
                                     "ESCAPERISK",
                                     "SUICIDEW",
                                     "TRUSTY",
                                     "TRUSTYSTATUS",
                                     "HOLD",
                                     "WARRANT",
                                     "WEEKENER",
                                     "WORKRELEASE",
                                     "WORKRELTYPE",
                                     "FEDERAL",
                                     "OTHERCOUNTY",
                                     "JURISDICTIONCODE",
                                     "JURISDICTION",
                                     "JUVENILE",
                                     "ADULT",
                                     "VIOLENT",
                                     "CASESPEND",
                                     "ALLOWVISIT",
                                     "ALLOWPHONE",
                                     "CLASSCODE",
                                     "CLASSCODEDESC",
                                     "INMATESTATUS",
                                     "INMATESTATUSDESC",
                                     "GENERALPOPULATION",
                                     "CLOSEOBSERVATION",
                                     "HIGHOBSERVATION",
                                     "LOWOBSERVATION",
                                     "TOTALSENTDAYS",
                                     "DAYSSERVED",
                                     "InmateTimeServed",
                                     "InmateReleaseTime",
                                     "BONDOUT",
                                     "BONDOUTAMOUNT",
                                     "GLBBONDAMOUNT",
                                     "GLBBONDJDGAMOUNT",
                                     "GLBBONDLEOAMOUNT",
                                     "NAMERELEAS",
                                     "RELDATE",
                                     "RELTIME",
                                     "RELSTATUS",
                                     "RELOFFNAME",
                                     "RELOFFNO",
                                     "RELROR",
                                     "LASTUPDDATE",
                                     "LASTUPDUSERNAME",
                                     "LASTUPDFULLNAME"};
    db::BatchInsert currentWriter(jail, QStringLiteral("TARVEX"), bookingColumns);
    db::BatchInsert historyWriter(jail, QStringLiteral("TVXHISTO"), bookingColumns);
    db::BatchInsert caseWriter(jail, QStringLiteral("TVXCASE"),
                               {"BOOKNO",     "CASENO",          "CASEINT",       "KORVID",
                                "CASEID",     "ADDBY",           "ADDBYNO",       "TransmitStatusKey",
                                "ACTIVE",     "CANCEL",          "BONDSATISFIED", "ARRESTNO",
                                "ARROFFNAME", "ARROFFNO",        "AGENCY",        "AGENCYNAME",
                                "ARR_DATE",   "ARR_TIME",        "OBTS",          "COURTCASENUM",
                                "BONDAMOUNT", "BONDJUDGEAMOUNT", "BONDLEOAMOUNT", "BONDNONE",
                                "BONDLEO",    "BONDJUD",         "BONJUDNAME",    "BONDLEOAUTH",
                                "UNIQUEKEY",  "STATUS",          "STATUSDESC"});
    db::BatchInsert chargeWriter(
        jail, QStringLiteral("TVXCHARGE"),
        {"BOOKNO",       "CASENO",    "CHARGENO", "CHARGEINT", "KORVID",     "GOC",      "ACL",
         "DV",           "HC",        "FSN",      "COUNTS",    "FSDESC",     "UCR",      "BONDCHARGEAMOUNT",
         "PublicRecord", "UNIQUEKEY", "ACD",      "CHRGDISPO", "STATUSDESC", "FCICCODEV"});
    // Dispositions of current bookings' cases draw from their own generator, as the screenings do.
    db::BatchInsert dispoWriter(jail, QStringLiteral("TVXDISPO"),
                                {"BOOKNO", "CASENO", "KORVID", "DISPODESC", "DISPOCODE", "DISPOCODEDESC",
                                 "ENTRYDATE", "ENTRYTIME", "ENTRYBYOFF", "OFFICERNO", "NEXTDISPODAY",
                                 "NEXTDISPOTIME", "UNIQUEKEY"});
    Rng dispositions(options.seed ^ 0xD15B05ull);
    // Who set each bond and the workers' statuses: a generator of their own as well.
    Rng bonds(options.seed ^ 0xB0E7D5ull);
    static const char *const kDispositions[] = {"ARRAIGNMENT", "PRETRIAL CONFERENCE", "CONTINUANCE GRANTED",
                                                "MOTION HEARING", "PLEA HEARING"};
    // A screening that was done has every question answered (those a new screening leaves empty
    // too), the vital signs taken and one placement recommended.
    static const char *const kScreeningAnswers[] = {"ABDOMINALPAIN",
                                                    "APPEARSTOBEWITHDRAWING",
                                                    "ASSAULTRISK",
                                                    "BLEEDING",
                                                    "CHESTPAIN",
                                                    "FEVER",
                                                    "HOPELESSNESS",
                                                    "ILLNESS",
                                                    "MINORINJURIES",
                                                    "MOBILITY_RESTRICTED",
                                                    "PAIN",
                                                    "PAINFUL_DENTAL_CONDITION",
                                                    "PRODUCTIVECOUGH",
                                                    "SHORTNESSOFBREATH",
                                                    "SUICIDERISK",
                                                    "TIREDNESS_FATIGUE",
                                                    "WEIGHTLOSS_DIETING"};
    static const char *const kFemaleAnswers[] = {"DISCHARGE", "FEMALE_ABDOMINALPAIN"};
    static const char *const kPlacements[] = {"PLACEMENT_GENERALPOP",  "PLACEMENT_NEXTSICKCALL",
                                              "PLACEMENT_OBSERVATION", "PLACEMENT_INFIRMARY",
                                              "PLACEMENT_ISOLATION",   "PLACEMENT_EMERGENCYROOM"};
    // The fixed columns come first and the three groups are appended in the order of the loops.
    // The row of a screening appends its answers in the same order, so both sides have to be
    // changed together.
    QStringList screeningColumns{"BOOKNO",      "MEDICALNO",     "MEDICALINT",      "KORVID",
                                 "RPTDATE",     "RPTTIME",       "MEDICALPROBL",    "SPECIALMEDICATION",
                                 "GLASSES",     "DENTURES",      "UNIQUEKEY",       "CONSCIOUS",
                                 "NORMALBEHAV", "MEDICALHISTBY", "MEDICALHISTBYNO", "RESPIRATION",
                                 "PULSE",       "TEMPERATURE",   "BLOODPRESSURE"};
    for (const char *column : kScreeningAnswers)
        screeningColumns << QLatin1String(column);
    for (const char *column : kFemaleAnswers)
        screeningColumns << QLatin1String(column);
    for (const char *column : kPlacements)
        screeningColumns << QLatin1String(column);
    db::BatchInsert screeningWriter(jail, QStringLiteral("TVXMEDI"), screeningColumns);
    // Screenings draw from their own generator: the rows above stay what a seed gave before. The
    // newest booking is always still waiting for its screening.
    Rng screening(options.seed ^ 0x5EC0DEDull);
    // The answers, from one more: the screenings stay on the bookings a seed gave them to.
    Rng answers(options.seed ^ 0xA25E5ull);
    // The latest moment of booking among the current ones; with equal moments the first planned
    // keeps the place, as only a later one replaces it. It stays at -1 when there is no current
    // booking.
    int newest = -1;
    for (int i = 0; i < bookings.size(); ++i)
        if (!bookings[i].released.isValid() && (newest < 0 || bookings[i].booked > bookings[newest].booked))
            newest = i;
    // Every booking is held for a jurisdiction: the site's own agency, the marshals for federal
    // inmates, another county's for the rest. Each has the billing period the jurisdiction window
    // shows, from booking to release. Their keys come from a generator of their own, so that the
    // rows above stay what a seed gave.
    db::BatchInsert periodWriter(jail, QStringLiteral("JurisdictionHistory"),
                                 {"BookNo", "MNINo", "StartDate", "StartTime", "EndDate", "EndTime",
                                  "JurisdictionCode", "Jurisdiction", "UniqueKey"});
    Rng periods(options.seed ^ 0x1D15C0ull);
    // Current bookings whose cases carry what the record view recomputes on closing: a weekender's
    // part-time case, and the end of a sentence the booking's release time comes from.
    QList<QPair<QString, QDateTime>> partTime, sentenceEnds;
    QList<CheckOut> checkOuts;
    db::BatchInsert checkInWriter(jail, QStringLiteral("CheckInOut"),
                                  {"BookNo", "CheckInOutId", "CheckInTime", "CheckInReasonCode",
                                   "CheckInOfficerName", "CheckInOfficerNumber", "CheckOutTime",
                                   "CheckOutReasonCode", "CheckOutOfficerName", "CheckOutOfficerNumber",
                                   "UniqueKey"});

    // Everything from here to the commit is one unit, including what the cell, check-out and
    // arrest code writes through the same connection, so a failure in one of them also takes back
    // the bookings.
    jail.startTransaction();
    try {
        if (addAgency)
            jail.execute(
                QStringLiteral(
                    "INSERT INTO Cfg..CFGAGNCY (ORG_ABBREV, ORG, ORG_STATEA, IS_PRIMARY, ORG_COUNTY, "
                    "ORG_STATE, ORG_CITY, ORG_PHONE, ORI, UNIQUEKEY) VALUES (:ABBREV, :ORG, 'OH', 1, "
                    "'WESTBROOK', 'OHIO', 'WESTBROOK', '(330)555-0100', 'OH0990000', :KEY)"),
                {{QStringLiteral("ABBREV"), agency},
                 {QStringLiteral("ORG"), QStringLiteral("WESTBROOK COUNTY SHERIFF'S OFFICE")},
                 {QStringLiteral("KEY"), r.key()}});
        // Begins at 1 because place 0 is the site's own agency. Agencies that the site has already
        // are left alone. The keys come from the generator of the dispositions, so the number of
        // agencies missing on a site does not shift the main generator.
        for (int i = 1; i < arrestAgencies.size(); ++i)
            if (!siteAgencies.contains(arrestAgencies[i].first.toUpper()))
                jail.execute(
                    QStringLiteral("INSERT INTO Cfg..CFGAGNCY (ORG_ABBREV, ORG, IS_PRIMARY, UNIQUEKEY) "
                                   "VALUES (:ABBREV, :ORG, 0, :KEY)"),
                    {{QStringLiteral("ABBREV"), arrestAgencies[i].first},
                     {QStringLiteral("ORG"), arrestAgencies[i].second},
                     {QStringLiteral("KEY"), dispositions.key()}});
        // The jurisdictions are agencies the jurisdiction window picks from.
        QList<QPair<QString, QString>> jurisdictionAgencies = kJurisdictions;
        jurisdictionAgencies << kFederalJurisdiction;
        for (const auto &[code, name] : jurisdictionAgencies)
            if (!siteAgencies.contains(code.toUpper()))
                jail.execute(
                    QStringLiteral("INSERT INTO Cfg..CFGAGNCY (ORG_ABBREV, ORG, IS_PRIMARY, UNIQUEKEY) "
                                   "VALUES (:ABBREV, :ORG, 0, :KEY)"),
                    {{QStringLiteral("ABBREV"), code},
                     {QStringLiteral("ORG"), name},
                     {QStringLiteral("KEY"), periods.key()}});
        // The statute catalogue the charge window picks from, when the site has none yet.
        if (jail.scalar(QStringLiteral("SELECT COUNT(*) FROM Cfg..FSS_AFIS")).toInt() == 0)
            for (int i = 0; i < kCharges.size(); ++i) {
                const ChargeDef &d = kCharges[i];
                jail.execute(
                    QStringLiteral("INSERT INTO Cfg..FSS_AFIS (ChargeNum, FSN, ACL, ACD, FCICCODEV, FSDESC, "
                                   "INACTIVE, UNIQUEKEY) VALUES (:NUM, :FSN, :ACL, :ACD, :CODE, :DESC, 0, "
                                   ":KEY)"),
                    {{QStringLiteral("NUM"), i + 1},
                     {QStringLiteral("FSN"), QLatin1String(d.statute)},
                     {QStringLiteral("ACL"), d.felony ? QStringLiteral("F") : QStringLiteral("M")},
                     {QStringLiteral("ACD"), QString::fromLatin1(d.degree).right(1)},
                     {QStringLiteral("CODE"), QLatin1String(d.ucr)},
                     {QStringLiteral("DESC"), QLatin1String(d.desc)},
                     {QStringLiteral("KEY"), dispositions.key()}});
            }
        for (const auto &[name, perNo] : kOfficers) {
            if (siteEmployees.contains(perNo)) continue;
            // The names have exactly three parts, so the first is the rank and the others first
            // and last name: SGT, DANA, MERCER. A name with more parts would lose the rest in
            // these columns, while NAME keeps the whole.
            const QStringList parts = name.split(QLatin1Char(' '));
            jail.execute(
                QStringLiteral("INSERT INTO EmpMast..EmpMast (PERNO, RANK, FNAME, LNAME, NAME, CALLNO, "
                               "UNIQUEKEY) VALUES (:PERNO, :RANK, :FNAME, :LNAME, :NAME, :CALLNO, :KEY)"),
                {{QStringLiteral("PERNO"), perNo},
                 {QStringLiteral("RANK"), parts.value(0)},
                 {QStringLiteral("FNAME"), parts.value(1)},
                 {QStringLiteral("LNAME"), parts.value(2)},
                 {QStringLiteral("NAME"), name},
                 {QStringLiteral("CALLNO"), perNo},
                 {QStringLiteral("KEY"), dispositions.key()}});
        }

        if (addFacility)
            jail.execute(
                QStringLiteral("INSERT INTO CFGFACI (FACILITYID, FACILITYDESC, CITY, STATE, CAPACITY, "
                               "UNIQUEKEY) VALUES (:F, :DESC, :CITY, :STATE, :CAP, :KEY)"),
                {{QStringLiteral("F"), faciCode},
                 {QStringLiteral("DESC"), faciDesc},
                 {QStringLiteral("CITY"), county},
                 {QStringLiteral("STATE"), state},
                 {QStringLiteral("CAP"), options.currentBookings + options.currentBookings / 2 + 8},
                 {QStringLiteral("KEY"), r.key()}});

        // Beds for every current booking of each sex and half as many more, in dorms of that sex
        // of 24 cells of four beds.
        const QStringList sexes{QStringLiteral("M"), QStringLiteral("F")};
        QHash<QString, int> currentOfSex;
        for (const Booking &b : bookings)
            if (!b.released.isValid()) ++currentOfSex[persons[b.person].sex];
        QHash<QString, int> freeBeds = loadCells();
        QList<QPair<QString, int>> newCellsOf; // sex, cells to add
        for (const QString &sex : sexes) {
            // Half as many again and four more: 41 inmates need 41 + 20 + 4 = 65 beds. With 10
            // free, 55 are missing, and adding 3 before dividing by 4 rounds up to 14 cells.
            const int needed = currentOfSex.value(sex) + currentOfSex.value(sex) / 2 + 4;
            if (freeBeds.value(sex) < needed)
                newCellsOf.append({sex, (needed - freeBeds.value(sex) + 3) / 4});
        }
        if (!newCellsOf.isEmpty()) {
            // New dorms take the first codes the facility does not use yet (A..Z, then AA ...).
            QSet<QString> usedDorms(dormSexes.keyBegin(), dormSexes.keyEnd());
            // Cells may name a dorm that the dorm table does not list, so their codes are taken as
            // used as well.
            for (const Cell &c : cells)
                usedDorms.insert(c.dorm.toUpper());
            int nextCode = 0;
            auto newDormCode = [&] {
                for (;; ++nextCode) {
                    // Counts on like spreadsheet columns: 25 is Z, 26 is AA, 27 AB and 52 BA. The
                    // counter stays where it was left, so the next dorm looks on from there; the
                    // code just taken is in the set and is passed over.
                    const QString code = nextCode < 26 ? QString(QChar('A' + nextCode))
                                                       : QStringLiteral("%1%2")
                                                             .arg(QChar('A' + nextCode / 26 - 1))
                                                             .arg(QChar('A' + nextCode % 26));
                    if (!usedDorms.contains(code)) {
                        usedDorms.insert(code);
                        return code;
                    }
                }
            };
            // Numbers of the added cells only. They are needed after the cell rows are written, to
            // find the keys the database gave them.
            QStringList newNos;
            int dormsAdded = 0;
            for (const auto &[sex, newCells] : newCellsOf) {
                QString letter;
                for (int i = 0; i < newCells; ++i) {
                    const int inDorm = i % 24;
                    // A new dorm begins at each 24th cell of a sex, so an added dorm does not mix
                    // the sexes. It is put into the dorm map here, before the cells are loaded
                    // again.
                    if (inDorm == 0) {
                        letter = newDormCode();
                        dormSexes.insert(letter, sex);
                        if (haveDormTable)
                            jail.execute(
                                QStringLiteral(
                                    "INSERT INTO CFGDORMS (FACILITYID, DORMCODE, DORMDESC, UNIQUEKEY) "
                                    "VALUES (:F, :D, :DESC, :KEY)"),
                                {{QStringLiteral("F"), faciCode},
                                 {QStringLiteral("D"), letter},
                                 {QStringLiteral("DESC"),
                                  QStringLiteral("%1 Block - General Population (%2)")
                                      .arg(letter, sex == QLatin1String("F") ? QStringLiteral("Female")
                                                                             : QStringLiteral("Male"))},
                                 {QStringLiteral("KEY"), r.key()}});
                        ++dormsAdded;
                    }
                    // Letter, floor and a number of two digits from 1 to 12. In dorm A the cell
                    // with inDorm 13 is A202: the floor is 1 + 13 / 12 = 2 and the number 13 % 12
                    // + 1 = 2.
                    const QString cellNo = QStringLiteral("%1%2%3")
                                               .arg(letter)
                                               .arg(1 + inDorm / 12)
                                               .arg(inDorm % 12 + 1, 2, 10, QLatin1Char('0'));
                    newNos.append(cellNo);
                    cellWriter.add({faciCode, faciDesc, letter, QStringLiteral("1"),
                                    dormsAdded % 2 ? "NORTH" : "SOUTH", QString::number(1 + inDorm / 12),
                                    letter + QString::number(1 + inDorm / 12), cellNo, QStringLiteral("Cell"),
                                    4, 0, 0, 1, r.key()});
                }
                counts.cells += newCells;
                counts.beds += newCells * 4;
            }
            // The cells have to be in the table before their keys can be read back, and the beds
            // need those keys. Hence the two writers are finished one after the other and the
            // cells loaded again at the end.
            cellWriter.finish();
            const auto keys =
                jail.rows(QStringLiteral("SELECT CellKey, CellNo FROM CfgCell WHERE FacilityID = :F"),
                          {{QStringLiteral("F"), faciCode}});
            QHash<QString, qint64> keyOf;
            for (const QVariantList &k : keys)
                keyOf.insert(k.value(1).toString().trimmed(), k.value(0).toLongLong());
            for (const QString &no : newNos)
                for (int b = 1; b <= 4; ++b)
                    bedWriter.add({keyOf.value(no), no, QString(QChar('A' + b - 1)), 1, r.key()});
            bedWriter.finish();
            freeBeds = loadCells();
        }
        for (int i = 0; i < cells.size(); ++i)
            cellsOfSex[cells[i].sex].append(i);

        // Current bookings fill their sex's free beds cell by cell, so that cells look shared.
        {
            // Where the filling of each sex stands. The two numbers are bound by reference below,
            // so moving them on is remembered for the next booking of the same sex.
            QHash<QString, QPair<int, int>> next; // by sex: the cell (in that sex's list) and bed
            for (Booking &bk : bookings) {
                if (bk.released.isValid()) continue;
                const QString &sex = persons[bk.person].sex;
                const QList<int> &mine = cellsOfSex[sex];
                auto &[c, b] = next[sex];
                // Goes on past cells whose beds are used up or that had none free from the start,
                // beginning with the first bed of the next cell.
                while (c < mine.size() && b >= cells[mine[c]].beds.size()) {
                    ++c;
                    b = 0;
                }
                if (c >= mine.size()) continue;
                bk.cell = mine[c];
                // The bed is taken and the cursor moved on. In eight of a hundred cases the cursor
                // is then set to the end of the cell, so the next inmate starts a new one and the
                // remaining beds stay empty.
                bk.bed = b++;
                ++cells[bk.cell].occupants;
                // Leave some beds and cells empty.
                if (r.chance(0.08)) b = int(cells[bk.cell].beds.size());
            }
        }

        // ---- rows ------------------------------------------------------------------------------
        for (const Person &p : persons) {
            // The person's number goes into two columns. A person in jail is flagged as such, and
            // the history flag is given only to those who were in jail and are not now. The city
            // of birth comes from the separate generator, so it does not shift the draws of the
            // booking rows.
            personWriter.add({p.korvid,
                              p.korvid,
                              p.lname,
                              p.fname,
                              p.mname,
                              p.title.isEmpty() ? nullText() : p.title,
                              QDateTime(p.dob, QTime(0, 0)),
                              p.race,
                              p.sex,
                              p.hispanic,
                              p.height,
                              p.weight,
                              p.hair,
                              p.eyes,
                              p.ssn,
                              p.idNo,
                              state,
                              nullText(),
                              p.sid,
                              p.fbi,
                              county,
                              QStringLiteral("USA"),
                              0,
                              p.inJail,
                              p.history && !p.inJail,
                              p.key,
                              index.pick(kCities), // born in the county
                              state});
            // Taken down at the first booking; a person never booked was entered some time ago.
            const QDateTime since(p.firstBooked.isValid() ? p.firstBooked
                                                          : today.addDays(-index.range(30, 3 * 365)),
                                  QTime(0, 0));
            addressWriter.add(
                {p.korvid, p.houseNo, p.street, p.city, state, p.zip, since, true, index.key()});
            phoneWriter.add({p.korvid, 104000, p.phone, true, since, index.key()});
            workWriter.add({p.korvid, p.occupation, p.employer.isEmpty() ? nullText() : QVariant(p.employer),
                            since, index.key()});
        }
        counts.persons = int(persons.size());

        // Runs over all bookings without starting again at a new year, so 24-000123 is the 123rd
        // booking of the whole site and not of 2024.
        int ocaSeq = 0;
        for (int i : order) {
            Booking &b = bookings[i];
            const Person &p = persons[b.person];
            const bool current = !b.released.isValid();
            const QDate bookDay = b.booked.date();
            const int age = ageOn(p.dob, bookDay);
            // A juvenile now and then among the newest current bookings.
            const bool juvenile = current && age < 18;
            const auto &officer = kOfficers[b.officer];
            // Fixed distances from the booking officer's place, taken round the list of eight,
            // give other officers for the search here and for check-out, screening and release
            // further down without a draw.
            const auto &searcher = kOfficers[(b.officer + 3) % kOfficers.size()];
            const QString oca = QStringLiteral("%1-%2")
                                    .arg(bookDay.year() % 100, 2, 10, QLatin1Char('0'))
                                    .arg(++ocaSeq, 6, 10, QLatin1Char('0'));

            // Cases and charges first: the booking carries their bond totals.
            const double cu = r.unit();
            // Seven in ten bookings have one case, 22 percent two and 8 percent three. The charges
            // of a case are spread alike: 60 percent have one, 28 two and 12 three.
            const int caseCount = cu < 0.70 ? 1 : cu < 0.92 ? 2 : 3;
            double judgeTotal = 0, leoTotal = 0;
            bool anyFelony = false, noBond = false;
            const QDateTime arrested = back(b.booked, r.range(20, 240));
            for (int c = 1; c <= caseCount; ++c) {
                const QString caseNo = QStringLiteral("CASE%1").arg(c, 4, 10, QLatin1Char('0'));
                const double hu = r.unit();
                const int chargeCount = hu < 0.60 ? 1 : hu < 0.88 ? 2 : 3;
                double caseJudge = 0, caseLeo = 0;
                bool caseNoBond = false, caseFelony = false;
                for (int h = 1; h <= chargeCount; ++h) {
                    const ChargeDef &d = r.pickOf(kCharges);
                    double bond = -1;
                    // Rounds to the nearest 50 by whole-number division: 1337 + 25 = 1362, divided
                    // by 50 is 27, times 50 is 1350. A charge held without bond keeps the -1 and
                    // costs no draw.
                    if (d.minBond >= 0) bond = double((r.range(d.minBond, d.maxBond) + 25) / 50 * 50);
                    if (bond < 0)
                        caseNoBond = true;
                    else if (d.felony)
                        caseJudge += bond;
                    else
                        caseLeo += bond;
                    caseFelony = caseFelony || d.felony;
                    const bool dv = QByteArray(d.desc).contains("DOMESTIC");
                    chargeWriter.add(
                        {b.bookNo, caseNo, QStringLiteral("CHRG%1").arg(h, 4, 10, QLatin1Char('0')), h,
                         p.korvid,
                         d.goc && gocCodes.contains(QLatin1String(d.goc)) ? QVariant(d.goc) : nullText(),
                         d.felony ? "F" : "M", dv, 0, QString::fromLatin1(d.statute),
                         r.chance(0.9) ? 1 : r.range(2, 4), QString::fromLatin1(d.desc),
                         QString::fromLatin1(d.ucr),
                         // held without bond: the case says so, the charge has no amount
                         bond < 0 ? QVariant() : QVariant(bond), 1, r.key(),
                         QString::fromLatin1(d.degree).right(1), orNull(pending.first),
                         orNull(pending.second), QString::fromLatin1(d.ucr)});
                    ++counts.charges;
                }
                // One bond per case, as the case editor keeps it, for the charges' whole amount:
                // none when a charge is held without bond, the judge's when a felony is among them,
                // else an officer's, with the officer who set it.
                const double chargesBond = caseJudge + caseLeo;
                // Moves the whole amount to one side. A theft of 500 and a burglary of 20000 in
                // one case give the judge 20500 and the officer 0; with a charge held without bond
                // both become 0.
                caseJudge = !caseNoBond && caseFelony ? chargesBond : 0;
                caseLeo = !caseNoBond && !caseFelony ? chargesBond : 0;
                const auto &agencyRow = r.pickOf(arrestAgencies);
                const auto &arrester = r.pickOf(kOfficers);
                const QString key = r.key();
                const bool active = current ? r.chance(0.92) : false;
                caseWriter.add({b.bookNo,
                                caseNo,
                                c,
                                p.korvid,
                                key,
                                officer.first,
                                officer.second,
                                1,
                                active,
                                0,
                                !current && r.chance(0.4),
                                QStringLiteral("A%1").arg(r.digits(8)),
                                arrester.first,
                                arrester.second,
                                agencyRow.first,
                                agencyRow.second,
                                dateOnly(arrested),
                                timeOnly(arrested),
                                r.digits(10),
                                QStringLiteral("%1-%2-%3")
                                    .arg(arrested.date().year())
                                    .arg(caseFelony ? "CF" : "CRB")
                                    .arg(r.digits(6)),
                                caseJudge + caseLeo,
                                caseJudge,
                                caseLeo,
                                caseNoBond,
                                caseLeo > 0,
                                caseJudge > 0,
                                caseJudge > 0 ? QVariant(judges.isEmpty() ? QStringLiteral("JUDGE H. ALDEN")
                                                                          : bonds.pick(judges))
                                              : nullText(),
                                caseLeo > 0 ? QVariant(bonds.pickOf(kOfficers).first) : nullText(),
                                key,
                                orNull(active ? openLevel.first : closedLevel.first),
                                orNull(active ? openLevel.second : closedLevel.second)});
                // The cases of current bookings have had a hearing or two, each with the next court date.
                const int hearings = current ? dispositions.range(c == 1 ? 1 : 0, 2) : 0;
                // The first case of a current booking has one or two hearings, further ones none
                // to two, and released bookings none. Each is entered one hour to five days after
                // the one before, starting from the arrest, and cut at the reference moment so
                // that no entry lies ahead of it.
                QDateTime entered = arrested;
                for (int h = 0; h < hearings; ++h) {
                    entered = entered.addSecs(dispositions.range(3600, 5 * 86400));
                    if (entered > now) entered = now;
                    const auto &by = dispositions.pickOf(kOfficers);
                    const QPair<QString, QString> code = dispoCodes.isEmpty() || dispositions.chance(0.5)
                                                             ? QPair<QString, QString>()
                                                             : dispositions.pickOf(dispoCodes);
                    // The next court date is counted from the entry, 7 to 45 days on, so it can
                    // lie before or after the reference moment. The hearing is at 9:00, 9:30,
                    // 13:00 or 13:30.
                    const QDate next = entered.date().addDays(dispositions.range(7, 45));
                    const QTime at(dispositions.chance(0.5) ? 9 : 13, dispositions.chance(0.5) ? 0 : 30);
                    dispoWriter.add({b.bookNo, caseNo, p.korvid,
                                     QLatin1String(kDispositions[dispositions.range(0, 4)]),
                                     orNull(code.first), orNull(code.second),
                                     db::formatDateTime(db::displayFormats().shortDateFormat, entered),
                                     db::formatDateTime(db::displayFormats().longTimeFormat, entered),
                                     by.first, by.second, QDateTime(next, QTime(0, 0)),
                                     QDateTime(kTimeBase, at), dispositions.key()});
                }
                ++counts.cases;
                // Added up for the booking row written below. A felony or a charge without bond in
                // any one case marks the whole booking, which can raise its custody level.
                judgeTotal += caseJudge;
                leoTotal += caseLeo;
                anyFelony = anyFelony || caseFelony;
                noBond = noBond || caseNoBond;
            }

            const bool weekender = b.kind == Kind::Weekender, federal = b.kind == Kind::Federal,
                       other = b.kind == Kind::OtherJurisdiction;
            // Drawn for each booking, although only those held for another jurisdiction use it, so
            // the kind of a booking makes no difference to this draw.
            const auto &otherJur = r.pickOf(kJurisdictions);
            const QPair<QString, QString> jur = other ? otherJur
                                                : federal
                                                    ? kFederalJurisdiction
                                                    : QPair<QString, QString>(agency, agencyName.left(60));
            // A weekender is always sentenced, a federal inmate is not, and of the others 35
            // percent are. The tests stand before the draw, so the first two kinds take none.
            const bool sentenced = weekender || (!federal && r.chance(0.35));
            const int sentDays = sentenced ? (weekender ? r.range(4, 30) : r.range(10, 365)) : 0;
            const QPair<QString, QString> &status = federal     ? federalStatus
                                                    : other     ? heldStatus
                                                    : sentenced ? sentencedStatus
                                                                : preTrialStatus;
            const QDateTime releaseDue = sentenced ? b.booked.addDays(sentDays) : QDateTime();
            // Days with their fraction, up to the reference moment for a current booking and up to
            // the release otherwise. The row caps the whole days served at the length of the
            // sentence: 12.6 days of a sentence of 10 count as 10.
            const double servedDays = double(b.booked.secsTo(current ? now : b.released)) / 86400.0;
            const double cl = r.unit();
            // A case held without bond gives level 2, and so does a felony when the draw is below
            // 0.4. Below 0.55 the rest get 1, from there on 0: a draw of 0.45 gives medium custody
            // with or without a felony.
            const int level = noBond || (anyFelony && cl < 0.4) ? 2
                              : cl < 0.55                       ? 1
                                                                : 0; // 0 min, 1 med, 2 max
            static const char *const classCodes[] = {"MIN", "MED", "MAX"};
            static const char *const classDescs[] = {"MINIMUM CUSTODY", "MEDIUM CUSTODY", "MAXIMUM CUSTODY"};
            // A housed current booking is written unhoused and then housed by the cell data module
            // (below); a released one keeps the cell it had.
            const QList<int> &sameSex = cellsOfSex[p.sex];
            const Cell *cell = b.cell >= 0         ? (b.bed >= 0 ? nullptr : &cells[b.cell])
                               : sameSex.isEmpty() ? nullptr
                                                   : &cells[sameSex[r.range(0, int(sameSex.size()) - 1)]];
            const Bed *bed = nullptr;
            const bool released = !current, out = current && b.checkedOut;
            const auto &relOfficer = kOfficers[(b.officer + 5) % kOfficers.size()];
            const QDateTime stamp = current ? b.booked : b.released;
            // The worker and work release flags are drawn in their places in the row; a worker status
            // and a work release type go only with their flags.
            bool trusty = false, workRelease = false;
            // The elements of a braced list are evaluated from left to right, so trusty and
            // workRelease have their values when the next element asks for them, and the draws
            // happen in the order of the columns. Reordering the values changes both the rows and
            // what a seed gives.
            const QVariantList row{
                b.bookNo,
                p.korvid,
                b.key,
                p.lname,
                p.fname,
                p.mname,
                p.title.isEmpty() ? nullText() : p.title,
                QDateTime(p.dob, QTime(0, 0)),
                age,
                p.sex,
                p.race,
                p.hispanic,
                p.height,
                p.weight,
                p.hair,
                p.eyes,
                p.ssn,
                county,
                QStringLiteral("USA"),
                oca,
                p.sid,
                p.fbi,
                p.sid,
                p.idNo,
                federal && r.chance(0.3),
                federal ? QStringLiteral("A%1").arg(r.digits(9)) : nullText(),
                p.houseNo,
                p.street,
                p.city,
                state,
                p.zip,
                QStringLiteral("%1 %2 %3 %4 %5").arg(p.houseNo, p.street, p.city, state, p.zip).left(45),
                p.phone,
                p.occupation,
                p.employer,
                dateOnly(b.booked),
                timeOnly(b.booked),
                b.booked,
                officer.first,
                officer.second,
                searcher.first,
                searcher.second,
                faciCode,
                faciDesc,
                1,
                b.archived,
                0,
                cell ? QVariant(cell->cellKey) : nullInt(),
                cell ? QVariant(cell->cellNo) : nullText(),
                cell ? QVariant(QStringLiteral("%1 / DORM %2 / %3").arg(faciDesc, cell->dorm, cell->cellNo))
                     : nullText(),
                cell ? QVariant(cell->phase) : nullText(),
                cell ? QVariant(cell->tower) : nullText(),
                cell ? QVariant(cell->floor) : nullText(),
                cell ? QVariant(cell->pod) : nullText(),
                bed ? QVariant(QString::number(bed->bedNo)) : nullText(),
                current,
                r.chance(0.02),
                current && r.chance(0.02),
                trusty = current && r.chance(0.04),
                trusty && !workerStatuses.isEmpty() ? QVariant(bonds.pickOf(workerStatuses).first)
                                                    : nullText(),
                r.chance(0.05),
                r.chance(0.04),
                weekender,
                workRelease = current && r.chance(0.03),
                workRelease ? orNull(workReleaseType) : nullText(),
                federal,
                other,
                jur.first,
                jur.second,
                juvenile,
                !juvenile,
                anyFelony && r.chance(0.3),
                current && !sentenced,
                r.chance(0.8),
                r.chance(0.9),
                QString::fromLatin1(classCodes[level]),
                QString::fromLatin1(classDescs[level]),
                status.first,
                status.second,
                level == 0,
                level == 1,
                level == 2,
                level == 0,
                sentDays,
                sentenced ? qMin(sentDays, int(servedDays)) : 0,
                servedDays,
                sentenced ? QVariant(releaseDue) : nullDate(),
                released && !noBond && r.chance(0.4),
                judgeTotal + leoTotal,
                judgeTotal + leoTotal,
                judgeTotal,
                leoTotal,
                released,
                released ? dateOnly(b.released) : nullDate(),
                released ? timeOnly(b.released) : nullDate(),
                released ? QVariant(r.pick(kReleaseStatus)) : nullText(),
                released ? QVariant(relOfficer.first) : nullText(),
                released ? QVariant(relOfficer.second) : nullText(),
                released && r.chance(0.15),
                stamp,
                QStringLiteral("DEMO"),
                officer.first};
            periodWriter.add({b.bookNo, p.korvid, dateOnly(b.booked), timeOnly(b.booked),
                              released ? dateOnly(b.released) : nullDate(),
                              released ? timeOnly(b.released) : nullDate(), jur.first, jur.second,
                              periods.key()});
            if (current) {
                // Noted now, carried out by updates after the case rows have been finished. All
                // weekenders are sentenced, so a weekender appears in both lists.
                if (weekender) partTime.append({b.bookNo, b.booked});
                if (sentenced) sentenceEnds.append({b.bookNo, releaseDue});
                currentWriter.add(row);
                ++counts.current;
                counts.checkedOut += out ? 1 : 0;
                counts.weekenders += weekender ? 1 : 0;
                counts.federal += federal ? 1 : 0;
                counts.otherJurisdiction += other ? 1 : 0;
                // The presence period opened at booking; a checked-out inmate's is closed.
                const qint64 inMinutes = b.booked.secsTo(now) / 60;
                // The check-out lies between the booking and the reference moment, at most five
                // days back. For a booking 180 minutes old the draw runs from 1 to 179 minutes
                // back; one of at most two minutes is checked out at the reference moment itself.
                const QDateTime outAt =
                    out ? back(now, inMinutes > 2 ? r.range(1, int(qMin<qint64>(inMinutes - 1, 5 * day))) : 0)
                        : QDateTime();
                const auto &outOfficer = kOfficers[(b.officer + 1) % kOfficers.size()];
                // A checked-out inmate leaves through the program's own check-out, once housed.
                checkInWriter.add({b.bookNo, r.key(), b.booked, -1, officer.first, officer.second, nullDate(),
                                   nullInt(), nullText(), nullText(), r.key()});
                if (out) checkOuts.append({b.bookNo, outAt, weekender, outOfficer.first, outOfficer.second});
                // The intake medical screening, within two hours of booking: the newest bookings
                // and a few overlooked ones are still due, so the list's red marks an exception.
                const QDateTime screened = b.booked.addSecs(60LL * screening.range(15, 120));
                // Three conditions in this order: not the newest booking, the drawn time already
                // reached, and not one of the four in a hundred left out. The last draw happens
                // only if the first two hold.
                if (i != newest && screened <= now && !screening.chance(0.04)) {
                    const auto &screener = kOfficers[(b.officer + 2) % kOfficers.size()];
                    QVariantList screeningRow{
                        b.bookNo,
                        QStringLiteral("MED0001"),
                        1,
                        p.korvid,
                        dateOnly(screened),
                        timeOnly(screened),
                        screening.chance(0.15),
                        screening.chance(0.2),
                        screening.chance(0.25),
                        screening.chance(0.05),
                        screening.key(),
                        true,
                        true,
                        screener.first,
                        screener.second,
                        QString::number(answers.range(12, 20)),
                        QString::number(answers.range(58, 104)),
                        QStringLiteral("%1.%2").arg(answers.range(97, 99)).arg(answers.range(0, 9)),
                        QStringLiteral("%1/%2").arg(answers.range(108, 152)).arg(answers.range(66, 96))};
                    // Most answers are no; now and then one is yes.
                    for (int a = 0; a < int(std::size(kScreeningAnswers)); ++a)
                        screeningRow << answers.chance(0.04);
                    for (int a = 0; a < int(std::size(kFemaleAnswers)); ++a)
                        screeningRow << (p.sex == QLatin1String("F") && answers.chance(0.05));
                    // Exactly one of the six placements is true: 85 percent the first, 8 the
                    // second, 5 the third and 2 the fourth. The last two are not drawn but still
                    // need their false values, as their columns are in the list.
                    const double placed = answers.unit();
                    const int placement = placed < 0.85 ? 0 : placed < 0.93 ? 1 : placed < 0.98 ? 2 : 3;
                    for (int a = 0; a < int(std::size(kPlacements)); ++a)
                        screeningRow << (a == placement);
                    screeningWriter.add(screeningRow);
                    ++counts.screenings;
                }
            } else {
                historyWriter.add(row);
                ++counts.released;
                counts.archived += b.archived ? 1 : 0;
            }
        }
        // All writers are finished before the statements below, which change or read the rows: the
        // updates of the cases and the housing would miss rows that are not in the tables yet.
        personWriter.finish();
        addressWriter.finish();
        phoneWriter.finish();
        workWriter.finish();
        currentWriter.finish();
        historyWriter.finish();
        caseWriter.finish();
        chargeWriter.finish();
        dispoWriter.finish();
        checkInWriter.finish();
        screeningWriter.finish();
        periodWriter.finish();
        // Only the first case of a weekender is marked as served part time, starting at the
        // booking. The end of a sentence, in the next loop, goes to all cases of the booking.
        for (const auto &[bookNo, start] : partTime)
            jail.execute(QStringLiteral("UPDATE TVXCASE SET CasePartTimeFlag = 1, CaseCompleteFlag = 0, "
                                        "CaseStartTime = :START WHERE BOOKNO = :BOOKNO AND CASEINT = 1"),
                         {{QStringLiteral("START"), start}, {QStringLiteral("BOOKNO"), bookNo}});
        for (const auto &[bookNo, end] : sentenceEnds)
            jail.execute(QStringLiteral("UPDATE TVXCASE SET CaseEndTime = :END WHERE BOOKNO = :BOOKNO"),
                         {{QStringLiteral("END"), end}, {QStringLiteral("BOOKNO"), bookNo}});

        // The current bookings housed as the program houses them: counters, beds and the booking
        // rows' housing columns by the cell data module's own writes.
        for (const Booking &b : bookings)
            if (b.bed >= 0)
                TdtmCell::AssignOnConnection(jail, b.bookNo, int(cells[b.cell].cellKey),
                                             int(cells[b.cell].beds[b.bed].bedNo), faciCode, faciDesc);

        // The order matters from here on: an inmate is checked out only after he has a bed, the
        // arrest reports look for bookings that are checked in, and the watch records need housed
        // inmates. The property and visitor writers use the numbers given in the plan.
        checkOutDemoInmates(jail, checkOuts, faciCode);
        writeDemoProperty(jail, bookings, persons, options.seed);
        writeDemoVisitors(jail, bookings, persons, now, options.seed);
        writeDemoArrestReports(jail);
        writeDemoWatchesAndLog(jail, now, agency, faciCode, faciDesc, options.seed);
        writeDemoReportTexts(jail);

        // The counters continue after the generated numbers.
        writeSequence(jail, tvn, lastThisYear, today.year(), r);
        // Writes the last number used, not the next one, as startIn adds one to a stored value.
        writeSequence(jail, mni, korvidNext - 1, today.year(), r);
        jail.commit();
    } catch (...) {
        // Takes everything back if the transaction is still open and passes the exception on, so
        // the caller learns of the failure and the site stays without bookings, ready for another
        // run.
        if (jail.inTransaction()) jail.rollback();
        throw;
    }
    // Fresh statistics, so that the planner picks the name and date indexes over the facility's.
    // PostgreSQL also vacuums the rows just written, as a site in use has them: otherwise its
    // background vacuum of a large site falls into the first minute of use.
    if (jail.backend() == db::Backend::PostgreSQL) {
        // The site's own role may not vacuum the server's shared catalogues, and says so for
        // each of them: nothing the site needs to hear.
        jail.execute(QStringLiteral("SET client_min_messages = error"));
        // PostgreSQL refuses VACUUM inside a transaction, so this has to follow the commit. The
        // messages below an error are silenced just for this statement and then set back.
        jail.execute(QStringLiteral("VACUUM (ANALYZE)"));
        jail.execute(QStringLiteral("RESET client_min_messages"));
    } else {
        jail.execute(QStringLiteral("ANALYZE"));
    }
    // Each arg() fills the lowest place mark that is left, so the values have to follow the
    // numbers and not the order of the text: the screenings are %14, printed in the middle and
    // passed last.
    say(log, QStringLiteral(
                 "Demo data: %1 persons; %2 current bookings (%3 checked out, %4 weekenders, %5 federal, "
                 "%6 other jurisdictions, %14 medical screenings); %7 released (%8 archived); %9 cases, %10 "
                 "charges; facility %11 (%12 cells added); %13 s")
                 .arg(counts.persons)
                 .arg(counts.current)
                 .arg(counts.checkedOut)
                 .arg(counts.weekenders)
                 .arg(counts.federal)
                 .arg(counts.otherJurisdiction)
                 .arg(counts.released)
                 .arg(counts.archived)
                 .arg(counts.cases)
                 .arg(counts.charges)
                 .arg(faciCode)
                 .arg(counts.cells)
                 .arg(double(clock.elapsed()) / 1000.0, 0, 'f', 1)
                 .arg(counts.screenings));
    return counts;
}

} // namespace demo
