/*
 * Builds the datasets the booking program works on and carries out the operations that span
 * several of them. The constructor creates each dataset with its statement, masks, calculated
 * fields and display handlers, and then DataModuleCreate fills in the main list's macros and
 * reports whether start-up may go on. At run time a move in the main list restarts a short timer,
 * whose end reopens the charges and earlier bookings of the row reached. New records get their
 * number while being stored, and lists opened under the provisional number are moved along.
 * Scratch queries, the colour cache and the current record numbers are shared between methods, so
 * the order of calls matters.
 */
#include "dtmTarvex.h"
#include "AssessmentRecord.h"
#include "BookingProcedures.h"
#include "DisciplinaryReportNumbers.h"
#include "MaskedPersonLists.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/UniqueKey.h"
#include "foundation/procedures/ServerFunctions.h"
#include "foundation/procedures/dtmJailGetNextNumber.h"
#include "foundation/signin/JailPermissionsReader.h"
#include "foundation/signin/SealedCases.h"
#include "foundation/signin/dtmAccess.h"
#include "platform/db/DataSource.h"
#include "platform/db/Formats.h"
#include "platform/db/Money.h"
#include "platform/ui/Application.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include <QCoreApplication>
#include <QTimer>
#include <cmath>

// Assigned by CreateTarvexModule only after the constructor has returned. Code that runs during
// construction therefore cannot reach the new module through this pointer.
TdtmTarvex *dtmTarvex = nullptr;

namespace {

// Held in a function static, so the hooks exist on first use and can be set before any module is
// created. They belong to the program, not to one module, and outlive it.
TTarvexStartupHooks &startupHooks() {
    static TTarvexStartupHooks h;
    return h;
}

// An empty function stands for the system clock. The setting is shared by all the code here, so
// replacing it moves the booking's days in jail, log entries and default entry dates together.
std::function<QDateTime()> &moduleClock() {
    static std::function<QDateTime()> c;
    return c;
}

QDateTime now() {
    return moduleClock() ? moduleClock()() : QDateTime::currentDateTime();
}

// The person's name as the single-booking datasets show it: trimmed parts, one blank between,
// a missing part counting as empty.
QString fullNameOf(const db::DataSet &d) {
    // A dataset that does not select one of the name columns still gets a name: the missing field
    // reads as an empty part instead of failing.
    auto part = [&d](const char *name) {
        const db::Field *f = d.findField(QLatin1String(name));
        return f ? f->asString().trimmed() : QString();
    };
    // The blanks are added whether or not a part is there. SMITH and ANNA without a middle name
    // give "SMITH ANNA " with a blank at the end, whereas the main list trims the whole text in
    // its statement. Trim before comparing the two.
    return part("LNAME") + QLatin1Char(' ') + part("FNAME") + QLatin1Char(' ') + part("MNAME");
}

// The same name in SQL, for the lists and lookups that read it from the server.
const char *const kFullNameSql =
    "COALESCE(TRIM(LNAME),'') || ' ' || COALESCE(TRIM(FNAME),'') || ' ' || COALESCE(TRIM(MNAME),'')";

// The juvenile flag of every booking, current or released, joined as V.
const char *const kBookingViewJuvenile = "(SELECT BOOKNO, JUVENILE FROM TARVEX (READUNCOMMITTED) UNION ALL "
                                         "SELECT BOOKNO, JUVENILE FROM TVXHISTO (READUNCOMMITTED)) V";

// The days-in-jail column of the main list, per table shown.
const char *const kCurrentConfinmentDays = "dbo.fnkvx_DaysConfined(BOOKDATE, NULL) as ConfinmentDays, ";

} // namespace

// fnkvx_MedScreeningDue's own test, written out: as a call per row it was the larger part of the
// list's time, and written out the server answers it for all rows at once. A current booking is its
// own TARVEX row (booking numbers are unique), so its test reads the row itself; a released one is
// due only where a current row carries its number, as the function has it.
QString InmateListScreeningDueColumn(bool released) {
    // Due means that the booking moment is not in the future, or is unknown, and that no TVXMEDI
    // row exists. A booking stamped for tomorrow gives 0 even without a screening. The text names
    // the table as Tarvex and ends in a comma, because it is spliced between columns of the main
    // list whose FROM table must be that one.
    if (!released)
        return QStringLiteral(
            "CASE WHEN (COALESCE(BOOKTIMESTAMP, BOOKDATE) IS NULL OR COALESCE(BOOKTIMESTAMP, BOOKDATE) <= GETDATE())"
            "\n    AND NOT EXISTS (SELECT 1 FROM TVXMEDI X (READUNCOMMITTED) WHERE X.BOOKNO = Tarvex.BOOKNO)"
            "\n  THEN 1 ELSE 0 END AS ScreeningDue,");
    // For the released list the same test runs on a row of TARVEX with the same booking number.
    // Without such a row the EXISTS fails and the column is 0, whatever screenings are stored.
    return QStringLiteral(
        "CASE WHEN EXISTS (SELECT 1 FROM TARVEX S (READUNCOMMITTED) WHERE S.BOOKNO = TvxHisto.BOOKNO AND"
        "\n    (COALESCE(S.BOOKTIMESTAMP, S.BOOKDATE) IS NULL OR COALESCE(S.BOOKTIMESTAMP, S.BOOKDATE) <= GETDATE())"
        "\n    AND NOT EXISTS (SELECT 1 FROM TVXMEDI X (READUNCOMMITTED) WHERE X.BOOKNO = S.BOOKNO))"
        "\n  THEN 1 ELSE 0 END AS ScreeningDue,");
}

namespace {

// The tables the expungement rewrites, in its order (two names stand twice).
const QStringList &expungementTables() {
    // TVXVICTIM and TVXINCPER are the names that stand twice, so whatever is done per entry has to
    // tolerate being done to them a second time.
    static const QStringList t{"TVXVISIT",  "TVXEVENT",  "TVXVSTLOG", "TVXVICTIM", "TVXTICKET", "TVXSURRES",
                               "TVXCASE",   "TVXCHARGE", "TVXASSES",  "TVXDISPO",  "TVXEVNPER", "TVXPMITEM",
                               "TVXMOVE",   "TVXIPROP",  "TVXPITEMS", "TVXMEDLAB", "TVXMEDI",   "TVXMEDVIS",
                               "TVXMEDSVC", "TVXMEDS",   "TVXMEDREC", "TVXMEDAPT", "TVXKPFROM", "TVXINCPER",
                               "TVXINCIDE", "TVXVICTIM", "TVXADJLOG", "TVXINCPER", "TARVEX",    "TVXHISTO"};
    return t;
}

// The main list: one row per booking of &TableName with the columns the list, its panels and its
// filters read (no pictures: the list only shows whether there is one).
const char *const kMainGridSql =
    "Select * from (SELECT " // the filters insert TOP n into this first line
    "\n  BOOKNO, BOOKNO AS sBookNo, BOOKNO AS caseBookNo, KORVID, UNIQUEKEY, LNAME, FNAME, MNAME, TITLE,"
    "\n  TRIM(COALESCE(TRIM(LNAME),'') || ' ' || COALESCE(TRIM(FNAME),'') || ' ' || "
    "COALESCE(TRIM(MNAME),'')) AS "
    "FullName,"
    "\n  DOB, AGE, SEX, Race, Ins, Doc, SSN, OCA_ID, SID, INSNUMBER, CLASSCODE, INMATESTATUS, HOLD, "
    "CHECKEDIN,"
    "\n  NAMERELEAS, SUICIDEW, ESCAPERISK, WORKRELEASE, WORKRELTYPE, TRUSTY, TRUSTYSTATUS, WARRANT, KPFROM,"
    "\n  CASESPEND, JUVENILE, ADULT, WEEKENER, FEDERAL, OTHERCOUNTY, JURISDICTIONCODE, JURISDICTION,"
    "\n  BOOKDATE, BOOKTIME, BOOKTIMESTAMP, FACICODE, FACILITY, CELLKEY, CELLNO, BED, ARCHIVED, PublicRecord,"
    "\n  RELDATE, RELTIME, InmateReleaseTime, InmateTimeServed, InmateTimeWorked,"
    "\n  &ScreeningDue"
    // The inner table is aliased: on the released tab TvxHisto.KORVID would name the inner row and
    // count every released booking for every row. Both sides lower-cased: the history's index on
    // the lower-cased number serves one probe per row, where PostgreSQL's case-insensitive
    // comparison lower-cases both texts at every step of its index search. COUNT(*): a matched
    // row's number is never empty, and SQLite then reads the index alone.
    "\n  (SELECT COUNT(*) FROM TVXHISTO H (READUNCOMMITTED) WHERE LOWER(H.KORVID) = "
    "LOWER(&TableName.KORVID)) AS "
    "TimesInJail,"
    "\n  &AdditionalFields"
    "\n  CASE WHEN INMPICTURE IS NULL THEN 0 ELSE 1 END AS imgflag,"
    "\n  CASE WHEN ADULT = 1 THEN '' WHEN (ADULT = 0 AND DOB IS NOT NULL) OR JUVENILE = 1 THEN 'JUV' ELSE '' "
    "END "
    "AS typeofinmate,"
    "\n  CASE WHEN CLOSEOBSERVATION = 1 THEN 'MEDIUM' WHEN HIGHOBSERVATION = 1 THEN 'MAXIMUM'"
    "\n       WHEN LOWOBSERVATION = 1 THEN 'MINIMUM' ELSE '' END AS custodylevel"
    "\n  FROM &TableName (READUNCOMMITTED)) TarvexMainGrid"
    "\nWhere"
    "\n  1 = 1"
    "\n  &UserFilter"
    "\nOrder by FullName, BookNo";

// Time-of-day text of a stored moment; empty when nothing is stored.
QString timeText(const db::Field &f) {
    // The text is tested before the conversion, so a blank value never reaches the date parsing. A
    // value that is present but unreadable ends as empty text at the next test.
    if (f.asString().trimmed().isEmpty()) return {};
    const QDateTime t = f.asDateTime();
    if (!t.isValid()) return {};
    return db::formatDateTime(db::displayFormats().longTimeFormat, t);
}

// Whether a stored moment means none: null, unreadable, or the zero date (1899-12-30 00:00) that
// old rows hold; else `t` is the moment. Compared by its parts: a grid asks this for every row.
bool noMoment(const db::Field &f, QDateTime &t) {
    // On a null field t is left untouched, and on the other empty cases it holds an unusable
    // moment, so callers may read it only after the answer false.
    if (f.isNull()) return true;
    t = f.asDateTime();
    // Both parts have to match. 1899-12-30 at 00:00 counts as nothing stored, but the same date at
    // 08:30 counts as a moment, since a bare time of day can be held that way.
    return !t.isValid() || (t.date() == QDate(1899, 12, 30) && t.time() == QTime(0, 0));
}

// A span in days as its Field holds it; an empty value counts as 0.
double spanOf(const db::Field &f) {
    return f.isNull() ? 0.0 : f.asFloat();
}

// Sets a display handler on a field each time the dataset opens (fields come with the statement).
void onText(db::DataSet *d, const char *field, std::function<QString(const db::Field &)> handler) {
    // The field is looked up anew at each opening because a handler set on an earlier field object
    // would be lost with it. A dataset without the column is passed over silently, which lets one
    // list of names serve datasets with different columns. Name and handler are captured by value,
    // as this call is long over when the event runs.
    db::chainEvent(d->afterOpen, [name = QString::fromLatin1(field), handler](db::DataSet &ds) {
        if (db::Field *f = ds.findField(name)) f->onGetText = handler;
    });
}

} // namespace

