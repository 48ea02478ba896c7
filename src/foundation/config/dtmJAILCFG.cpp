/*
 * Builds the jail program's configuration module: one shared configuration object, two database
 * connections on it, and the named datasets that screens and reports open on those connections.
 * The constructor wires the handlers that give new rows a key, compute display fields and enforce
 * rules, then finds the configuration folder and applies the site's date and time formats. The
 * option readers depend on that folder. The remaining methods ask for facilities, keep property
 * containers' availability, and answer small questions about fees, vendors and locations;
 * onConnection lends the scratch query qryCFGGeneric to a caller's connection and puts it back
 * afterwards.
 */
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/PelorinIni.h"
#include "platform/db/Formats.h"
#include "platform/ui/LookupDialog.h"
#include "platform/ui/MessageBox.h"
#include <QApplication>
#include <QDir>
#include <QFileInfo>

// The constructor does not set this pointer. The destructor clears it, but only when it points to
// the module being destroyed.
TdtmJAILCFG *dtmJAILCFG = nullptr;

namespace {

const char *const kJailConfigIni = "JAILCONFIG.ini";
const char *const kUISettingsIni = "TarvexUISettings.ini";

// The file of that name in the folder, its name matched without regard to case; empty when none.
QString fileNoCase(const QString &folder, const QString &name) {
    // An empty folder must stop here, because QDir would take it as the current directory. The
    // result is the bare name as spelled on disk, without the folder, and the first match wins.
    if (folder.isEmpty()) return {};
    const QStringList entries = QDir(folder).entryList(QDir::Files);
    for (const QString &e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return e;
    return {};
}

// Fallback texts of the check-in/out reasons kept for booking, release and weekends.
QString checkInOutReasonText(const db::Field &code, const db::Field &text) {
    // For these four codes the fixed text wins over whatever the row stores; a row with code -3
    // reads In For Weekend even if its own text differs.
    switch (code.asInteger()) {
    case -1:
        return QStringLiteral("Booked");
    case -2:
        return QStringLiteral("Released");
    case -3:
        return QStringLiteral("In For Weekend");
    case -4:
        return QStringLiteral("Out For Weekend");
    default:
        return text.asString();
    }
}

QString availableText(const db::Field &f) {
    // Without this test an empty bed list would still show one of the two texts.
    if (f.dataSet()->isEmpty()) return {};
    return f.asBoolean() ? QStringLiteral("Available") : QStringLiteral("In Use");
}

} // namespace

// GetFees takes only these names, so a new fee column must be added here before it can be read.
const QStringList &GlobalFeeColumns() {
    static const QStringList columns{QStringLiteral("BOOKINGFEE"), QStringLiteral("DAILYFEE"),
                                     QStringLiteral("MEDICALVISITFEE"), QStringLiteral("PRESCRIPTIONFEE"),
                                     QStringLiteral("IDCARDFEE")};
    return columns;
}

// The order matters: KvxConfigInfo comes first because both connections are created on it, and the
// datasets come last because each needs its connection. KvxConfigInfo loads the ini file in its
// own constructor, outside the try block below, so a missing file throws out of this constructor.
// The module is the owner passed to each of them.
TdtmJAILCFG::TdtmJAILCFG(QObject *owner) : QObject(owner) {
    setObjectName(QStringLiteral("dtmJAILCFG"));
    KvxConfigInfo = new TKvxConfigInfo(this);
    KvxConfigInfo->setObjectName(QStringLiteral("KvxConfigInfo"));
    dbJail = TKvxSQLDatabase::Create(this, QStringLiteral("dbJail"), QStringLiteral("JAIL"), KvxConfigInfo);
    dbCFG = TKvxSQLDatabase::Create(this, QStringLiteral("dbCFG"), QStringLiteral("CFG"), KvxConfigInfo);
    // Routines and prompts that open their own connection (the cell-range prompt) ask this
    // module's configuration for the program's connection string.
    SetProgramConnectionFactory([config = KvxConfigInfo](const QString &programId) -> std::unique_ptr<db::Connection> {
        // Each call makes a new connection that the caller owns. The function holds a plain
        // pointer to this module's configuration object, so the destructor must take the function
        // back.
        auto c = std::make_unique<TKvxSQLDatabase>();
        c->SetProgramName(programId);
        c->SetKvxConfigInfo(config);
        return c;
    });

    // Datasets are made through these two helpers so that each gets the handler that fills
    // UniqueKey on insert. The rule checks below compare rows by that key, so a dataset made
    // without it would break them.
    auto query = [this](const char *name, TKvxSQLDatabase *c, const QString &sql) {
        TKvxMSQuery *q = NewModuleQuery(this, name, c, sql);
        q->afterInsert = &TdtmJAILCFG::AllDataSetsAfterInsert;
        return q;
    };
    auto table = [this](const char *name, TKvxSQLDatabase *c, const char *tableName, const char *order) {
        TKvxMSTable *t = NewModuleTable(this, name, c, tableName, order);
        t->afterInsert = &TdtmJAILCFG::AllDataSetsAfterInsert;
        return t;
    };

    // facilities and housing
    tblCFGFACI = table("tblCFGFACI", dbJail, "CFGFACI", "FACILITYID");
    // Moving in the facility table is where a module built with open connections is caught.
    tblCFGFACI->afterScroll = [this](db::DataSet &d) { tblCFGFACIAfterScroll(d); };
    tblCFGDOORMS = table("tblCFGDOORMS", dbJail, "CFGDORMS", "FACILITYID");
    qryDorm = query("qryDorm", dbJail,
                    QStringLiteral("SELECT * FROM CFGDORMS (READUNCOMMITTED) WHERE FACILITYID = :FACILITYID "
                                   "ORDER BY DORMCODE"));
    tblCFGCELL =
        query("tblCFGCELL", dbJail,
              QStringLiteral("SELECT C.*, L.LevelName FROM CfgCell C LEFT JOIN CfgCustodyLevels L ON "
                             "C.CfgCustodyLevelsFKey = L.UniqueKey ORDER BY C.FacilityID, C.DormCode"));
    // The query joins the custody level's name to the cell, so the table that edits go to is
    // named.
    tblCFGCELL->setUpdateTable(QStringLiteral("CfgCell"));
    QryCell = query("QryCell", dbJail, {});
    qryGenericCellInfo = query("qryGenericCellInfo", dbJail, {});
    // The weekly time fields show nothing for an empty or zero time.
    QryCell->afterOpen = [](db::DataSet &d) {
        static const char *days[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
        // Covers SUN_FROM to SAT_TO. The query has no SQL of its own and callers supply it, so a
        // column may be absent; such a field is skipped.
        for (const char *day : days) {
            for (const char *end : {"_FROM", "_TO"}) {
                db::Field *f = d.findField(QLatin1String(day) + QLatin1String(end));
                if (!f) continue;
                f->onGetText = [](const db::Field &x) {
                    if (x.isNull()) return QString();
                    const QTime t = x.asDateTime().time();
                    // Midnight stands for no time here, so a period that really starts at 00:00
                    // shows blank as well.
                    if (!t.isValid() || t == QTime(0, 0)) return QString();
                    return db::formatDateTime(db::displayFormats().shortTimeFormat, x.asDateTime());
                };
            }
        }
    };
    tblCFGBED = table("tblCFGBED", dbJail, "CFGBED", "BEDDESC");
    qryBed = query(
        "qryBed", dbJail,
        QStringLiteral("SELECT * FROM CFGBED (READUNCOMMITTED) WHERE CELLKEY = :CELLKEY ORDER BY BEDNO"));
    for (db::DataSet *beds : {static_cast<db::DataSet *>(tblCFGBED), static_cast<db::DataSet *>(qryBed)})
        beds->afterOpen = [](db::DataSet &d) {
            if (db::Field *f = d.findField(QStringLiteral("AVAILABLE"))) f->onGetText = availableText;
        };
    tblCfgCustodyLevels = table("tblCfgCustodyLevels", dbJail, "CfgCustodyLevels", "LevelName");

    // property
    tblCFGPROPL = query("tblCFGPROPL", dbJail,
                        QStringLiteral("SELECT LOCKEY, LOCATIONCODE, LOCATION, ALLOW, ONLOC, AVAILABLE, "
                                       "DefaultLocation, UNIQUEKEY FROM [Jail].[dbo].[CFGPROPL] ORDER BY "
                                       "LOCATIONCODE"));
    tblCFGPROPC = query("tblCFGPROPC", dbJail,
                        QStringLiteral("SELECT * FROM CFGPROPC WHERE LOCKEY = :LOCKEY ORDER BY LOCATIONCODE, "
                                       "CONTAINER"));
    // The master's LOCKEY fills the parameter of the same name, so the containers follow the
    // current location.
    tblCFGPROPC->setMaster(tblCFGPROPL, QStringLiteral("LOCKEY"));
    // Containers of a location that no current booking uses, and those holding this booking's items.
    qryContainers = query(
        "qryContainers", dbJail,
        QStringLiteral(
            "SELECT C.CONTAINERID, C.LOCKEY, C.LOCATIONCODE, C.CONTAINER, C.AVAILABLE, C.UNIQUEKEY, "
            "'Available' AS STATUS FROM CFGPROPC C (READUNCOMMITTED) WHERE C.LOCKEY = :LOCKEY AND NOT EXISTS "
            "(SELECT 1 FROM TVXPITEMS I (READUNCOMMITTED) INNER JOIN TARVEX T (READUNCOMMITTED) ON T.BOOKNO "
            "= "
            "I.BOOKNO WHERE I.LOCKEY = C.LOCKEY AND I.CONTAINERID = C.CONTAINERID AND I.RELEASE = 0)\n"
            "UNION\n"
            "SELECT C.CONTAINERID, C.LOCKEY, C.LOCATIONCODE, C.CONTAINER, C.AVAILABLE, C.UNIQUEKEY, CASE "
            "WHEN "
            "C.AVAILABLE = 0 THEN 'Used By This Inmate' ELSE 'Available' END AS STATUS FROM CFGPROPC C "
            "(READUNCOMMITTED) WHERE C.LOCKEY = :LOCKEY AND EXISTS (SELECT 1 FROM TVXPITEMS I "
            "(READUNCOMMITTED) "
            "WHERE I.LOCKEY = C.LOCKEY AND I.CONTAINERID = C.CONTAINERID AND I.BOOKNO = :BOOKNO)\n"
            "ORDER BY CONTAINER"));
    qryContainers->readOnly = true;
    // AmountUse2 counts distinct containers with an item not yet released, a null RELEASE
    // included, so five items in one container count as one. Items with CONTAINERID 0 are left
    // out, as they would otherwise count as one more container in use.
    qryPropertyLocations = query(
        "qryPropertyLocations", dbJail,
        QStringLiteral(
            "SELECT L.LOCKEY, L.LOCATIONCODE, L.LOCATION, L.ALLOW, L.ONLOC, L.AVAILABLE, L.DefaultLocation, "
            "L.UNIQUEKEY, (SELECT COUNT(*) FROM CFGPROPC C (READUNCOMMITTED) WHERE C.LOCKEY = L.LOCKEY) AS "
            "ContainersOnLocation, (SELECT COUNT(DISTINCT I.CONTAINERID) FROM TVXPITEMS I (READUNCOMMITTED) "
            "INNER JOIN TARVEX T (READUNCOMMITTED) ON T.BOOKNO = I.BOOKNO WHERE I.LOCKEY = L.LOCKEY AND "
            "I.CONTAINERID <> 0 AND (I.RELEASE = 0 OR I.RELEASE IS NULL)) AS AmountUse2 FROM CFGPROPL L "
            "(READUNCOMMITTED) ORDER BY L.LOCATION"));
    qryPropertyLocations->readOnly = true;
    qryPropertyLocations->addCalculatedField(QStringLiteral("Full"), db::FieldType::String);
    // With 3 containers and 3 in use the location is full; with 2 in use it is not. A location
    // without containers is full too, since 0 >= 0.
    qryPropertyLocations->onCalcFields = [](db::DataSet &d) {
        const bool full = d.fieldByName(QStringLiteral("AmountUse2"))->asInteger() >=
                          d.fieldByName(QStringLiteral("ContainersOnLocation"))->asInteger();
        d.fieldByName(QStringLiteral("Full"))->setValue(full ? QStringLiteral("Yes") : QStringLiteral("No"));
    };
    qryPropertyLocationFull = query("qryPropertyLocationFull", dbJail, {});

    // cases and charges
    tblCFGCASST = table("tblCFGCASST", dbJail, "CFGCASST", "CASE_STATUS_CODE");
    tblCFGCHRST = table("tblCFGCHRST", dbJail, "CFGCHRST", "CHARGE_STATUS_CODE");
    tblCFGCOURT = table("tblCFGCOURT", dbJail, "CFGCOURT", "COURT");
    tblCFGJUDGE = table("tblCFGJUDGE", dbJail, "CFGJUDGE", "JUDGE");
    tblCFGCPR = table("tblCFGCPR", dbJail, "CFGCPR", "CLASS");
    tblCFGDispoCodes = table("tblCFGDispoCodes", dbJail, "CFGDISPOcodes", "DISPOCODE");
    tblCFGINCHG =
        query("tblCFGINCHG", dbJail,
              QStringLiteral("SELECT CHARGECODE, CHARGEDESC, PENALTY, UniqueKey FROM CFGINCHG ORDER BY "
                             "CHARGECODE"));
    tblCFGINCHG->beforePost = [this](db::DataSet &d) { tblCFGINCHGBeforePost(d); };
    tblCFGCLASS = table("tblCFGCLASS", dbJail, "CFGCLASS", "CLASSDESC");
    tblCFGGOC = table("tblCFGGOC", dbCFG, "CFGGOC", "GOC");

    // movement and status
    tblCFGMOVE = query("tblCFGMOVE", dbJail,
                       QStringLiteral("SELECT * FROM CFGMOVE WHERE 1=1 &Where ORDER BY Movement"));
    const QString reasons = QStringLiteral(
        "SELECT CheckInOutReasonCode, CheckInOutReasonString, ReasonIsForCheckIn, UniqueKey FROM "
        "CFGCHECKINOUTREASONS ORDER BY CheckInOutReasonString");
    // Two datasets on the same statement, so each keeps its own current row and can be opened or
    // closed without disturbing the other.
    tblCFGCHECKINOUTREASONS = query("tblCFGCHECKINOUTREASONS", dbJail, reasons);
    tblCheckedOutReasons = query("tblCheckedOutReasons", dbJail, reasons);
    for (TKvxMSQuery *q : {tblCFGCHECKINOUTREASONS, tblCheckedOutReasons}) {
        q->addCalculatedField(QStringLiteral("CheckInOutReasonStringTranslation"), db::FieldType::String);
        q->onCalcFields = [](db::DataSet &d) {
            d.fieldByName(QStringLiteral("CheckInOutReasonStringTranslation"))
                ->setValue(checkInOutReasonText(*d.fieldByName(QStringLiteral("CheckInOutReasonCode")),
                                                *d.fieldByName(QStringLiteral("CheckInOutReasonString"))));
        };
    }
    tblImateStatus = table("tblImateStatus", dbJail, "CFGINMATESTATUS", "CODE");
    tblCFGLOGCODE = table("tblCFGLOGCODE", dbJail, "CFGLOG", "LOGCODE");
    // Listens to the whole dataset and picks the one field by name, so changes to other log code
    // fields do not run the check.
    connect(tblCFGLOGCODE, &db::DataSet::fieldChanged, this, [this](db::Field *f) {
        if (f->name().compare(QLatin1String("ConsulateNotificationLogCode"), Qt::CaseInsensitive) == 0)
            consulateNotificationLogCodeChange();
    });
    tblCFGWORKREL = table("tblCFGWORKREL", dbJail, "CFGWORKREL", "WORKRELTYPE");
    qryCFGTRUSTYSTATUS = query("qryCFGTRUSTYSTATUS", dbJail,
                               QStringLiteral("SELECT TRUSTY_STATUS, TRUSTY_STATUS_DESC, UniqueKey FROM "
                                              "CFGTRUSTYSTATUS (READUNCOMMITTED) ORDER BY TRUSTY_STATUS"));
    qryCFGTRUSTYSTATUS->readOnly = true;
    tblCFGVEH = table("tblCFGVEH", dbJail, "CFGVEH", "VEHICLE");

    // medical
    tblCFGMEDSVC = table("tblCFGMEDSVC", dbJail, "CFGMEDSVC", "SERVICECODE");
    tblCFGMedication = table("tblCFGMedication", dbJail, "CFGMEDICATION", "MEDICATIONNAME, MEDICATIONNO");

    // other
    tblCFGVendor = table("tblCFGVendor", dbJail, "CFGVENDOR", "VENDORNO");
    tblINSCountryCodes = table("tblINSCountryCodes", dbJail, "CFGINSCOUNTRYCODE", "COUNTRY");
    tblCFGFINGERPRINT = table("tblCFGFINGERPRINT", dbJail, "CFGFINGERPRINT", "CODE");
    tblCFGDLL = table("tblCFGDLL", dbJail, "CFGDLL", "DLLNAME");
    tblCFGGlobalFees = table("tblCFGGlobalFees", dbJail, "CFGGlobalFees", "");
    tblCfgRelationship = table("tblCfgRelationship", dbJail, "CfgRelationship", "Relationship");
    tblCfgSpecialRequirements =
        table("tblCfgSpecialRequirements", dbJail, "CfgSpecialRequirements", "Requirement");
    tblCfgKeepFromTypes = table("tblCfgKeepFromTypes", dbJail, "CfgKeepFromTypes", "KeepFromType");
    qryCfg_UserDef_Forms =
        query("qryCfg_UserDef_Forms", dbJail,
              QStringLiteral(
                  "SELECT * FROM cfg_userdef_forms (READUNCOMMITTED) WHERE 1 = 1 &Where ORDER BY FORM_NAME"));
    // The custody classification's answer points and population assignments.
    qryCustAssessPoints = query(
        "qryCustAssessPoints", dbJail,
        QStringLiteral("SELECT QUESTION, ANSWER, POINTS, UNIQUEKEY FROM CFGCUSTASSESSPOINTS ORDER BY QUESTION, POINTS"));
    qryCustAssessPoints->readOnly = true;
    qryCFGPopulationAssigment = query(
        "qryCFGPopulationAssigment", dbJail,
        QStringLiteral("SELECT POPULATION_ASSIGMENT_CODE, POPULATION_ASSIGMENT_DESC, UNIQUEKEY FROM "
                       "CFGPOPULATIONASSIGMENT ORDER BY POPULATION_ASSIGMENT_CODE, POPULATION_ASSIGMENT_DESC"));
    qryCFGPopulationAssigment->readOnly = true;
    qryCFGCustomReportText = query(
        "qryCFGCustomReportText", dbCFG,
        QStringLiteral("SELECT * FROM CFG.dbo.CFGCustomReportText WHERE OwnerModule = 'Jail' &Where ORDER "
                       "BY ReportName, Pos"));

    // suicide test templates
    tblCFGSUICTEST = query("tblCFGSUICTEST", dbJail,
                           QStringLiteral("SELECT * FROM CFGSUICTEST WHERE ACTIVE = 1 ORDER BY SUIC_TEST_DESC"));
    // Unlike the list above, this does not ask for ACTIVE = 1, so a test that has since been
    // retired can still be loaded by its number.
    qrySelectedSuicideTest =
        query("qrySelectedSuicideTest", dbJail, QStringLiteral("SELECT * FROM CFGSUICTEST WHERE SUIC_ID = :TestId"));
    qrySelectedSuicideTest->readOnly = true;
    tblCFGCTQ = query("tblCFGCTQ", dbJail,
                      QStringLiteral("SELECT * FROM CFGCTQ WHERE MODULE_NUM = :TestId ORDER BY MODULE_NUM, QID"));

    // scratch
    QryGeneric = query("QryGeneric", dbJail, {});
    // Used by onConnection and GetFees, which close it when they are done; nothing should expect
    // its SQL, rows or connection to last between calls.
    qryCFGGeneric = query("qryCFGGeneric", dbJail, {});

    try {
        // Taken at this point so that only connections already open at the end of construction
        // count; opening them later does not trip the guard. tblCFGFACIAfterScroll reads the flag.
        xbBuildIWthDBConnected = dbJail->isOpen() || dbCFG->isOpen();
        applyJailConfigFormats();
    } catch (const std::exception &e) {
        // Start-up goes on without the site's formats.
        ui::MessageBox::error(messageOf(e) + QStringLiteral("\tOn: TdtmJAILCFG.DataModuleCreate"));
    }
}

TdtmJAILCFG::~TdtmJAILCFG() {
    // The connection function points to KvxConfigInfo, a child that QObject deletes after this
    // body. Taking the function back first keeps later callers from using a deleted object.
    SetProgramConnectionFactory({});
    if (dtmJAILCFG == this) dtmJAILCFG = nullptr;
}

void TdtmJAILCFG::applyJailConfigFormats() {
    const QString ini = KvxConfigInfo->PelorinIni();
    // Set before the early return below, because the option readers need the folder even where
    // there is no jail option file.
    m_configFolder = ini.isEmpty() ? QString() : QFileInfo(ini).absolutePath() + QLatin1Char('/');
    const QString name = fileNoCase(m_configFolder, QLatin1String(kJailConfigIni));
    if (name.isEmpty()) return;
    auto read = [&](const char *key) {
        return ReadJailIniFileStr(m_configFolder, name, QStringLiteral("SYSTEM"), QLatin1String(key),
                                  QString());
    };
    xsKVXShortDateFormat = read("KVXShortDateFormat");
    xsKVXLongDateFormat = read("KVXLongDateFormat");
    xsKVXShortTimeFormat = read("KVXShortTimeFormat");
    xsKVXLongTimeFormat = read("KVXLongTimeFormat");
    db::DisplayFormats &f = db::displayFormats();
    // The display formats are shared by the whole program, so an empty entry leaves the present
    // format alone instead of blanking it. The module's own copy of that format stays empty.
    if (!xsKVXShortDateFormat.isEmpty()) f.shortDateFormat = xsKVXShortDateFormat;
    if (!xsKVXLongDateFormat.isEmpty()) f.longDateFormat = xsKVXLongDateFormat;
    if (!xsKVXShortTimeFormat.isEmpty()) f.shortTimeFormat = xsKVXShortTimeFormat;
    if (!xsKVXLongTimeFormat.isEmpty()) f.longTimeFormat = xsKVXLongTimeFormat;
}

void TdtmJAILCFG::TurnTvxCFGTalesOn() {
    // Opens the lists that need no parameter from a caller. tblCFGPROPL stands before tblCFGPROPC
    // because the detail takes its LOCKEY from the master's current row. Queries that wait for a
    // facility, cell, test or booking are not here, and their users open them. A failing open ends
    // the loop and the error reaches the caller.
    for (db::DataSet *d :
         QList<db::DataSet *>{tblCFGDOORMS,     tblCFGCELL,        tblCFGCASST,   tblCFGCHRST,
                              tblCFGVEH,        tblCFGCOURT,       tblCFGCPR,     tblImateStatus,
                              tblCFGPROPL,      tblCFGPROPC,       tblCFGJUDGE,   tblCFGMOVE,
                              tblCFGINCHG,      tblCFGCLASS,       tblCFGLOGCODE, tblCFGCHECKINOUTREASONS,
                              tblCFGFACI,       tblCFGGOC,         tblCFGMEDSVC,  tblCFGBED,
                              tblCFGWORKREL,    tblCFGMedication,  tblCFGVendor,  tblINSCountryCodes,
                              tblCFGDispoCodes, tblCFGFINGERPRINT, tblCFGDLL})
        d->open();
}

// ---------------------------------------------------------------------------------------------
// option files

namespace {
// One value of an option file of the configuration folder; the default without the file.
template <class T, class Reader>
T readOption(const QString &folder, const char *file, Reader read, const QString &section, const QString &key,
             const T &def) {
    // The folder is searched at each call, so an option file added while the program runs is
    // found. The reader gets the name as spelled on disk, which matters where file names are
    // case-sensitive.
    const QString name = fileNoCase(folder, QLatin1String(file));
    return name.isEmpty() ? def : read(folder, name, section, key, def);
}
} // namespace

bool TdtmJAILCFG::ReadJailConfigBoolean(const QString &Section, const QString &Key, bool DefaultValue) {
    // With an empty configuration folder no file is found, so the default comes back; the same
    // holds for the three readers below.
    return readOption(m_configFolder, kJailConfigIni, ReadJailIniFileBol, Section, Key, DefaultValue);
}

QString TdtmJAILCFG::ReadJailConfigString(const QString &Section, const QString &Key,
                                          const QString &DefaultValue) {
    return readOption(m_configFolder, kJailConfigIni, ReadJailIniFileStr, Section, Key, DefaultValue);
}

int TdtmJAILCFG::ReadJailConfigInteger(const QString &Section, const QString &Key, int DefaultValue) {
    return readOption(m_configFolder, kJailConfigIni, ReadJailIniFileInt, Section, Key, DefaultValue);
}

QString TdtmJAILCFG::ReadJailUISettingsString(const QString &Section, const QString &Key,
                                              const QString &DefaultValue) {
    return readOption(m_configFolder, kUISettingsIni, ReadJailIniFileStr, Section, Key, DefaultValue);
}

// ---------------------------------------------------------------------------------------------
// facilities

namespace {
ui::LookupDialog *facilityChooser(db::DataSet *facilities, bool multi, const char *name) {
    // The parent is the window active when the dialog is first asked for. The two methods below
    // make each dialog once and keep it.
    auto *d = new ui::LookupDialog(facilities, QStringLiteral("Select Your Facility"),
                                   {{QStringLiteral("FACILITYID"), QStringLiteral("Facility"), 10},
                                    {QStringLiteral("FACILITYDESC"), QStringLiteral("Description"), 45}},
                                   multi, QApplication::activeWindow());
    d->setObjectName(QLatin1String(name));
    return d;
}
} // namespace

ui::LookupDialog *TdtmJAILCFG::dlstSelectFaci() {
    if (!m_selectFaci) m_selectFaci = facilityChooser(tblCFGFACI, false, "dlstSelectFaci");
    return m_selectFaci;
}

ui::LookupDialog *TdtmJAILCFG::dlstSelectMultiFaci() {
    if (!m_selectMultiFaci) m_selectMultiFaci = facilityChooser(tblCFGFACI, true, "dlstSelectMultiFaci");
    return m_selectMultiFaci;
}

// Two chosen facilities give AND ( FaciCode = :FaciCode1 OR FaciCode = :FaciCode2), with both
// codes in Params. An empty result means cancelled, no facility or an error, and Params is empty
// in each case. Text and Params belong together; SetFacilityCondition takes both.
QString TdtmJAILCFG::CreateFacilityString(db::Params &Params) {
    Params.clear();
    try {
        if (!tblCFGFACI->isActive()) tblCFGFACI->open();
        xsFacilityString = QStringLiteral("AND (");
        ui::LookupDialog *dlg = dlstSelectMultiFaci();
        // The dialog is kept between calls, so the previous choice is cleared first.
        dlg->selectRows({});
        if (dlg->exec() != QDialog::Accepted) {
            xsFacilityString.clear();
            return {};
        }
        QList<int> rows = dlg->selectedRows();
        // Accepting without marking a row counts as choosing row 0, provided there are facilities
        // at all.
        if (rows.isEmpty() && !tblCFGFACI->isEmpty()) rows.append(0);
        if (rows.isEmpty()) {
            xsFacilityString.clear();
            return {};
        }
        // Each chosen code travels as a value; only the fixed column name is spliced.
        int n = 0;
        for (int row : rows) {
            // This moves the current row of the shared facility table, which afterwards stands on
            // the last chosen facility.
            tblCFGFACI->setRecNo(row);
            const QString name = QStringLiteral("FaciCode%1").arg(++n);
            xsFacilityString +=
                (n == 1 ? QStringLiteral(" FaciCode = :") : QStringLiteral(" OR FaciCode = :")) + name;
            Params.set(name, tblCFGFACI->fieldByName(QStringLiteral("FACILITYID"))->asString());
        }
        return xsFacilityString + QLatin1Char(')');
    } catch (const std::exception &e) {
        // An error can strike after some codes were added, and values without their condition must
        // not reach the caller.
        Params.clear();
        ui::MessageBox::warning(messageOf(e) +
                                QStringLiteral(" Error On Procedure: TdtmJAILCFG.CreateFacilityString"));
        return {};
    }
}

void TdtmJAILCFG::SetFacilityCondition(db::DataSet &dataSet, const QString &macroName,
                                       const QString &condition, const db::Params &params) {
    // The dataset is closed before its statement changes, and the condition goes in before the
    // values because it brings their parameter names with it. It is left closed for the caller to
    // open. Its SQL must contain the named macro, as tblCFGMOVE does with Where.
    dataSet.close();
    dataSet.setMacro(macroName, condition);
    for (const db::Param &p : params.items())
        dataSet.setParam(p.name, p.value);
}

void TdtmJAILCFG::tblCFGFACIAfterScroll(db::DataSet &) {
    if (xbBuildIWthDBConnected) BuiltWithDBConnectedExit();
}

// ---------------------------------------------------------------------------------------------
// property

template <class F> auto TdtmJAILCFG::onConnection(db::Connection *connection, F &&f) {
    // Runs the function on the given connection, or on the query's present one when it is null.
    // Methods can thus work on the caller's connection, and so inside its transaction, without
    // changing the module for good.
    db::Connection *previous = qryCFGGeneric->connection();
    if (connection) qryCFGGeneric->setConnection(connection);
    // Restoring in a destructor covers both a normal return and an exception. The query is closed
    // before it goes back to its own connection, so the function must return values and not the
    // open dataset.
    struct Restore {
        TKvxMSQuery *q;
        db::Connection *c;
        ~Restore() {
            q->close();
            q->setConnection(c);
        }
    } restore{qryCFGGeneric, previous};
    return f(*qryCFGGeneric->connection());
}

bool TdtmJAILCFG::RemainingInmateItemsOnContainer(const QString &BookNo, int LocKey, int ContainerKey,
                                                  db::Connection *Connection) {
    try {
        // Counts this booking's items in the container with RELEASE = 0; one or more gives true.
        // Items of other bookings are not looked at.
        return onConnection(Connection, [&](db::Connection &c) {
            return c.scalar(QStringLiteral(
                                "SELECT COUNT(*) FROM TVXPITEMS (READUNCOMMITTED) WHERE BOOKNO = :BOOKNO "
                                "AND LOCKEY = :LOCKEY AND RELEASE = :RELEASE AND CONTAINERID = "
                                ":CONTAINERID"),
                            {{QStringLiteral("BOOKNO"), BookNo},
                             {QStringLiteral("LOCKEY"), LocKey},
                             {QStringLiteral("RELEASE"), 0},
                             {QStringLiteral("CONTAINERID"), ContainerKey}})
                       .toInt() > 0;
        });
    } catch (const std::exception &e) {
        // Not knowing is no answer: "none left" would free a container that may still hold items.
        ui::MessageBox::error(messageOf(e) +
                              QStringLiteral(" On TdtmJailCFG.RemainingInmateItemsOnContainer"));
        throw db::Abort();
    }
}

void TdtmJAILCFG::UpdateContainerStatus(int LocationKey, int ContainerKey, const QString &Status,
                                        const QString &BookNo, db::Connection *Connection) {
    try {
        // INUSE marks the container as taken without asking. With any other status it becomes
        // available only when this booking has nothing unreleased left in it: two items left write
        // AVAILABLE 0, none writes 1. The comparison is exact, so inuse in lower case takes the
        // second path.
        bool available = false;
        if (Status != QLatin1String("INUSE"))
            available = !RemainingInmateItemsOnContainer(BookNo, LocationKey, ContainerKey, Connection);
        onConnection(Connection, [&](db::Connection &c) {
            return c.execute(
                QStringLiteral("UPDATE CFGPROPC SET AVAILABLE = :AVAILABLE WHERE LOCKEY = :LOCKEY AND "
                               "CONTAINERID = :CONTAINERID"),
                {{QStringLiteral("AVAILABLE"), available ? 1 : 0},
                 {QStringLiteral("LOCKEY"), LocationKey},
                 {QStringLiteral("CONTAINERID"), ContainerKey}});
        });
    } catch (const db::Abort &) {
        // RemainingInmateItemsOnContainer has already shown its message, so the abort passes on
        // without a second box.
        throw;
    } catch (const std::exception &e) {
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" TdtmJAILCFG.UpdateContainerStatus"));
        throw db::Abort(); // the caller's step fails (and its transaction rolls back)
    }
}

