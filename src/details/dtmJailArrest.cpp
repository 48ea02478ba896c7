/*
 * Opens the arrest database and serves one person's arrest reports through a master dataset whose
 * current row drives three detail datasets. OpenPersonReports sets the person and reopens the
 * master, then the details; HideReport changes the master's filter and goes back through
 * OpenPersonReports, so it works on the person last opened. The bond questions all run through
 * anyBondFlag on a query of their own, so asking them does not move the report the caller stands
 * on.
 */
#include "dtmJailArrest.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/StringDateHelpers.h"
#include "platform/db/DataSet.h"
#include "platform/db/Formats.h"
#include <QDate>

// The constructor does not set this; the code that creates the module has to.
TdtmJailArrest *dtmJailArrest = nullptr;

namespace {

// The report's own columns, its arrestee's name, and the descriptions of its codes: the
// alternate texts for an OTTIC report, the warrant status only for papers that are warrants.
const char *const kArrestSql =
    "SELECT a.*, p.KORVID, p.LNAME, p.FNAME,\n"
    " CASE WHEN a.OTTIC = 1 THEN t3.SHORTDESC ELSE t1.SHORTDESC END AS ArrTypeShortLookup,\n"
    " CASE WHEN a.OTTIC = 1 THEN t3.LONGDESC ELSE t1.LONGDESC END AS ArrTypeLongLookup,\n"
    " CASE WHEN a.ARRESTTYPE IN ('A', 'N') THEN '' ELSE t2.LONGDESC END AS WarStatusLookup\n"
    "FROM Arr_Per p (READUNCOMMITTED)\n"
    "JOIN Arrest a (READUNCOMMITTED) ON a.ARRESTNO = p.ARRESTNO\n"
    "LEFT OUTER JOIN CfgArrType t1 (READUNCOMMITTED) ON t1.TYPEGROUP = 1 AND t1.CODE = a.ARRESTTYPE\n"
    "LEFT OUTER JOIN CfgArrType t2 (READUNCOMMITTED) ON t2.TYPEGROUP = 2 AND t2.CODE = a.WARSTATUS\n"
    "LEFT OUTER JOIN CfgArrType t3 (READUNCOMMITTED) ON t3.TYPEGROUP = 3 AND t3.CODE = a.ARRESTTYPE\n"
    "WHERE p.KORVID = :KORVID AND p.CODE = 'A' &Where\n"
    // Newest first, a report without a date or time last, alike on both backends.
    "ORDER BY CASE WHEN a.ARR_DATE IS NULL THEN 1 ELSE 0 END, a.ARR_DATE DESC, "
    "CASE WHEN a.ARR_TIME IS NULL THEN 1 ELSE 0 END, a.ARR_TIME DESC";

// The report's persons with the date the report's ages count from.
const char *const kPersonsSql = "SELECT p.*, a.ARR_DATE AS REPORTDATE\n"
                                "FROM Arr_Per p (READUNCOMMITTED)\n"
                                "%1 JOIN Arrest a (READUNCOMMITTED) ON a.ARRESTNO = p.ARRESTNO\n"
                                "WHERE p.ARRESTNO = :ARRESTNO%2\n"
                                "ORDER BY COALESCE(p.LNAME, ''), COALESCE(p.FNAME, ''), p.KORVID";

// Takes the place of &Where in kArrestSql, behind fixed conditions, hence the leading AND.
const char *const kHideReport = "AND a.ARRESTNO <> :HIDEARRESTNO";

// Trimmed, so a name stored as blanks counts as empty when the name fields are put together.
QString part(const db::DataSet &d, const char *field) {
    return d.fieldByName(QLatin1String(field))->asString().trimmed();
}

// A person under the victims' juvenile age on the day of the report (today when it has none).
void addIsJuvenile(db::DataSet *d) {
    d->addCalculatedField(QStringLiteral("IsJuvenile"), db::FieldType::Boolean);
    d->onCalcFields = [](db::DataSet &ds) {
        const QDateTime dob = ds.fieldByName(QStringLiteral("DOB"))->asDateTime();
        QDateTime on = ds.fieldByName(QStringLiteral("REPORTDATE"))->asDateTime();
        if (!on.isValid()) on = QDateTime(QDate::currentDate(), QTime(0, 0));
        // Read for each row, so a changed setting counts at the next calculation; 18 applies while
        // there is no configuration module.
        const int limit = dtmMastCfg ? dtmMastCfg->JuvenileVictimAge() : 18;
        // The limit itself is no longer juvenile: with a limit of 18, an age of 17 gives true and
        // 18 gives false. Without a valid birth date the answer is false.
        ds.fieldByName(QStringLiteral("IsJuvenile"))
            ->setValue(dob.isValid() &&
                       AgeInYears(db::dateTimeToString(dob), db::dateTimeToString(on)) < limit);
    };
}

} // namespace