QString TarvexDurationText(double days) {
    // The span is split into days, hours and minutes, but only the days are shown: a split of 12
    // days and some hours reads "12d". The exact value stays in the field.
    int d = 0, h = 0, m = 0;
    SplitDuration(days, d, h, m);
    return QString::asprintf("%dd", d);
}

// Passing an empty function returns to the system clock. The change holds for the whole program,
// not just for one module.
void TdtmTarvex::SetClock(std::function<QDateTime()> c) {
    moduleClock() = std::move(c);
}

QString TdtmTarvex::BookingRowSql() {
    // Both the number and the key have to match, so a row is found only by a caller that knows its
    // exact identity. An unset or outdated key gives an empty dataset rather than another booking.
    return QStringLiteral("SELECT * FROM TARVEX WHERE BOOKNO = :BOOKNO AND UNIQUEKEY = :UNIQUEKEY");
}

QDateTime TdtmTarvex::Now() {
    return now();
}

// Has to be called before CreateTarvexModule for start-up failures to reach the hooks, since
// DataModuleCreate already runs inside the constructor.
void SetTarvexStartupHooks(TTarvexStartupHooks hooks) {
    startupHooks() = std::move(hooks);
}

// A false answer does not remove the module: the global still points at it, and the failure has
// already been shown. An exception thrown before DataModuleCreate is not turned into false but
// leaves this function, with the global unchanged.
bool CreateTarvexModule(QObject *owner) {
    dtmTarvex = new TdtmTarvex(owner);
    return !dtmTarvex->CreationFailed();
}