int TdtmJAILCFG::GetCurrentPropertyLocation_Key(const QString &LocationCode) {
    try {
        QVariant v;
        SelectScalar(dbJail,
                     QStringLiteral(
                         "SELECT LOCKEY FROM CFGPROPL (READUNCOMMITTED) WHERE LOCATIONCODE = :LOCATIONCODE"),
                     {LocationCode}, v);
        // 0 stands for an unknown location code and also for an error, which has been shown by
        // then.
        return v.isNull() ? 0 : v.toInt();
    } catch (const std::exception &e) {
        ui::MessageBox::warning(messageOf(e) +
                                QStringLiteral(" / Procedure: TdtmJAILCFG.GetCurrentPropertyLocation_Key"));
        return 0;
    }
}

QString TdtmJAILCFG::GetCustomReportText(const QString &UniqueKey) {
    // The key travels as a value; the macro only adds the fixed condition.
    qryCFGCustomReportText->close();
    // The statement already limits the rows to the Jail module, and this narrows them to one text.
    // Macro and key stay on the query afterwards, so other users of it must set their own. Errors
    // are not caught here and reach the caller.
    qryCFGCustomReportText->setMacro(QStringLiteral("Where"),
                                     QStringLiteral(" AND UniqueKey = :ReportTextKey"));
    qryCFGCustomReportText->setParam(QStringLiteral("ReportTextKey"), UniqueKey);
    qryCFGCustomReportText->open();
    const QString text = qryCFGCustomReportText->isEmpty()
                             ? QString()
                             : qryCFGCustomReportText->fieldByName(QStringLiteral("ReportText"))->asString();
    qryCFGCustomReportText->close();
    return text;
}