TdtmJailArrest::TdtmJailArrest(QObject *owner) : QObject(owner) {
    setObjectName(QStringLiteral("dtmJailArrest"));
    KvxConfigInfo = new TKvxConfigInfo(this);
    KvxConfigInfo->setObjectName(QStringLiteral("KvxConfigInfo"));
    // Takes KvxConfigInfo, which therefore has to exist first; the queries below in turn need
    // dbArrest.
    dbArrest =
        TKvxSQLDatabase::Create(this, QStringLiteral("dbArrest"), QStringLiteral("ARREST"), KvxConfigInfo);
    // Records the state at this moment. The guard at the end gets the address of this member, not
    // a copy.
    xbBuiltWithDBConnected = dbArrest->isOpen();

    // Hands the same query back so that it can wrap a creation. qryArrest is not passed through
    // it, because its rows can be written.
    auto readOnly = [](TKvxMSQuery *q) {
        q->RecordLocksMake = false;
        q->readOnly = true;
        return q;
    };
    qryArrest = NewModuleQuery(this, "qryArrest", dbArrest, QLatin1String(kArrestSql));
    // The select joins several tables, so the one that takes the changes has to be named.
    qryArrest->setUpdateTable(QStringLiteral("Arrest"));
    db::chainEvent(qryArrest->afterOpen, [](db::DataSet &d) {
        d.fieldByName(QStringLiteral("ARR_DATE"))->displayFormat = db::displayFormats().shortDateFormat;
        d.fieldByName(QStringLiteral("ARR_TIME"))->displayFormat = db::displayFormats().shortTimeFormat;
    });
    for (const char *name : {"NameCalcForward", "NameCalcReverse"})
        qryArrest->addCalculatedField(QLatin1String(name), db::FieldType::String);
    // FNAME "ANN" and LNAME "LEE" give "ANN LEE" and "LEE, ANN"; without a first name both fields
    // read "LEE", with no stray blank or comma.
    qryArrest->onCalcFields = [](db::DataSet &d) {
        const QString last = part(d, "LNAME"), first = part(d, "FNAME");
        d.fieldByName(QStringLiteral("NameCalcForward"))->setValue((first + ' ' + last).trimmed());
        d.fieldByName(QStringLiteral("NameCalcReverse"))
            ->setValue(first.isEmpty() ? last : last + QStringLiteral(", ") + first);
    };

    qryArr_Afss = readOnly(NewModuleQuery(
        this, "qryArr_Afss", dbArrest,
        QStringLiteral("SELECT * FROM Arr_Afss (READUNCOMMITTED) WHERE ARRESTNO = :ARRESTNO ORDER BY FSN")));
    // The outer join keeps a person whose report row is not found; REPORTDATE is then null and the
    // age counts from today. With %2 empty, persons of every code are listed.
    qryArr_Per = readOnly(
        NewModuleQuery(this, "qryArr_Per", dbArrest,
                       QString::fromLatin1(kPersonsSql).arg(QStringLiteral("LEFT OUTER"), QString())));
    // An empty %1 leaves a plain inner join, so here a victim needs an existing report row.
    qryArr_Per_Victims = readOnly(
        NewModuleQuery(this, "qryArr_Per_Victims", dbArrest,
                       QString::fromLatin1(kPersonsSql).arg(QString(), QStringLiteral(" AND p.CODE = 'V'"))));
    for (TKvxMSQuery *d : {qryArr_Afss, qryArr_Per, qryArr_Per_Victims})
        d->setMaster(qryArrest, QStringLiteral("ARRESTNO"));
    addIsJuvenile(qryArr_Per);
    addIsJuvenile(qryArr_Per_Victims);

    // Has no master: the caller names the report, which need not be the current one. Every column
    // listed in the Has... methods below must be selected here.
    qryBondInfo = readOnly(NewModuleQuery(
        this, "qryBondInfo", dbArrest,
        QStringLiteral("SELECT JUDBOND, JUDNONE, JUDCASH, JUDANY, JUDPRO, JUDPTRIQ, JUDPTR, JUDRORSIGN, "
                       "JUDOPTION8, JUDOPTION9, JUDOPTION10, LJBONDFLAG, LEOBOND, LEO_NONE, LEO_ROR, "
                       "LEO_OPTION3, LEO_OPTION4, LEO_OPTION5, LEO_OPTION6, LEO_OPTION7, LEO_OPTION8, "
                       "LEO_OPTION9, LEO_OPTION10 FROM Arrest WHERE ARRESTNO = :ARRESTNO")));
    // Type group 1 is the one kArrestSql joins as t1, so these are the types of reports whose
    // OTTIC is not 1.
    tblCfgArrType = readOnly(NewModuleQuery(
        this, "tblCfgArrType", dbArrest,
        QStringLiteral("SELECT * FROM CfgArrType (READUNCOMMITTED) WHERE TYPEGROUP = 1 AND INCLUDE = 1 "
                       "ORDER BY LONGDESC")));

    // A module stored with its connection open would read the wrong site: the first move ends the
    // program.
    GuardBuiltWithDBConnected(qryArrest, &xbBuiltWithDBConnected);
}