// The order matters here. Datasets come first, then the handlers and numbering that refer to them,
// then the display formats, and last DataModuleCreate, which sets macros on datasets that must
// already exist. A dataset added later has to be created above the point where something first
// uses it.
TdtmTarvex::TdtmTarvex(QObject *owner) : QObject(owner) {
    setObjectName(QStringLiteral("dtmTarvex"));
    // Both registrations come before any dataset is built, because statements below call server
    // functions such as fnkvx_DaysConfined and several datasets run stored procedures.
    RegisterServerFunctions();
    RegisterBookingProcedures();

    KvxConfigInfo = new TKvxConfigInfo(this);
    KvxConfigInfo->setObjectName(QStringLiteral("KvxConfigInfo"));
    dbJAIL = TKvxSQLDatabase::Create(this, QStringLiteral("dbJAIL"), QStringLiteral("JAIL"), KvxConfigInfo);
    dbJAIL->Options.Provider = QStringLiteral("SQLOLEDB.1");

    auto source = [this](const char *name, db::DataSet *d) {
        auto *s = new db::DataSource(this, d);
        s->setObjectName(QLatin1String(name));
        return s;
    };

    // The booking row.
    tblTarvex = query("tblTarvex", BookingRowSql());
    qryTvxHisto =
        query("qryTvxHisto", "SELECT * FROM TVXHISTO WHERE BOOKNO = :BOOKNO AND UNIQUEKEY = :UNIQUEKEY",
              false); // a released row keeps the key of the booking it was copied from
    QryTarvex_SelectOne = query("QryTarvex_SelectOne", "SELECT * FROM TARVEX WHERE BOOKNO = :BookNo");
    qryLookupWorkReleaseColor = query(
        "qryLookupWorkReleaseColor",
        "SELECT WORKRELTYPE, WORKRELCOLOR FROM CFGWORKREL (READUNCOMMITTED) ORDER BY WORKRELTYPE", false);
    qryLookupWorkReleaseColor->readOnly = true;
    // These three datasets each hold booking rows and share one handler, so name, colour and days
    // in jail are worked out alike whichever of them a screen is bound to.
    for (db::DataSet *d : {static_cast<db::DataSet *>(tblTarvex), static_cast<db::DataSet *>(qryTvxHisto),
                           static_cast<db::DataSet *>(QryTarvex_SelectOne)}) {
        d->addCalculatedField(QStringLiteral("FullName"), db::FieldType::String)->displayWidth = 47;
        d->addCalculatedField(QStringLiteral("ConfinmentDays"), db::FieldType::Integer);
        d->addCalculatedField(QStringLiteral("workrelcolor"), db::FieldType::Integer);
        // The colours are read again with every opening of the booking: the table is tiny.
        db::chainEvent(d->beforeOpen, [this](db::DataSet &) { m_workRelColors.reset(); });
        // Fixed while the handler is being built and copied into it. Days of a released row run to
        // its release date, those of a current row to today.
        const bool released = d == qryTvxHisto;
        d->onCalcFields = [this, released](db::DataSet &ds) {
            ds.fieldByName(QStringLiteral("FullName"))->setValue(fullNameOf(ds));
            db::Field *color = ds.fieldByName(QStringLiteral("workrelcolor"));
            const QVariant c = workReleaseColor(ds.fieldByName(QStringLiteral("WORKRELTYPE"))->asString());
            // No colour is stored as null rather than as a number, because 0 would itself be a
            // valid colour value.
            if (c.isNull())
                color->clear();
            else
                color->setValue(c);
            // Both ends count, hence the 1 added: booked on 1 March and until 3 March gives 3, and
            // release on the day of booking gives 1. Without a booking date, or without a release
            // date on a released row, the field is left empty instead of showing a made-up number.
            const QDate booked = ds.fieldByName(QStringLiteral("BOOKDATE"))->asDate();
            const QDate until = released ? ds.fieldByName(QStringLiteral("RELDATE"))->asDate() : now().date();
            db::Field *days = ds.fieldByName(QStringLiteral("ConfinmentDays"));
            if (booked.isValid() && until.isValid())
                days->setValue(booked.daysTo(until) + 1);
            else
                days->clear();
        };
    }
    // Who changed the booking last (not LASTUPDFULLNAME).
    for (db::DataSet *d : {static_cast<db::DataSet *>(tblTarvex), static_cast<db::DataSet *>(qryTvxHisto),
                           static_cast<db::DataSet *>(QryTarvex_SelectOne)})
        db::chainEvent(d->beforePost, [this](db::DataSet &ds) { stampLastUpdate(ds); });
    qryTarvexInm = query("qryTarvexInm");
    dtsTarvex = source("dtsTarvex", tblTarvex);
    dtsJailHistory = source("dtsJailHistory", qryTvxHisto);

    // The main list and its panels.
    qryTarvex_MainGrid = query("qryTarvex_MainGrid", QString::fromLatin1(kMainGridSql), false);
    // The statement ends its condition with "1 = 1", so an empty filter is valid and a filter put
    // here has to begin with AND. The macros for the table, its extra columns and the screening
    // column are set in DataModuleCreate, and the list cannot be opened before that.
    qryTarvex_MainGrid->setMacro(QStringLiteral("UserFilter"), QString());
    qryTarvex_MainGrid->addCalculatedField(QStringLiteral("daysserve"), db::FieldType::Integer);
    qryTarvex_MainGrid->onCalcFields = [this](db::DataSet &ds) {
        // GetDaysServe answers 0 for a row being edited, so without this test the figure on screen
        // would drop to 0 as soon as editing began.
        if (ds.isEditing()) return;
        ds.fieldByName(QStringLiteral("daysserve"))->setValue(GetDaysServe(ds));
    };
    dtsqryTarvex_MainGrid = source("dtsqryTarvex_MainGrid", qryTarvex_MainGrid);
    // A charge of a sealed case, for a user without the sealed right, and every charge of a
    // juvenile, for a user without the juvenile right, leave the database as the mask text alone:
    // no screen or printout that reads this dataset can show them.
    qryInmatesCharges = query(
        "qryInmatesCharges",
        QStringLiteral(
            "SELECT CASE WHEN X.MASK IS NULL THEN X.FSN END AS FSN, "
            "CASE WHEN X.MASK IS NULL THEN X.FCICCODEV END AS FCICCODEV, "
            "COALESCE(X.MASK, X.FSDESC) AS FSDESC, CASE WHEN X.MASK IS NULL THEN X.CASENO END AS CASENO, "
            "CASE WHEN X.MASK IS NULL THEN X.CHARGENO END AS CHARGENO, X.BOOKNO, X.KORVID, "
            "CASE WHEN X.MASK IS NULL THEN X.BondAmount END AS BondAmount, X.ACTIVE, X.SEAL, "
            "X.UNIQUEKEY\n"
            "FROM (SELECT C.FSN, C.FCICCODEV, C.FSDESC, C.CASENO, C.CHARGENO, C.BOOKNO, C.KORVID, "
            "C.BONDCHARGEAMOUNT AS BondAmount, K.ACTIVE, K.SEAL, C.UNIQUEKEY,\n"
            "  CASE WHEN :NOJUVENILE = 1 AND EXISTS (SELECT 1 FROM %1 WHERE V.BOOKNO = C.BOOKNO "
            "AND V.JUVENILE = 1) THEN 'NO ACCESS TO VIEW JUVENILE RECORDS'\n"
            "  WHEN :NOSEALED = 1 AND K.SEAL = 1 THEN 'No Access to Sealed Cases' END AS MASK\n"
            "  FROM TVXCHARGE C (READUNCOMMITTED)\n"
            "  JOIN TVXCASE K (READUNCOMMITTED) ON K.CASENO = C.CASENO AND K.BOOKNO = C.BOOKNO\n"
            "  WHERE C.BOOKNO = :BOOKNO) X\n"
            "ORDER BY X.CASENO, X.CHARGENO")
            .arg(QLatin1String(kBookingViewJuvenile)),
        false);
    qryInmatesCharges->readOnly = true;
    // Runs at each opening, so a change in the user's rights takes effect the next time the panel
    // is refreshed. In the statement the juvenile case is tested first, and its text wins when the
    // booking is juvenile and the case is sealed as well. A charge without a matching TVXCASE row
    // is not listed, because the two are inner joined.
    qryInmatesCharges->beforeOpen = [this](db::DataSet &d) {
        d.setParam(QStringLiteral("NOSEALED"), !JailPermissionsReader::HasViewSealedFullAccess());
        // The level XX stands for no access to juvenile records. It is trimmed and upper-cased
        // first, so " xx " has the same effect.
        d.setParam(QStringLiteral("NOJUVENILE"),
                   xsTvxViewJuvenileInfoAccessLevel.trimmed().toUpper() == QLatin1String("XX"));
    };
    // Reads the history table alone, so the person's current booking is not among the rows. The
    // booking number comes last in the order to settle ties between equal release dates and times.
    qryPrevBookings =
        query("qryPrevBookings",
              "SELECT BOOKNO, KORVID, UNIQUEKEY, FACILITY, BOOKDATE, BOOKTIME, RELDATE, RELTIME, "
              "InmateTimeServed, dbo.fnkvx_DaysConfined(BOOKDATE, RELDATE) AS ConfinmentDays\n"
              "FROM TVXHISTO (READUNCOMMITTED)\nWHERE KORVID = :KORVID\n"
              "ORDER BY RELDATE DESC, RELTIME DESC, BOOKNO DESC",
              false);
    qryPrevBookings->readOnly = true;
    dsQryInmatesCharges = source("dsQryInmatesCharges", qryInmatesCharges);
    dtsQryPrevBookings = source("dtsQryPrevBookings", qryPrevBookings);

    // Cases and charges. Statements without SQL here are set by the operations that run them.
    qryCases = query("qryCases", "SELECT * FROM TVXCASE WHERE BOOKNO = :BookNo ORDER BY CASEINT");
    qryCharges =
        query("qryCharges",
              "SELECT * FROM TVXCHARGE WHERE BOOKNO = :BookNo AND CASENO = :CaseNo ORDER BY CHARGEINT");
    qrySelectedCharges =
        query("qrySelectedCharges",
              "SELECT * FROM TVXCHARGE WHERE BOOKNO = :BookNo AND CASENO = :CaseNo ORDER BY CHARGEINT");
    // The booking's charges as the custody classification lists them: none of a sealed case for a
    // user who may not see it.
    qryAllCurrentCharges = query("qryAllCurrentCharges",
                                 QStringLiteral("SELECT * FROM TVXCHARGE G WHERE G.BOOKNO = :BookNo AND %1 "
                                                "ORDER BY G.CASENO, G.CHARGEINT")
                                     .arg(sealedcases::OfCaseVisible(QStringLiteral("G"))));
    qryAllCurrentCharges->readOnly = true;
    // Latest next court date first; dispositions without one after them on both backends.
    qryTvxDispo = query("qryTvxDispo",
                        "SELECT * FROM TVXDISPO WHERE BOOKNO = :BookNo AND CASENO = :CaseNo\n"
                        "ORDER BY CASE WHEN NEXTDISPODAY IS NULL THEN 1 ELSE 0 END, NEXTDISPODAY DESC, "
                        "NEXTDISPOTIME DESC",
                        false);
    // Also the keep-from type list's handler: that table has no entry columns, so only the key is set there.
    qryTvxDispo->afterInsert = [](db::DataSet &d) {
        d.fieldByName(QStringLiteral("UniqueKey"))->setValue(NewUniqueKey());
        // One reading of the clock serves both columns. Two readings around midnight could pair
        // the old date with the new time.
        const QDateTime t = now();
        if (db::Field *f = d.findField(QStringLiteral("ENTRYDATE")))
            f->setValue(
                db::formatDateTime(db::displayFormats().shortDateFormat, QDateTime(t.date(), QTime(0, 0))));
        if (db::Field *f = d.findField(QStringLiteral("ENTRYTIME")))
            f->setValue(db::formatDateTime(db::displayFormats().longTimeFormat, t));
    };
    qryVictims = query("qryVictims", "SELECT * FROM TVXVICTIM WHERE &Where ORDER BY ENTRYDATE, ENTRYTIME");
    qryVictims->setMacro(QStringLiteral("Where"), QStringLiteral("1 = 0")); // nothing until a case is chosen
    qryGetTotalFinesAndBonds = query("qryGetTotalFinesAndBonds");
    qryCalcTotalFines = query("qryCalcTotalFines");
    qryCalculateBonds = query("qryCalculateBonds");
    qryCalculateFines = query("qryCalculateFines");
    qryHasNoBondCases = query("qryHasNoBondCases");
    qryHasIncompleteBondInfo = query("qryHasIncompleteBondInfo");
    // Charges of the person's released bookings, in cases not cancelled (nor sealed from the user),
    // juvenile bookings only for a user with the juvenile right.
    qryPriorConvictions =
        query("qryPriorConvictions",
              QStringLiteral("SELECT H.BOOKDATE, H.RELDATE, H.JUVENILE, G.CASENO, G.CHARGENO, G.GOC AS "
                             "CHARGECODE, G.FSDESC, G.FSN\n"
                             "FROM TVXCHARGE G INNER JOIN TVXHISTO H ON H.BOOKNO = G.BOOKNO\n"
                             "INNER JOIN TVXCASE K ON K.BOOKNO = G.BOOKNO AND K.CASENO = G.CASENO\n"
                             "WHERE H.KORVID = :KORVID AND COALESCE(K.CANCEL, 0) = 0 AND %1\n"
                             "AND (:SEESJUVENILE = 1 OR COALESCE(H.JUVENILE, 0) = 0)\n"
                             "ORDER BY H.BOOKDATE DESC, G.CASENO, G.CHARGEINT")
                  .arg(sealedcases::CaseVisible(QStringLiteral("K"))),
              false);
    qryPriorConvictions->readOnly = true;
    // The sealed-case conditions placed in both statements need their parameters bound before each
    // opening. Chaining keeps this handler in force beside the next one, which is added to one of
    // the same datasets.
    for (db::DataSet *d :
         {static_cast<db::DataSet *>(qryAllCurrentCharges), static_cast<db::DataSet *>(qryPriorConvictions)})
        db::chainEvent(d->beforeOpen, [](db::DataSet &q) { sealedcases::Bind(q, sealedcases::UserSees()); });
    // The reverse of NOJUVENILE in the charges panel: level XX gives 0, which leaves only bookings
    // whose juvenile flag is 0 or null, and other levels give 1, which admits them all. Here
    // juvenile rows are left out altogether instead of being masked.
    db::chainEvent(qryPriorConvictions->beforeOpen, [this](db::DataSet &q) {
        q.setParam(QStringLiteral("SEESJUVENILE"),
                   xsTvxViewJuvenileInfoAccessLevel.trimmed().toUpper() == QLatin1String("XX") ? 0 : 1);
    });
    qryReleasedCases = query("qryReleasedCases");
    qryReleasedTvx = query("qryReleasedTvx");
    qryDeleteCaseCharges = query("qryDeleteCaseCharges",
                                 "DELETE FROM TVXCHARGE WHERE BOOKNO = :BOOKNO AND CASENO = :CASENO", false);
    qryDeleteCaseVictims = query("qryDeleteCaseVictims",
                                 "DELETE FROM TVXVICTIM WHERE BOOKNO = :BOOKNO AND CASENO = :CASENO", false);
    qrySentenceAdjCaseList = query("qrySentenceAdjCaseList");
    qrySentenceAdjustments = query("qrySentenceAdjustments");
    qryHighestCase = query("qryHighestCase");
    bindCaseHandlers();

    // Events.
    // The location shown is the configured one, else the free text of older rows.
    qryEvent = query("qryEvent",
                     "SELECT e.*, CASE WHEN e.FK_CFGMOVE IS NULL OR e.FK_CFGMOVE = '' THEN e.LOCATION ELSE "
                     "cm.DESCRIPT END AS LOCATION_DISP FROM TVXEVENT e LEFT OUTER JOIN CFGMOVE cm ON "
                     "e.FK_CFGMOVE = cm.UNIQUEKEY WHERE e.BOOKNO = :BookNo ORDER BY e.EVENTNO");
    // The statement joins the event with its configured place, so the table that edits are written
    // to has to be named.
    qryEvent->setUpdateTable(QStringLiteral("TVXEVENT"));
    // The joined location is not stored: the row saved shows the place it now holds, not the one
    // it was read with.
    db::chainEvent(qryEvent->beforePost, [this](db::DataSet &d) {
        db::Field *shown = d.findField(QStringLiteral("LOCATION_DISP"));
        if (!shown) return;
        // Follows the same rule as the CASE in the statement: without a configured place the free
        // text is shown, otherwise the description is read for the key the row now holds. The two
        // have to be changed together, or a row would look different after saving than after
        // reopening.
        const QString place = d.fieldByName(QStringLiteral("FK_CFGMOVE"))->asString();
        const QVariant text =
            place.isEmpty()
                ? d.fieldByName(QStringLiteral("LOCATION"))->value()
                : dbJAIL->scalar(QStringLiteral("SELECT DESCRIPT FROM CFGMOVE WHERE UNIQUEKEY = :UNIQUEKEY"),
                                 {{QStringLiteral("UNIQUEKEY"), place}});
        shown->setValue(text);
    });
    db::chainEvent(qryEvent->afterPost, [this](db::DataSet &) { qryEventAfterPost(); });
    // A juvenile person comes masked to a user without the juvenile right.
    qryEvnPer = query("qryEvnPer", EventPersonsSql());
    qryEvnPer->setUpdateTable(QStringLiteral("TVXEVNPER"));
    ReadUnderJuvenileRule(*qryEvnPer);
    qryTvxTickets =
        query("qryTvxTickets",
              "SELECT * FROM TVXTICKET WHERE BOOKNO = :BookNo AND EVENTNO = :EventNo ORDER BY TICKETINT");
    qryTvxDispln =
        query("qryTvxDispln",
              "SELECT * FROM TVXDISPLN WHERE BOOKNO = :BookNo AND EVENTNO = :EventNo ORDER BY DISPLNNO");
    // A report's dates and times are separate columns: each shows its own half.
    db::chainEvent(qryTvxDispln->afterOpen, [](db::DataSet &d) {
        // Goes by the ending of the upper-cased column name, so a column added to the table later
        // is formatted too, provided its name ends in _DATE or _TIME. Other columns keep their
        // format.
        for (int i = 0; i < d.fieldCount(); ++i) {
            db::Field *f = d.field(i);
            const QString name = f->name().toUpper();
            if (name.endsWith(QLatin1String("_DATE")))
                f->displayFormat = db::displayFormats().shortDateFormat;
            else if (name.endsWith(QLatin1String("_TIME")))
                f->displayFormat = db::displayFormats().shortTimeFormat;
        }
    });
    qryInsertEvent = query("qryInsertEvent");
    qryAddEvent = query("qryAddEvent");
    qryAddEventPer = query("qryAddEventPer");
    qryGetOrigialFromTvxEvent = query("qryGetOrigialFromTvxEvent",
                                      "SELECT KORVID, UNIQUEKEY FROM TVXEVENT WHERE UNIQUEKEY = :UNIQUEKEY");
    qryEvntPersonSelect = query("qryEvntPersonSelect");

    // Property.
    qryProperty = query("qryProperty", "SELECT * FROM TVXIPROP WHERE BOOKNO = :BOOKNO ORDER BY PROPERTYINT");
    // Items with their photo (PHOTO, so that the item's own PIMAGE column keeps its name) and the
    // text of their item type.
    qryPropItems = query(
        "qryPropItems",
        "SELECT A.*, B.UNIQUEKEY AS UNIKEY, B.FK_UNIQUEKEY, B.PIMAGE AS PHOTO, B.IMAGE_TYPE, "
        "(SELECT MIN(C.LongDescr) FROM Cfg..CfgChoices C (READUNCOMMITTED) WHERE C.GroupID = 20 AND "
        "C.ChoiceID = A.GROUPID) AS type FROM TVXPITEMS A (READUNCOMMITTED) LEFT JOIN TVXIMAGES B ON "
        "B.FK_UNIQUEKEY = A.UNIQUEKEY AND B.IMAGE_TYPE = 'Property' WHERE A.BOOKNO = :BookNo AND "
        "A.PROPERTYNO = :PropertyNo ORDER BY A.PROPITEMNO");
    // Edits go to the item alone. The photo and the type text come from joined sources and are not
    // part of the item's row.
    qryPropItems->setUpdateTable(QStringLiteral("TVXPITEMS"));
    qryProperty->afterScroll = [this](db::DataSet &d) { qryPropertyAfterScroll(d); };
    qryTvxIssuedProp = query("qryTvxIssuedProp", "SELECT * FROM TvxIssuedProp WHERE BookNo = :BookNo");
    qryTvxImages = query("qryTvxImages", "SELECT * FROM TVXIMAGES WHERE FK_UNIQUEKEY = :FK_UNIQUEKEY");
    qryGetPropertyType = query("qryGetPropertyType");

    // Screening and classification.
    qryMedical = query("qryMedical", "SELECT * FROM TVXMEDI WHERE BOOKNO = :BookNo ORDER BY MEDICALINT");
    qryAnswer = query("qryAnswer", "SELECT * FROM TVXSURRES WHERE BOOKNO = :BookNo ORDER BY QUESTION");
    // Test runs with the name of the officer who finished each ("last first middle").
    qrySuiSummary = query("qrySuiSummary",
                          "SELECT S.*, E.LNAME AS EMP_LNAME, E.FNAME AS EMP_FNAME, E.MNAME AS EMP_MNAME\n"
                          "FROM TVXSUISUM S (READUNCOMMITTED)\n"
                          "LEFT OUTER JOIN EMPMAST.dbo.EMPMAST E (READUNCOMMITTED) ON E.PERNO = S.CompletedByNo\n"
                          "WHERE S.BOOKNO = :BookNo\n"
                          "ORDER BY S.SURVEYDATE, S.SURVEYTIMESTART DESC");
    qrySuiSummary->setUpdateTable(QStringLiteral("TVXSUISUM"));
    qrySuiSummary->addCalculatedField(QStringLiteral("FullName"), db::FieldType::String);
    qrySuiSummary->onCalcFields = [](db::DataSet &d) {
        // Collects only the parts that hold text, so no double blank appears: last name SMITH, no
        // first name and middle name LEE give "SMITH LEE". A run with no matching officer gets an
        // empty name, since the outer join then supplies nulls.
        QStringList parts;
        for (const char *f : {"EMP_LNAME", "EMP_FNAME", "EMP_MNAME"}) {
            const db::Field *p = d.findField(QLatin1String(f));
            const QString v = p ? p->asString().trimmed() : QString();
            if (!v.isEmpty()) parts << v;
        }
        d.fieldByName(QStringLiteral("FullName"))->setValue(parts.join(QLatin1Char(' ')));
    };
    qrySuicidalTest = query("qrySuicidalTest");
    qryAsses = query("qryAsses", "SELECT * FROM TVXASSES WHERE BOOKNO = :BookNo ORDER BY ASSESSDATE");
    qryAsses->setUpdateTable(QStringLiteral("TVXASSES"));
    // Assigning this handler replaces the one that query() installed, so the key has to be set
    // here explicitly. Without the first call a new assessment would be stored with no key from
    // this module.
    qryAsses->afterInsert = [](db::DataSet &d) {
        AllDataSetsAfterInsert(d);
        SetAssessmentDefaults(d);
    };
    // Newest first, with the kind and the approval as words.
    qryTvxCUSTODYASSESS = query(
        "qryTvxCUSTODYASSESS",
        "SELECT C.*,\n"
        "  CASE C.CLASSIFICATIONTYPE WHEN 'R' THEN 'Reclass' WHEN 'I' THEN 'Initial' WHEN 'IM' THEN 'Modified Initial' "
        "END AS reassessmentdesc,\n"
        "  CASE C.SUPERVISORAPPROVAL WHEN 'P' THEN 'Pending' WHEN 'A' THEN 'Approved' WHEN 'D' THEN 'Disapproved' "
        "WHEN 'F' THEN 'Finished' END AS Status\n"
        "FROM TVXCUSTODYASSESS C WHERE C.BOOKNO = :BookNo ORDER BY C.CUSTASSESSDATETIME DESC");
    qryTvxCUSTODYASSESS->setUpdateTable(QStringLiteral("TVXCUSTODYASSESS"));

    // Housing and movement. The M alias stays: callers replace the WHERE line with M.-conditions.
    qryTvxMove =
        query("qryTvxMove", "SELECT M.* FROM TVXMOVE M\nWHERE\nM.BOOKNO = :BOOKNO\nORDER BY M.MOVEINT");
    qryCellHistory = query(
        "qryCellHistory",
        "SELECT M.DATE, M.TIME, M.DEST, M.COMPLETE, M.CANCELED, COALESCE(TRIM(E.FNAME), '') || ' ' || "
        "COALESCE(TRIM(E.MNAME), '') || ' ' || COALESCE(TRIM(E.LNAME), '') AS CreatedBy "
        "FROM TVXMOVE M (READUNCOMMITTED) LEFT OUTER JOIN Empmast.dbo.Empmast E (READUNCOMMITTED) ON "
        "E.UniqueKey = M.CreatedByFKey WHERE M.MOVETYPE = 'C' AND M.BOOKNO = :BookNo AND M.KORVID = :KORVID "
        "ORDER BY M.DATE DESC, M.TIME DESC, M.MOVEINT DESC");
    qryBedStatus = query("qryBedStatus");
    qryReservedCells = query("qryReservedCells");
    // Attaches to cases, events, property, moves and other datasets created above, so it cannot be
    // moved further up. A dataset that is to be numbered must exist before this call.
    numberNewRows();
    qryDeleteDispo_Movement_Link =
        query("qryDeleteDispo_Movement_Link", "DELETE FROM TVXMOVE WHERE MOVELINK = :MOVELINK", false);
    qryInmateTracking = query("qryInmateTracking");
    qryInmateTracking_Select = query("qryInmateTracking_Select");
    qryTrackingHist = query(
        "qryTrackingHist",
        "SELECT i.MNINo,i.BookNo,i.CheckInDate, i.CheckInTime,i.CheckOutDate,i.CheckOutTime,i.Location,"
        "i.NextLocation, i.Status,i.CheckInOfficerNo,i.CheckInOfficerName,i.CheckOutOfficerNo, "
        "i.CheckOutOfficerName,i.Active,j.LNAME,j.FNAME,j.MNAME,j.TITLE,j.FACILITY FROM InmateTracking i "
        "LEFT OUTER JOIN TARVEX j ON j.BOOKNO = i.BOOKNO WHERE i.BOOKNO = :BOOKNO "
        "ORDER BY i.CheckInDate, i.CheckInTime",
        false);
    qryTrackingHist->readOnly = true;
    qryHeadCount = query("qryHeadCount");
    qryHeadCountDescrepancy =
        query("qryHeadCountDescrepancy",
              "SELECT BOOKNO, LOCATION, UNIQUEKEY FROM HeadCountDiscrepancy ORDER BY BOOKNO");
    qryCheckInOut =
        query("qryCheckInOut", "SELECT * FROM CheckInOut WHERE BookNo = :BookNo ORDER BY CheckInTime");
    qryCheckInOutLog = query("qryCheckInOutLog");
    qryGroupCheckInOut = query("qryGroupCheckInOut");
    spkvxDeleteCheckInOutRecord = storedProc("spkvxDeleteCheckInOutRecord", "spkvx_DeleteCheckInOutRecord");

    // Visits.
    qryVisit = query("qryVisit", "SELECT * FROM TVXVISIT WHERE INM_BOOKNO = :BOOKNO ORDER BY LNAME, FNAME");
    qryVstLog = query("qryVstLog", "SELECT * FROM TVXVSTLOG WHERE BOOKNO = :BookNo ORDER BY TIMEIN DESC");
    qryScheduledVisits = query("qryScheduledVisits");
    qryGroupScheduleVisitInmates = query("qryGroupScheduleVisitInmates");
    qryGroupScheduleVisitVisitors = query("qryGroupScheduleVisitVisitors");
    qryTvxVisitRestrictionLog =
        query("qryTvxVisitRestrictionLog",
              "SELECT * FROM TvxVisitRestrictionLog WHERE BookNo = :BookNo ORDER BY EnteredOn");

    // Keep-from and special needs.
    // The kept-from person's juvenile flag, masked for a user without the juvenile right, and the
    // name of the officer who added the row.
    qryKpFrom = query("qryKpFrom", KeepFromListSql(false));
    qryDeletedKeepFrom = query("qryDeletedKeepFrom", KeepFromListSql(true));
    for (db::DataSet *d :
         {static_cast<db::DataSet *>(qryKpFrom), static_cast<db::DataSet *>(qryDeletedKeepFrom)}) {
        d->addCalculatedField(QStringLiteral("calcInJail"), db::FieldType::Boolean);
        // Runs a lookup in the current bookings for each row whose fields are calculated. It uses
        // qryGeneric2 for that, so code walking through one of these lists must not keep its own
        // result open in that query.
        d->onCalcFields = [this](db::DataSet &ds) { qryKpFromCalcFields(ds); };
        ReadUnderJuvenileRule(*d);
    }
    qryKeepFromTypes = query("qryKeepFromTypes", "Select * from CfgKeepFromTypes (READUNCOMMITTED)", false);
    // Copies the handler as it stands now, so the one for dispositions has to be assigned earlier.
    // A later change there would not reach this list.
    qryKeepFromTypes->afterInsert = qryTvxDispo->afterInsert;
    spkvxCopyToKeepFromHistory = storedProc("spkvxCopyToKeepFromHistory", "spkvx_DeleteKeepFromRecord");
    qryTvxWatchLog =
        query("qryTvxWatchLog", "SELECT * FROM TvxWatchLog WHERE BookNo = :BookNo ORDER BY WatchStart DESC");
    qrySpecialRequirements = query("qrySpecialRequirements");
    qryInmateSkills = query("qryInmateSkills");
    qryInmateAvailibleSkills = query("qryInmateAvailibleSkills");
    spkvxProgramUnassignJMS = storedProc("spkvxProgramUnassignJMS", "JAIL.dbo.spkvx_ProgramUnassignJMS;1");

    // Logs: "top 5" so that opening to append never loads the table.
    qryOfficerLog = query("qryOfficerLog", "SELECT * FROM TVXLOG WHERE JailLogNo = :JailLogNo");
    qryJL_TVX_XRef = query("qryJL_TVX_XRef");
    qryJailTransLog =
        query("qryJailTransLog",
              "Select top 5 KEY1, KEY2, KEY3, NOTE1, NOTE2, NOTE3, USER_ID, USER_KEY, EVENT, EVENT_TABLE, "
              "EVENT_STAMP, EVENT_DATE, EVENT_TIME, UNIQUEKEY FROM JailTransLog (READUNCOMMITTED)");
    qryJailTransLog->RecordLocksMake = false;
    qryErrorLog = query("qryErrorLog", "Select top 5 DATE, TIME, DESCRIPTION, MODULE, ERRORPLACE, UNIQUEKEY "
                                       "FROM ErrorLog (READUNCOMMITTED)");
    qryErrorLog->RecordLocksMake = false;

    // Statistics and CIC.
    qryDOCTemp = query("qryDOCTemp");
    qryDOCTotals = query("qryDOCTotals");
    qryCicReplies = query("qryCicReplies");

    // Scratch and small lookups.
    qryGeneric = query("qryGeneric", {}, false);
    qryGeneric2 = query("qryGeneric2", {}, false);
    qryGeneric3 = query("qryGeneric3", {}, false);
    qryGeneric4 = query("qryGeneric4", {}, false);
    qryInmateCountRefresh = query("qryInmateCountRefresh", {}, false);
    qryGetTimesInJail = query(
        "qryGetTimesInJail",
        "SELECT COUNT(KORVID) AS TimesInJail FROM TVXHISTO (READUNCOMMITTED) WHERE KORVID = :KORVID", false);
    // Current or released: the booking number is unique over both tables.
    qryGetInmateFullName =
        query("qryGetInmateFullName",
              QStringLiteral("SELECT FullName FROM (\n"
                             "SELECT BOOKNO, %1 AS FullName FROM TARVEX (READUNCOMMITTED)\n"
                             "UNION ALL\n"
                             "SELECT BOOKNO, %1 AS FullName FROM TVXHISTO (READUNCOMMITTED)\n"
                             ") Tarvex_TvxHisto_View WHERE BOOKNO = :BOOKNO")
                  .arg(QLatin1String(kFullNameSql)),
              false);
    qryGetBookNoFromTvxAndTvxHisto = query("qryGetBookNoFromTvxAndTvxHisto", {}, false);
    for (db::DataSet *d :
         {static_cast<db::DataSet *>(qryInmatesCharges), static_cast<db::DataSet *>(qryPrevBookings),
          static_cast<db::DataSet *>(qryGetTimesInJail), static_cast<db::DataSet *>(qryGetInmateFullName)})
        d->readOnly = true;

    tmrMasterDetailRefresh = new QTimer(this);
    tmrMasterDetailRefresh->setObjectName(QStringLiteral("tmrMasterDetailRefresh"));
    // Fires once per start and then rests until the next move of the list, so the panels are not
    // refreshed over and over while nobody touches it.
    tmrMasterDetailRefresh->setSingleShot(true);
    tmrMasterDetailRefresh->setInterval(400);
    connect(tmrMasterDetailRefresh, &QTimer::timeout, this, &TdtmTarvex::tmrMasterDetailRefreshTimer);

    db::chainEvent(qryTarvex_MainGrid->afterScroll,
                   [this](db::DataSet &d) { qryTarvex_MainGridAfterScroll(d); });
    db::chainEvent(qryVisit->afterScroll, [this](db::DataSet &) { qryVisitAfterScroll(); });
    for (db::DataSet *d :
         {static_cast<db::DataSet *>(tblTarvex), static_cast<db::DataSet *>(QryTarvex_SelectOne),
          static_cast<db::DataSet *>(qryTarvex_MainGrid)})
        GuardBuiltWithDBConnected(d, &xbBuiltWithDBConnected, QLatin1String(kBookingBuiltWithDBConnectedText),
                                  EndBookingProgram);
    // The released-row dataset has the configuration modules' wording.
    GuardBuiltWithDBConnected(qryTvxHisto, &xbBuiltWithDBConnected, QLatin1String(kBuiltWithDBConnectedText),
                              EndBookingProgram);
    // The handlers attached here act at opening, so they must be in place before the first dataset
    // opens, and after the last dataset they mention has been created.
    bindDisplayFormats();

    DataModuleCreate();
}