QString TdtmJAILCFG::GetPrimaryVendor() {
    try {
        QVariant v;
        SelectScalar(dbJail, QStringLiteral("SELECT VENDORNO FROM CFGVENDOR WHERE PRIMARYVENDOR = 1"), {}, v);
        // No primary vendor gives an empty text, as an error does after its message.
        return v.isNull() ? QString() : v.toString().trimmed();
    } catch (const std::exception &e) {
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / Procedure: TdtmJAILCFG.GetPrimaryVendor"));
        return {};
    }
}

double TdtmJAILCFG::GetFees(const QString &FieldName) {
    // Only a known fee column is spliced into the statement.
    const QString wanted = FieldName.trimmed();
    // The name spliced in is the list's own spelling, not the caller's text: " dailyfee " finds
    // DAILYFEE. An unknown name, an empty table and an error all give 0, without a message.
    QString column;
    for (const QString &c : GlobalFeeColumns())
        if (c.compare(wanted, Qt::CaseInsensitive) == 0) column = c;
    if (column.isEmpty()) return 0;
    try {
        // A null connection keeps the query on its own. The detour through onConnection is for its
        // cleanup: the fee is read into a number before the query is closed.
        return onConnection(nullptr, [&](db::Connection &) {
            qryCFGGeneric->setSql(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM CFGGlobalFees"));
            qryCFGGeneric->open();
            return qryCFGGeneric->isEmpty() ? 0.0 : qryCFGGeneric->field(0)->asFloat();
        });
    } catch (const std::exception &) {
        return 0;
    }
}

namespace {
// Whether the booking has unreleased items at the location that meet the container condition
// (fixed text); false on an error.
bool unreleasedItems(db::Connection *c, const char *containerCondition, const QVariantList &values) {
    // The values are given in the order their parameters appear in the statement: booking,
    // location, then the container if the condition names one. A condition with a parameter needs
    // its value as the third entry.
    try {
        QVariant v;
        SelectScalar(
            c,
            QStringLiteral("Select Count(LocKey) From TvxPItems (ReadUncommitted) where BookNo = :BookNo and "
                           "LocKey = :LocKey and ") +
                QLatin1String(containerCondition) + QStringLiteral(" and Release = 0"),
            values, v);
        return v.toInt() > 0;
    } catch (const std::exception &) {
        return false;
    }
}
} // namespace

bool TdtmJAILCFG::InmateIsUsingContainersOnThisLocation(const QString &BookNo, int LocKey) {
    // ContainerID 0 means that the item is in no container, so such items do not count here.
    return unreleasedItems(dbJail, "ContainerID <> 0", {BookNo, LocKey});
}

bool TdtmJAILCFG::InmateIsUsingThisContainer(const QString &BookNo, int LocKey, int ContainerID) {
    return unreleasedItems(dbJail, "ContainerID = :ContainerID", {BookNo, LocKey, ContainerID});
}

bool TdtmJAILCFG::PropertyLocationFull(int LocationKey) {
    // Full means that no container of the location is marked available, which is also so when it
    // has none. This goes by the stored AVAILABLE mark that UpdateContainerStatus writes, while
    // the Full column of qryPropertyLocations counts the items themselves.
    qryPropertyLocationFull->close();
    qryPropertyLocationFull->setSql(QStringLiteral(
        "SELECT CONTAINERID, LOCKEY, LOCATIONCODE, CONTAINER, AVAILABLE, UNIQUEKEY FROM CFGPROPC "
        "(READUNCOMMITTED) WHERE LOCKEY = :LOCKEY AND AVAILABLE = :AVAILABLE"));
    qryPropertyLocationFull->setParam(QStringLiteral("LOCKEY"), LocationKey);
    qryPropertyLocationFull->setParam(QStringLiteral("AVAILABLE"), 1);
    qryPropertyLocationFull->open();
    const bool full = qryPropertyLocationFull->isEmpty();
    qryPropertyLocationFull->close();
    return full;
}

// ---------------------------------------------------------------------------------------------
// keys and rules

bool TdtmJAILCFG::CtrlDown() {
    // Asks for the keys held down at this moment, not the state at the last event handled, so it
    // also answers correctly outside a key or mouse event.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}
bool TdtmJAILCFG::ShiftDown() {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}
bool TdtmJAILCFG::AltDown() {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

void TdtmJAILCFG::AllDataSetsAfterInsert(db::DataSet &dataSet) {
    SetNewUniqueKey(dataSet);
}

void TdtmJAILCFG::tblCFGINCHGBeforePost(db::DataSet &dataSet) {
    // Looks for the same code in another row. Leaving out the row's own key lets an existing
    // charge be saved again unchanged; a new row has its key already from AllDataSetsAfterInsert.
    // The first column comes back, so null means no duplicate, and the abort keeps the row from
    // being posted.
    QVariant v;
    SelectScalar(
        dbJail,
        QStringLiteral("SELECT ChargeCode, ChargeDesc, Penalty FROM CFGINCHG (READUNCOMMITTED)  WHERE "
                       "ChargeCode = :ChargeCode AND UniqueKey <> :UniqueKey"),
        {dataSet.fieldByName(QStringLiteral("CHARGECODE"))->asString(),
         dataSet.fieldByName(QStringLiteral("UniqueKey"))->asString()},
        v);
    if (v.isNull()) return;
    ui::MessageBox::error(QStringLiteral("Duplicate Charge Codes are not allowed!"));
    throw db::Abort();
}

void TdtmJAILCFG::consulateNotificationLogCodeChange() {
    // Cancelling the edit below puts the field back, which can report a change and lead here
    // again. The flag stops that second pass.
    if (m_inConsulateCheck) return;
    db::DataSet &d = *tblCFGLOGCODE;
    try {
        // Only switching the mark on can create a second one, so clearing it needs no query.
        if (!d.fieldByName(QStringLiteral("ConsulateNotificationLogCode"))->asBoolean()) return;
        // The row being edited may already be the one code; another row may not.
        QVariant other;
        SelectScalar(dbJail,
                     QStringLiteral(
                         "SELECT LogCode, ConsulateNotificationLogCode FROM CFGLog (READUNCOMMITTED)  WHERE "
                         "ConsulateNotificationLogCode = 1 AND UniqueKey <> :UniqueKey"),
                     {d.fieldByName(QStringLiteral("UniqueKey"))->asString()}, other);
        if (other.isNull()) return;
        ui::MessageBox::error(QStringLiteral("There can only be one Consulate Notification Log Code"));
        m_inConsulateCheck = true;
        // Cancels the whole edit of the row, so changes to its other fields are lost as well.
        d.cancel();
        m_inConsulateCheck = false;
    } catch (const std::exception &e) {
        // The flag must also be cleared when the cancel fails, or the check would stay off for as
        // long as the module lives.
        m_inConsulateCheck = false;
        ui::MessageBox::message(
            messageOf(e) +
            QStringLiteral(
                ": Error On : function TdtmJAILCFG.tblCFGLOGCODEConsulateNotificationLogCodeChange"));
    }
}