// Clears the global only if it points here, so destroying a second instance leaves the first one
// reachable.
TdtmJailArrest::~TdtmJailArrest() {
    if (dtmJailArrest == this) dtmJailArrest = nullptr;
}

void TdtmJailArrest::OpenPersonReports(const QString &korvid) {
    qryArrest->close();
    qryArrest->setParam(QStringLiteral("KORVID"), korvid);
    qryArrest->open();
    // The details follow the report from now on; they start on the first one.
    const QVariant arrestNo =
        qryArrest->isEmpty() ? QVariant() : qryArrest->value(QStringLiteral("ARRESTNO"));
    // Without a report the number is null. ARRESTNO = NULL matches no row, so the details are open
    // but empty instead of showing the previous person's.
    for (TKvxMSQuery *d : {qryArr_Afss, qryArr_Per, qryArr_Per_Victims}) {
        d->close();
        d->setParam(QStringLiteral("ARRESTNO"), arrestNo);
        d->open();
    }
}

void TdtmJailArrest::HideReport(const QString &arrestNo) {
    const QString number = arrestNo.trimmed();
    // The condition goes in before its value, since :HIDEARRESTNO is in the SQL only through
    // kHideReport. It stays in force for persons opened later, until an empty number removes it.
    qryArrest->setMacro(QStringLiteral("Where"), number.isEmpty() ? QString() : QLatin1String(kHideReport));
    qryArrest->setParam(QStringLiteral("HIDEARRESTNO"), number.isEmpty() ? QVariant() : QVariant(number));
    // The person comes from the query's own parameter, so OpenPersonReports must have run before.
    OpenPersonReports(qryArrest->param(QStringLiteral("KORVID")).toString());
}

void TdtmJailArrest::CloseReports() {
    // The details go first, so none still follows the master when it closes.
    for (TKvxMSQuery *d : {qryArr_Afss, qryArr_Per, qryArr_Per_Victims, qryArrest})
        d->close();
}

db::DataSet *TdtmJailArrest::ArrestReport() {
    // This is the live dataset, not a copy: a caller that moves in it also moves the charges and
    // victims.
    return qryArrest;
}

db::DataSet *TdtmJailArrest::ArrestCharges() {
    return qryArr_Afss;
}

db::DataSet *TdtmJailArrest::ArrestVictims() {
    return qryArr_Per_Victims;
}

bool TdtmJailArrest::anyBondFlag(const QString &arrestNo, std::initializer_list<const char *> flags) {
    try {
        qryBondInfo->close();
        qryBondInfo->setParam(QStringLiteral("ARRESTNO"), arrestNo);
        qryBondInfo->open();
        bool any = false;
        // An unknown report number gives no row and so the answer false.
        if (!qryBondInfo->isEmpty())
            for (const char *f : flags)
                any = any || qryBondInfo->fieldByName(QLatin1String(f))->asBoolean();
        qryBondInfo->close();
        return any;
    } catch (const std::exception &) {
        // Without the bond columns the report counts as having no such bond.
        qryBondInfo->close();
        return false;
    }
}

bool TdtmJailArrest::HasLEOBondInfo(const QString &arrestNo) {
    return anyBondFlag(arrestNo,
                       {"LEO_NONE", "LEO_ROR", "LEO_OPTION3", "LEO_OPTION4", "LEO_OPTION5", "LEO_OPTION6",
                        "LEO_OPTION7", "LEO_OPTION8", "LEO_OPTION9", "LEO_OPTION10"});
}

bool TdtmJailArrest::HasJudgeBondInfo(const QString &arrestNo) {
    return anyBondFlag(arrestNo, {"JUDNONE", "JUDCASH", "JUDANY", "JUDPRO", "JUDPTRIQ", "JUDPTR",
                                  "JUDRORSIGN", "JUDOPTION8", "JUDOPTION9", "JUDOPTION10", "LJBONDFLAG"});
}

bool TdtmJailArrest::HasNoBond(const QString &arrestNo) {
    // Either flag is enough. Both also stand in the lists above, so a report with only LEO_NONE
    // set answers true here and in HasLEOBondInfo.
    return anyBondFlag(arrestNo, {"JUDNONE", "LEO_NONE"});
}