TdtmTarvex::~TdtmTarvex() {
    // Leaves the global alone when it already points at another module.
    if (dtmTarvex == this) dtmTarvex = nullptr;
}

// Creates a dataset on the jail database and records it in m_dataSets. An empty statement is left
// unset for the operation that fills it in later. With newKeys, a row inserted through the dataset
// gets a fresh key, which requires the result to contain a UniqueKey column; pass false where rows
// are not added, keep a copied key or are given one by another handler.
TKvxMSQuery *TdtmTarvex::query(const char *name, const QString &sql, bool newKeys) {
    auto *q = new TKvxMSQuery(this, dbJAIL);
    q->setObjectName(QLatin1String(name));
    if (!sql.isEmpty()) q->setSql(sql);
    if (newKeys) q->afterInsert = &TdtmTarvex::AllDataSetsAfterInsert;
    m_dataSets.append(q);
    return q;
}

// Prepares the call only, without running it. The object joins the same m_dataSets list as the
// queries.
TKvxMSStoredProc *TdtmTarvex::storedProc(const char *name, const char *procedure) {
    auto *p = new TKvxMSStoredProc(this, dbJAIL);
    p->setObjectName(QLatin1String(name));
    p->StoredProcName = QLatin1String(procedure);
    m_dataSets.append(p);
    return p;
}

// The part of start-up that is allowed to fail. Its result is both returned and kept in
// m_creationFailed, because the constructor that calls it cannot return a value and
// CreateTarvexModule has to ask afterwards.
bool TdtmTarvex::DataModuleCreate() {
    cicService.reset();
    // Start with the current booking as the table in use. RefreshDetailTablesInUse only warns
    // while this source is unset.
    xsJailDataSourceInUse = dtsTarvex;
    xsJailTableInUse = tblTarvex;
    xbBuiltWithDBConnected = dbJAIL->isOpen();
    // Money reads "$1,234.50" and "-$1,234.50" whatever the regional settings say.
    db::displayFormats().currencyFormat = 0;
    db::displayFormats().negCurrFormat = 1;
    try {
        SetOrderBy(qryTvxHisto, QStringLiteral("BOOKNO"));
        aTablesToBeExpungment = expungementTables();
        // Turns a missing settings module into an ordinary start-up failure with a readable
        // message, since the next statement would otherwise go through a null pointer.
        if (!dtmSharedINI)
            throw db::Error(QStringLiteral("The shared settings module has not been created."));
        FKeepFromAtCellLevel = dtmSharedINI->GetBooleanValue(QStringLiteral("Booking"),
                                                             QStringLiteral("KeepFromAtCellLevel"), true);
        qryTarvex_MainGrid->setMacro(QStringLiteral("AdditionalFields"),
                                     QLatin1String(kCurrentConfinmentDays));
        // The table name and the macros on either side belong together. The screening text for
        // current bookings names Tarvex itself, and the days column counts up to today, so
        // switching the list to TvxHisto means replacing all three before it is reopened.
        qryTarvex_MainGrid->setMacro(QStringLiteral("TableName"), QStringLiteral("Tarvex"));
        qryTarvex_MainGrid->setMacro(QStringLiteral("ScreeningDue"), InmateListScreeningDueColumn(false));
        db::chainEvent(qryGroupScheduleVisitVisitors->afterOpen, [](db::DataSet &d) {
            if (db::Field *f = d.findField(QStringLiteral("ScheduledDateTime")))
                f->displayFormat = db::displayFormats().shortDateFormat + QLatin1Char(' ') +
                                   db::displayFormats().shortTimeFormat;
        });
        m_creationFailed = false;
        return true;
    } catch (const std::exception &e) {
        // Recorded before the message is shown and the hooks run, so anything that asks during
        // them already sees the failure. The abort hook comes before the one that ends the
        // program.
        m_creationFailed = true;
        ui::MessageBox::warning(
            messageOf(e) +
            QStringLiteral(" / Procedure: TdtmTarvex.DataModuleCreate (Application will terminate)"));
        if (startupHooks().SetUserAbort) startupHooks().SetUserAbort();
        if (startupHooks().Terminate) startupHooks().Terminate();
        return false;
    }
}

const char *const kBookingBuiltWithDBConnectedText =
    "You built the Application with the DB connected, please close \r\nand rebuild with DB disconnected.";

void EndBookingProgram() {
    // Without start-up's hook, the platform's ending: QCoreApplication::exit alone would make
    // every later dialog return at once.
    if (startupHooks().Terminate)
        startupHooks().Terminate();
    else
        ui::terminateApplication();
}

// Answers from a cache that is filled with the whole table on the first request and emptied before
// each opening of a booking dataset. Types are trimmed and upper-cased on both sides, so " a "
// finds the entry stored as A. A blank type returns null without reading anything.
QVariant TdtmTarvex::workReleaseColor(const QString &workRelType) {
    const QString type = workRelType.trimmed().toUpper();
    if (type.isEmpty()) return {};
    if (!m_workRelColors) {
        // A colour is only a hint: the booking opens without one rather than fail.
        QHash<QString, QVariant> colors;
        TKvxMSQuery *q = qryLookupWorkReleaseColor;
        try {
            q->close();
            q->open();
            for (q->first(); !q->eof(); q->next())
                colors.insert(q->fieldByName(QStringLiteral("WORKRELTYPE"))->asString().trimmed().toUpper(),
                              q->fieldByName(QStringLiteral("WORKRELCOLOR"))->value());
            q->close();
        } catch (const std::exception &e) {
            q->close();
            LogError(xsTvxUserName, messageOf(e) + QStringLiteral(" / Procedure : TdtmTarvex.workrelcolor"));
        }
        // Also reached after a failed read: the colours collected so far, possibly none, become
        // the cache. This keeps one failure from being retried and logged for each calculated row,
        // and the next opening of a booking reads the table again.
        m_workRelColors = std::move(colors);
    }
    // A type that is not in the table gives a null value, which the calculated field shows as no
    // colour.
    return m_workRelColors->value(type);
}

// Looks for the person in the current bookings only, released ones do not count. Errors are passed
// on because the two callers treat them differently: CurrentlyInJail shows them and the keep-from
// lists log them.
bool TdtmTarvex::hasCurrentBooking(const QString &MNINo) {
    try {
        qryGeneric2->close();
        qryGeneric2->setSql(
            QStringLiteral("SELECT BOOKNO FROM TARVEX (READUNCOMMITTED) WHERE KORVID = :MNINO"));
        qryGeneric2->setParam(QStringLiteral("MNINO"), MNINo);
        qryGeneric2->open();
        const bool found = !qryGeneric2->isEmpty();
        qryGeneric2->close();
        return found;
    } catch (...) {
        // Closes the shared scratch query before passing the error on, so the next user does not
        // find it half open.
        qryGeneric2->close();
        throw;
    }
}

// False covers two situations, no current booking and a failed lookup that has been shown. A
// caller that must tell them apart cannot use this method.
bool TdtmTarvex::CurrentlyInJail(const QString &MNINo) {
    try {
        return hasCurrentBooking(MNINo);
    } catch (const std::exception &e) {
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / Procedure : TdtmTarvex.CurrentlyInJail"));
        return false;
    }
}

// Runs while rows are being displayed, so a failure is logged rather than shown: a dialog per row
// would block the list. The person then appears as not in jail.
void TdtmTarvex::qryKpFromCalcFields(db::DataSet &d) {
    db::Field *inJail = d.fieldByName(QStringLiteral("calcInJail"));
    try {
        inJail->setValue(hasCurrentBooking(d.fieldByName(QStringLiteral("KPF_MNINO"))->asString()));
    } catch (const std::exception &e) {
        inJail->setValue(false);
        LogError(xsTvxUserName,
                 messageOf(e) + QStringLiteral(" / Procedure : TdtmTarvex.qryKpFromCalcFields"));
    }
}

// The common insert handler that query() attaches. A handler assigned over it has to call it or
// set the key itself, as the assessment and disposition handlers do.
void TdtmTarvex::AllDataSetsAfterInsert(db::DataSet &dataSet) {
    dataSet.fieldByName(QStringLiteral("UniqueKey"))->setValue(NewUniqueKey());
}

// Opens both panels with empty numbers, which gives the screens active datasets with their columns
// before a booking has been chosen. The first refresh of the list supplies the real numbers.
void TdtmTarvex::TurnOnTvxQueries() {
    ReopenWithParam(qryInmatesCharges, QStringLiteral("BOOKNO"), QString());
    ReopenWithParam(qryPrevBookings, QStringLiteral("KORVID"), QString());
}

void TdtmTarvex::TurnOnMastCFGTables() {
    // Without the master configuration module there is nothing to open, and the call ends quietly.
    // Below, order and filter are set before the employee table opens, so the first read already
    // follows them.
    if (!dtmMastCfg) return;
    dtmMastCfg->tblCFGLOGO->open();
    SetTableOrderFields(dtmMastCfg->tblEmpMast, QStringLiteral("LNAME,FNAME,MNAME"));
    // Hidden employees and apparatus are no one to pick.
    dtmMastCfg->tblEmpMast->setTableFilter(QStringLiteral("HIDE = 0 AND ISAPPARATUS = 0"));
    dtmMastCfg->tblEmpMast->open();
    dtmMastCfg->tblCFGAGNCY->open();
}

// Fills in the signed-in user's name and clears the id, so a value left in the structure by the
// caller does not survive.
void TdtmTarvex::GetCurrentUser(TUserInformation &user) {
    user.UserName = xsTvxUserName;
    user.UserId.clear();
}

QString TdtmTarvex::GetLogModuleName() {
    return QStringLiteral("Tarvex Module");
}

// The same dataset that WriteTarvexTransLog appends to, so entries from either path share one open
// log.
db::DataSet *TdtmTarvex::GetLogTable() {
    return qryJailTransLog;
}

db::Connection *TdtmTarvex::GetDatabaseConnection() {
    return dbJAIL;
}

void TdtmTarvex::GetFacility(TFacilityInformation &facility) {
    facility.FacilityName = xsFacilityDesc;
    facility.FacilityId = xsFacilityID;
}

// --- detail refresh, list display and tab counts ------------------------------------------------

void TdtmTarvex::bindDisplayFormats() {
    // Two readings of an empty span. The booking's totals show it as zero days, while cases and
    // earlier bookings leave the cell blank, so that nothing recorded is not mistaken for nothing
    // served.
    const auto duration = [](const db::Field &f) { return TarvexDurationText(spanOf(f)); };
    const auto durationOrEmpty = [](const db::Field &f) {
        return f.isNull() ? QString() : TarvexDurationText(f.asFloat());
    };
    for (db::DataSet *d :
         {static_cast<db::DataSet *>(qryTarvex_MainGrid), static_cast<db::DataSet *>(QryTarvex_SelectOne)}) {
        onText(d, "RELTIME", timeText);
        onText(d, "InmateTimeServed", duration);
        onText(d, "InmateTimeWorked", duration);
        // The sentencing update stores null here while an active case has no end, and this is
        // where that null becomes words. Old rows holding the zero date read the same way.
        onText(d, "InmateReleaseTime", [](const db::Field &f) {
            QDateTime t;
            return noMoment(f, t) ? QStringLiteral("Unknown/Unsentenced") : db::dateTimeToString(t);
        });
    }
    for (db::DataSet *d : {static_cast<db::DataSet *>(tblTarvex), static_cast<db::DataSet *>(qryTvxHisto)})
        onText(d, "RELDATE", [](const db::Field &f) {
            // A booking without a release date shows the text 0. This is display only, and the
            // stored value remains null or the zero date.
            QDateTime t;
            return noMoment(f, t) ? QStringLiteral("0") : db::dateTimeToString(t);
        });
    // The record view's person panel shows both spans of whichever booking row it holds.
    for (db::DataSet *d : {static_cast<db::DataSet *>(tblTarvex), static_cast<db::DataSet *>(qryTvxHisto)})
        for (const char *f : {"InmateTimeServed", "InmateTimeWorked"})
            onText(d, f, duration); // an empty value reads as 0 here
    onText(qryPrevBookings, "InmateTimeServed", durationOrEmpty);
    // The tracking system's moments: its dates as short dates, its times as times.
    for (const char *f : {"CheckInDate", "CheckOutDate"})
        onText(qryTrackingHist, f, [](const db::Field &f) {
            return f.isNull() ? QString()
                              : db::formatDateTime(db::displayFormats().shortDateFormat, f.asDateTime());
        });
    for (const char *f : {"CheckInTime", "CheckOutTime"})
        onText(qryTrackingHist, f, timeText);
    // Officer log entries keep the whole moment in TIME, as visitors added by earlier versions did
    // (a visitor's TIME is its time of day); their columns and fields show the time alone.
    for (db::DataSet *d : {static_cast<db::DataSet *>(qryJL_TVX_XRef),
                           static_cast<db::DataSet *>(qryOfficerLog), static_cast<db::DataSet *>(qryVisit)})
        db::chainEvent(d->afterOpen, [](db::DataSet &ds) {
            if (db::Field *f = ds.findField(QStringLiteral("TIME")))
                f->displayFormat = db::displayFormats().longTimeFormat;
        });
    for (const char *f : {"CaseLength", "CaseCreditForTimeServed", "CaseTimePerWeek", "CaseTimeServed",
                          "CaseTimeWorked", "CaseTimeCredited", "CaseTimeRemaining"})
        onText(qryCases, f, durationOrEmpty);
    // A negative bond amount on a charge means none was set.
    onText(qryInmatesCharges, "BondAmount", [](const db::Field &f) {
        // A masked charge arrives with a null amount, so its bond cell stays blank like that of a
        // charge with none set. An amount of exactly 0 is not negative and is still shown as
        // money.
        const db::Money m = db::Money::fromVariant(f.value());
        if (f.isNull() || m.units() < 0) return QString();
        return m.toCurrencyText();
    });
}

// Counts the days between the booking and the release, or today's midnight for a booking without a
// release date. Unlike ConfinmentDays it does not count both ends: 1 March to 4 March gives 3 here
// and 4 there. A row being edited and a row without a booking date give 0.
int TdtmTarvex::GetDaysServe(db::DataSet &d) {
    if (d.isEditing()) return 0;
    const db::Field *booked = d.findField(QStringLiteral("BookDate"));
    if (!booked || booked->isNull()) return 0;
    const db::Field *released = d.findField(QStringLiteral("RelDate"));
    const QDateTime until =
        released && !released->isNull() ? released->asDateTime() : QDateTime(now().date(), QTime(0, 0));
    // Works in fractions of a day because stored dates may carry a time. A local day of 23 hours
    // at a clock change gives a fraction as well, for example 2.96, which the rounding below
    // brings back to 3.
    const double days = booked->asDateTime().msecsTo(until) / 86400000.0;
    // Halves go to the even number, so 2.5 becomes 2 and 3.5 becomes 4. The sign is dropped: a
    // booking dated two days ahead shows 2, not -2.
    return int(std::abs(std::nearbyint(days))); // halves to the even neighbour
}

void TdtmTarvex::qryTarvex_MainGridAfterScroll(db::DataSet &) {
    // Every move restarts the countdown: a burst of moves refreshes the panels once.
    tmrMasterDetailRefresh->stop();
    tmrMasterDetailRefresh->setInterval(400);
    // With moves at 0, 200 and 500 milliseconds the first two countdowns are abandoned, and the
    // panels refresh once, at about 900.
    tmrMasterDetailRefresh->start();
}

void TdtmTarvex::tmrMasterDetailRefreshTimer() {
    RefreshDetailTablesInUse();
    tmrMasterDetailRefresh->stop();
    tmrMasterDetailRefresh->setInterval(400);
}

void TdtmTarvex::RefreshDetailTablesInUse() {
    try {
        // Only tests that a source has been chosen. Which one it is makes no difference, since the
        // refresh reads its numbers from the main list.
        if (xsJailDataSourceInUse)
            RefreshMainGridDetails();
        else
            ui::MessageBox::warning(QStringLiteral(
                "Warning.. RefreshDetailsTablesInUse() called and \r\nxsDatatSourceInUse = nil"));
    } catch (const std::exception &) {
        // The panels keep what they showed; the next move of the list tries again.
    }
}

// Hands the current row's booking number to the charges and its person number to the earlier
// bookings. When the list is closed or empty both numbers stay empty, so the panels are cleared
// instead of showing the previous person's records.
void TdtmTarvex::RefreshMainGridDetails() {
    QString bookNo, korvid;
    if (qryTarvex_MainGrid->isActive() && !qryTarvex_MainGrid->isEmpty()) {
        bookNo = qryTarvex_MainGrid->fieldByName(QStringLiteral("BOOKNO"))->asString();
        korvid = qryTarvex_MainGrid->fieldByName(QStringLiteral("KORVID"))->asString();
    }
    ReopenWithParam(qryInmatesCharges, QStringLiteral("BookNo"), bookNo);
    ReopenWithParam(qryPrevBookings, QStringLiteral("KORVID"), korvid);
}

// Expects qryEvent to stand on the event to be shown. Reports and tickets are found by booking and
// event number, persons by the event's unique key.
void TdtmTarvex::RefreshEventDetails() {
    const QString bookNo = qryEvent->fieldByName(QStringLiteral("BOOKNO"))->asString();
    const QString eventNo = qryEvent->fieldByName(QStringLiteral("EVENTNO"))->asString();
    // The parameter names are separated by a semicolon and matched with the values by position, so
    // both lists have to keep the same order.
    ReopenWithParam(qryTvxDispln, QStringLiteral("BookNo;EventNo"), QVariantList{bookNo, eventNo});
    // A copy shows the persons of the event it was copied from. The same event's persons stay on
    // the person chosen.
    const QString link = qryEvent->fieldByName(QStringLiteral("LINK_TO_TVXEVNPER"))->asString().trimmed();
    const QString persons =
        link.isEmpty() ? qryEvent->fieldByName(QStringLiteral("UNIQUEKEY"))->asString() : link;
    // Compares with the key the list was last opened for. A copy and its original resolve to the
    // same key, so moving between them also keeps the chosen person.
    if (qryEvnPer->isActive() && qryEvnPer->param(QStringLiteral("EVNT_UNIQUEKEY")).toString() == persons)
        ReopenKeepPosition(qryEvnPer);
    else
        ReopenWithParam(qryEvnPer, QStringLiteral("EVNT_UNIQUEKEY"), persons);
    ReopenWithParam(qryTvxTickets, QStringLiteral("BookNo;EventNo"), QVariantList{bookNo, eventNo});
}

// Runs in two stages. The six counts of current bookings are read at once and written to the
// captions, then the released count is started in the background and fills in its caption when it
// arrives. iGridIndex is the tab to select after the first stage.
void TdtmTarvex::UpdateTabsInmatesCountCaption(int iGridIndex) {
    ui::WaitCursor wait;
    // Without a connected list display the text is dropped. The test is made on each call, so a
    // count arriving late goes by the display connected at that moment.
    auto caption = [this](int tab, const QString &text) {
        if (m_listDisplay) m_listDisplay->SetInmateTabCaption(tab, text);
    };
    // Serves both stages: the exception handler calls it directly, and the background read gets it
    // as its error callback. It leaves the shared query closed and without a statement and puts
    // the normal cursor back.
    auto failed = [this](const QString &message) {
        ui::MessageBox::warning(message);
        qryInmateCountRefresh->close();
        qryInmateCountRefresh->setSql(QString());
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::error(message + QStringLiteral(" On: TdtmTarvex.UpdateTabsInmatesCountCaption"));
    };
    try {
        // The current bookings' six counts in one reading of the facility's rows: one statement
        // instead of six round trips to the server on every refresh.
        qryInmateCountRefresh->close();
        // The columns are read by position below, so their order is fixed by the captions. SUM
        // over no rows is null, hence COALESCE, which gives 0 for a facility without bookings. The
        // groups overlap: a checked-in, unreleased federal weekender adds one each to CIN, WIN and
        // FED. A row with both NAMERELEAS and CHECKEDIN set counts neither as in nor as out. A
        // null JURISDICTIONCODE never counts as another jurisdiction.
        qryInmateCountRefresh->setSql(QStringLiteral(
            "SELECT COALESCE(SUM(CASE WHEN NAMERELEAS = 0 AND CHECKEDIN = 1 THEN 1 ELSE 0 END), 0) AS CIN, "
            "COALESCE(SUM(CASE WHEN NAMERELEAS = 1 AND CHECKEDIN = 0 THEN 1 ELSE 0 END), 0) AS COUT, "
            "COALESCE(SUM(CASE WHEN WEEKENER = 1 AND NAMERELEAS = 0 AND CHECKEDIN = 1 THEN 1 ELSE 0 END), 0) AS WIN, "
            "COALESCE(SUM(CASE WHEN WEEKENER = 1 AND NAMERELEAS = 1 AND CHECKEDIN = 0 THEN 1 ELSE 0 END), 0) AS WOUT, "
            "COALESCE(SUM(CASE WHEN FEDERAL = 1 AND NAMERELEAS = 0 THEN 1 ELSE 0 END), 0) AS FED, "
            "COALESCE(SUM(CASE WHEN OTHERCOUNTY = 1 AND NAMERELEAS = 0 AND JURISDICTIONCODE <> :ABBREV THEN 1 "
            "ELSE 0 END), 0) AS OTHER "
            "FROM TARVEX (READUNCOMMITTED) WHERE FACICODE = :FACICODE AND BOOKNO IS NOT NULL"));
        qryInmateCountRefresh->setParam(QStringLiteral("FACICODE"), xsFacilityID);
        qryInmateCountRefresh->setParam(QStringLiteral("ABBREV"), GetAgencyInfo(QStringLiteral("ABBREV")));
        qryInmateCountRefresh->open();
        QStringList n;
        for (int i = 0; i < 6; ++i)
            n << QString::number(qryInmateCountRefresh->field(i)->asInteger());
        qryInmateCountRefresh->close();
        const QString &in = n[0];
        caption(0, QStringLiteral("All Inmates In (") + in + QStringLiteral(") /") + QStringLiteral(" Out (") + n[1] +
                       QStringLiteral(")"));
        caption(1, QStringLiteral("Weekenders In (") + n[2] + QStringLiteral(")") +
                       QStringLiteral(" / Weekenders Out (") + n[3] + QStringLiteral(")"));
        caption(2, QStringLiteral("Federal Inmates(") + n[4] + QStringLiteral(")"));
        caption(3, QStringLiteral("Other Jurisdictions Inmates(") + n[5] + QStringLiteral(")"));
        // Kept even when no list display is connected, so the number is current for other users of
        // the module.
        xiInmatesOnJail = in.toInt();
        if (m_listDisplay) {
            m_listDisplay->SetStatusPanelText(4, QStringLiteral("Inmates In Jail [ ") + in +
                                                     QStringLiteral(" ]"));
            m_listDisplay->SelectInmateTab(iGridIndex);
        }
    } catch (const std::exception &e) {
        failed(messageOf(e));
        // A failure in the first stage ends the refresh here, so the slow released count is not
        // started as well.
        return;
    }
    // The released bookings are the whole history (hundreds of thousands of rows): their count is
    // read on a connection of its own while the window goes on, and its caption follows.
    if (!m_releasedCount) m_releasedCount = new db::AsideRead(this);
    db::Params p;
    p.set(QStringLiteral("FACICODE"), xsFacilityID);
    // Both callbacks are handed over by value, because the local lambdas are gone by the time the
    // answer comes. The reader object is created once, with this module as its parent, and reused
    // for later refreshes.
    m_releasedCount->read(
        *qryInmateCountRefresh->connection(),
        QStringLiteral("SELECT COUNT(BOOKNO) AS CNT FROM TVXHISTO (READUNCOMMITTED) "
                       "WHERE FACICODE = :FACICODE AND NAMERELEAS = 1"),
        p,
        [caption](const QVariant &v) {
            caption(4, QStringLiteral("Released Inmates(") + QString::number(v.toLongLong()) + QStringLiteral(")"));
        },
        failed);
}

// Answers true at once when no released count was ever started. Otherwise the answer is that of
// the background reader for the given time.
bool TdtmTarvex::WaitForReleasedCount(int timeoutMs) {
    return !m_releasedCount || m_releasedCount->wait(timeoutMs);
}

// Looks only at current bookings, and the facility has to match as well as the number. The result
// is cleared first, so it is empty for a released booking, for a booking in another facility and
// after a failure that has been shown.
void TdtmTarvex::GetInmateCellNo(const QString &sBookNo, const QString &sFacicode, QString &sCellNo) {
    sCellNo.clear();
    try {
        qryGeneric3->close();
        qryGeneric3->setSql(
            QStringLiteral("SELECT CELLNO FROM TARVEX WHERE FACICODE = :FACICODE AND BOOKNO = :BOOKNO"));
        qryGeneric3->setParam(QStringLiteral("FACICODE"), sFacicode);
        qryGeneric3->setParam(QStringLiteral("BOOKNO"), sBookNo);
        qryGeneric3->open();
        if (!qryGeneric3->isEmpty()) sCellNo = qryGeneric3->fieldByName(QStringLiteral("CELLNO"))->asString();
        qryGeneric3->close();
    } catch (const std::exception &e) {
        qryGeneric3->close();
        ui::MessageBox::error(messageOf(e) + QStringLiteral(" On TdtmTarvex.GetInmateCellNo"));
    }
}

// Works for current and released bookings alike, because the statement reads both tables. An
// unknown number or a failure leaves the name empty. The text can end in a blank when there is no
// middle name, as the statement does not trim the whole.
void TdtmTarvex::GetInmateFullName(const QString &sBookNo, QString &sFullName) {
    sFullName.clear();
    try {
        ReopenWithParam(qryGetInmateFullName, QStringLiteral("BOOKNO"), sBookNo);
        if (!qryGetInmateFullName->isEmpty())
            sFullName = qryGetInmateFullName->fieldByName(QStringLiteral("FullName"))->asString();
        qryGetInmateFullName->close();
    } catch (const std::exception &e) {
        qryGetInmateFullName->close();
        ui::MessageBox::error(messageOf(e) + QStringLiteral(" On TdtmTarvex.GetInmateFullName"));
    }
}

// Stores whichever of the two booking rows is being edited, and with nothing to store it answers
// true. The rows are posted one after the other without a common transaction: if the second fails,
// the first stays stored and the answer is false.
bool TdtmTarvex::SaveInmateRecord() {
    try {
        for (db::DataSet *d :
             {static_cast<db::DataSet *>(tblTarvex), static_cast<db::DataSet *>(qryTvxHisto)})
            if (d->isEditing()) d->post();
        return true;
    } catch (const std::exception &e) {
        ui::MessageBox::error(messageOf(e) + QStringLiteral(" / Procedure: TdtmTarvex.SaveInmateRecord"));
        return false;
    }
}

// Takes the first row of a newest-first list. Rows without a picture are excluded by the
// statement, so an older picture is returned when the newest record has none. An empty result
// means either no picture of that type or a failure already shown.
QByteArray TdtmTarvex::GoGetPersonMugShot(const QString &sMNINO, const QString &sImageType) {
    try {
        const QList<QVariantList> rows = dbJAIL->rows(
            QStringLiteral("SELECT mg.KORVID, mg.IMAGE01 FROM MNI.dbo.MNI_Mug mg (READUNCOMMITTED) WHERE "
                           "mg.KORVID = :korvid AND mg.IMAGE_TYPE = :image_type AND mg.IMAGE01 IS NOT NULL "
                           "ORDER BY mg.DATE DESC, mg.TIME DESC"),
            {{QStringLiteral("korvid"), sMNINO}, {QStringLiteral("image_type"), sImageType}});
        return rows.isEmpty() ? QByteArray() : rows.first().value(1).toByteArray();
    } catch (const std::exception &e) {
        ui::MessageBox::error(messageOf(e));
        return {};
    }
}

// Copies the person's newest picture of one type from the name index into the current booking row.
// sMessage is only the name of the type as the user reads it in the message. bShowMessage silences
// the two expected outcomes, no person and no picture, but not errors.
bool TdtmTarvex::Synch_MUG_W_MNI(const QString &sMNINO, const QString &sImageType, const QString &sMessage,
                                 bool bShowMessage) {
    try {
        if (sMNINO.trimmed().isEmpty()) {
            if (bShowMessage)
                ui::MessageBox::warning(
                    QStringLiteral("An inmate has not been assigned to this Booking Record."));
            return false;
        }
        const QByteArray picture = GoGetPersonMugShot(sMNINO, sImageType);
        if (picture.isEmpty()) {
            if (bShowMessage)
                ui::MessageBox::information(QStringLiteral("There is no mugshot of Type [ ") + sMessage +
                                            QStringLiteral(" ] available."));
            return false;
        }
        // The row has to be in edit state before the picture is written into it. If the user was
        // already editing, the post below stores those changes along with the picture.
        if (!tblTarvex->isEditing()) tblTarvex->edit();
        if (setBookingPicture(picture, sImageType)) tblTarvex->post();
        return true;
    } catch (const std::exception &e) {
        ui::MessageBox::warning(messageOf(e) + QStringLiteral("/ Procedure : TdtmTarvex.Synch_MUG_W_MNI"));
        return false;
    }
}

// Changes the case the dataset stands on. The codes are 0 open, 1 close, 2 dismiss, 3 switch the
// bond's satisfied flag, 4 switch the fine's, and 5 mark the first appearance as done. ACTIVE and
// CANCEL are always set as a pair, and the sentencing module reads them: an active, uncancelled
// case without an end keeps the release time empty.
void TdtmTarvex::OpenCloseOrCancelCase(int iWhatToDo) {
    try {
        qryCases->edit();
        auto flag = [this](const char *name) { return qryCases->fieldByName(QLatin1String(name)); };
        // True means go on. A case whose CaseGroup is 0 passes without a question; otherwise the
        // user has to agree. A refusal cancels the edit begun above, so the caller can simply
        // return without leaving the case in edit state.
        auto sentenced = [&](const char *question) {
            if (flag("CaseGroup")->asInteger() == 0) return true;
            if (ui::MessageBox::confirm(QLatin1String(question))) return true;
            qryCases->cancel();
            return false;
        };
        bool movesToo = false;
        switch (iWhatToDo) {
        case 0:
            flag("ACTIVE")->setValue(true);
            flag("CANCEL")->setValue(false);
            break;
        case 1:
            if (!sentenced(
                    "A Sentence has already been set for this Case, Are you sure you want to Close it?"))
                return;
            flag("ACTIVE")->setValue(false);
            flag("CANCEL")->setValue(false);
            break;
        case 2:
            if (!sentenced(
                    "A Sentence has already been set for this Case, Are you sure you want to Dismiss?"))
                return;
            flag("ACTIVE")->setValue(false);
            flag("CANCEL")->setValue(true);
            break;
        case 3:
            flag("BONDSATISFIED")->setValue(!flag("BONDSATISFIED")->asBoolean());
            break;
        case 4:
            flag("FINESATISFIED")->setValue(!flag("FINESATISFIED")->asBoolean());
            break;
        case 5:
            flag("FIRSTAPPEARANCEDONE")->setValue(true);
            movesToo = true;
            break;
        default:
            // An unknown code changes no flag, but the case is still posted and the list reopened.
            break;
        }
        // The case and its moves change together.
        bool movesDone = false;
        db::inTransaction(*dbJAIL, [&] {
            qryCases->post();
            if (movesToo) movesDone = SetPendingInmMovesDone(xsTvxNO, xsTvxMNINO);
        });
        // Shown only after the transaction has ended, so it is not held open while the user reads
        // the message.
        if (movesDone)
            ui::MessageBox::information(
                QStringLiteral("Related First Appearance Pending Movements have been set as Completed"));
        ReopenKeepPosition(qryCases);
    } catch (const std::exception &e) {
        // After a failed post the case would otherwise stay in edit state and carry the rejected
        // values into the next action.
        if (qryCases->isEditing()) qryCases->cancel();
        ui::MessageBox::warning(messageOf(e) +
                                QStringLiteral(" / Procedure : TdtmTarvex.OpenCloseOrCancelCase"));
    }
}

// Marks the booking's moves with FirstAppear = 1 as complete and not cancelled. True means that
// the statement ran, not that a move was found: a booking without such moves gives true as well.
// Errors are shown here and answered with false.
bool TdtmTarvex::SetPendingInmMovesDone(const QString &sBookNo, const QString &sMNINo) {
    Q_UNUSED(sMNINo); // the booking number alone names the moves
    try {
        dbJAIL->execute(QStringLiteral("UPDATE TVXMOVE SET COMPLETE = :COMPLETE, CANCELED = :CANCELED WHERE "
                                       "BOOKNO = :BOOKNO AND FirstAppear = 1"),
                        {{QStringLiteral("COMPLETE"), true},
                         {QStringLiteral("CANCELED"), false},
                         {QStringLiteral("BOOKNO"), sBookNo}});
        return true;
    } catch (const std::exception &e) {
        ui::MessageBox::warning(messageOf(e) +
                                QStringLiteral(" / Procedure: TdtmTarvex.SetPendingInmMovesDone"));
        return false;
    }
}

// --- logs ---------------------------------------------------------------------------------------

bool TdtmTarvex::DeleteTransportationRec() {
    try {
        if (!qryTvxMove->isActive() || qryTvxMove->isEmpty()) {
            ui::MessageBox::message(QStringLiteral("There are no records available to delete."));
            return false;
        }
        if (!ui::MessageBox::confirm(
                QStringLiteral("Are you sure you want to delete the selected Movement \r\nRecord?")))
            return false;
        qryTvxMove->remove();
        return true;
    } catch (const std::exception &e) {
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" / Procedure : TdtmTarvex.DeleteTransportationRec"));
        return false;
    }
}

bool TdtmTarvex::WriteTarvexTransLog(const QString &Key1, const QString &Key2, const QString &Key3,
                                     const QString &Note2, const QString &Event_Table,
                                     TkvxTransEventType Event) {
    // Opens the log dataset when closed (it stays open) and reports its own failure.
    return AppendTransLogRow(qryJailTransLog, UserTransEvent(xsTvxUserName, Key1, Key2, Key3, Event_Table,
                                                      GetLogModuleName(), Note2, Event));
}

// Appends one row to the error log and leaves the dataset open for the next entry. Failures are
// passed on to the caller rather than shown or logged here.
void TdtmTarvex::ErroLoggingEntry(const QString &sDescription, const QString &sModule,
                                  const QString &sPlace) {
    if (!qryErrorLog->isActive()) qryErrorLog->open();
    qryErrorLog->append();
    // One reading of the clock fills both columns: DATE gets the day at midnight and TIME the
    // whole moment, so the two always agree.
    const QDateTime t = now();
    qryErrorLog->fieldByName(QStringLiteral("DATE"))->setValue(QDateTime(t.date(), QTime(0, 0)));
    qryErrorLog->fieldByName(QStringLiteral("TIME"))->setValue(t);
    qryErrorLog->fieldByName(QStringLiteral("DESCRIPTION"))->setValue(sDescription);
    qryErrorLog->fieldByName(QStringLiteral("MODULE"))->setValue(sModule);
    qryErrorLog->fieldByName(QStringLiteral("ERRORPLACE"))->setValue(sPlace);
    try {
        qryErrorLog->post();
    } catch (...) {
        // Leave no half-made row behind for the next entry; the caller's handler reports the failure.
        qryErrorLog->cancel();
        throw;
    }
}

namespace {
// Points a list opened for a record's number that was provisional at the stored one: its parameter
// changes, and a row being added for it takes the stored number too.
void followNumber(db::DataSet *d, const QString &param, const QString &field, const QString &shown,
                  const QString &stored) {
    // Does nothing unless the list was opened for exactly the provisional number. With 1041 shown
    // and 1042 stored, a list on 1041 moves to 1042, while one the user has since opened for 1030
    // stays where it is.
    if (d->param(param).toString() != shown) return;
    d->setParam(param, stored);
    // A row being filled in must not be lost, so the list is not reopened here. Only the row's own
    // number changes, and only if it still holds the provisional one. A list that is merely open
    // is read again, and a closed one just keeps the new parameter for its next opening.
    if (d->isEditing()) {
        if (db::Field *f = d->findField(field); f && f->asString() == shown) f->setValue(stored);
    } else if (d->isActive()) {
        d->close();
        d->open();
    }
}
} // namespace

// Ties each dataset to its kind of number and, where something depends on that number, to a
// callback receiving the number shown and the number stored. Called once from the constructor,
// after the datasets named here exist.
void TdtmTarvex::numberNewRows() {
    // A new record takes its number as it is stored; the one shown while it was filled in may have
    // been taken meanwhile by another workstation, and what followed it follows the stored one.
    auto follow = [](QString &current) {
        // Keeps a reference to the variable, not a copy, because the current number has to be
        // changed long after this call. The variables passed below must therefore live as long as
        // the datasets. The comparison leaves the variable alone if the user has moved to another
        // record meanwhile.
        return [&current](const QString &shown, const QString &stored) {
            if (current == shown) current = stored;
        };
    };
    // A case has dependants: charges, dispositions and victims are opened by its number. All three
    // have to follow, or a charge added straight after the case would be stored under the number
    // shown earlier. The victims list takes the number through a parameter with a name of its own.
    NumberNewRows(*qryCases, TvxNumberKind::Case, [this](const QString &shown, const QString &stored) {
        if (xsTvxCASENO == shown) xsTvxCASENO = stored;
        const QString caseNo = QStringLiteral("CASENO");
        followNumber(qryCharges, QStringLiteral("CaseNo"), caseNo, shown, stored);
        followNumber(qryTvxDispo, QStringLiteral("CaseNo"), caseNo, shown, stored);
        followNumber(qryVictims, QStringLiteral("VICTIMCASENO"), caseNo, shown, stored);
    });
    NumberNewRows(*qryCharges, TvxNumberKind::Charge, follow(xsTvxCHARGENO));
    NumberNewRows(*qryEvent, TvxNumberKind::Event, follow(xsTvxEVNNO));
    // Nothing here keeps a ticket's number as the current one, so it needs no callback. The same
    // holds for moves below.
    NumberNewRows(*qryTvxTickets, TvxNumberKind::Ticket);
    NumberNewRows(*qryMedical, TvxNumberKind::Medical, follow(xsTvxMEDNO));
    // The items of a property record are opened by its number, so they follow it in the same way
    // as the charges follow their case.
    NumberNewRows(*qryProperty, TvxNumberKind::Property, [this](const QString &shown, const QString &stored) {
        if (xsPROPERTYNO == shown) xsPROPERTYNO = stored;
        followNumber(qryPropItems, QStringLiteral("PropertyNo"), QStringLiteral("PROPERTYNO"), shown, stored);
    });
    NumberNewRows(*qryPropItems, TvxNumberKind::PropItem, follow(xsPROPITEMNO));
    NumberNewRows(*qryTvxMove, TvxNumberKind::Move);
    // Disciplinary reports are numbered by a routine of their own instead of a TvxNumberKind.
    NumberDisciplinaryReports(*qryTvxDispln);
}
