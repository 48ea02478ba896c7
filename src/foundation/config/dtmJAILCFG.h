#pragma once
// The jail configuration module: the jail's code tables (facilities, dorms, cells, beds, property
// locations and containers, case and charge codes, movements, log codes, check-in/out reasons,
// vendors ...) for the screens that bind to them; the local option files JailConfig.Ini and
// TarvexUISettings.ini beside the shared configuration file; the facility condition of the
// multi-facility reports; property container availability; and the start-up abort flag.
//
// JailConfig.Ini, section SYSTEM: KVXShortDateFormat, KVXLongDateFormat, KVXShortTimeFormat and
// KVXLongTimeFormat, when given, replace the process-wide formats (db::displayFormats()) at
// creation, so that every later display and parse of a date or time follows them.
#include <QObject>
#include <QString>

class TKvxConfigInfo;
class TKvxSQLDatabase;
class TKvxMSQuery;
class TKvxMSTable;
class QWidget;

namespace db {
class Connection;
class DataSet;
class Params;
} // namespace db

namespace ui {
class LookupDialog;
}

enum class TSuicidalTestType { None, Initial, Followup };

class TdtmJAILCFG : public QObject {
    Q_OBJECT
public:
    explicit TdtmJAILCFG(QObject *owner = nullptr);
    ~TdtmJAILCFG() override;

    TKvxConfigInfo *KvxConfigInfo = nullptr;
    TKvxSQLDatabase *dbJail = nullptr; // "JAIL"
    TKvxSQLDatabase *dbCFG = nullptr;  // "CFG"

    // facilities and housing
    TKvxMSTable *tblCFGFACI = nullptr;
    TKvxMSTable *tblCFGDOORMS = nullptr;
    TKvxMSQuery *qryDorm = nullptr; // dorms of :FACILITYID
    TKvxMSQuery *tblCFGCELL = nullptr;
    TKvxMSQuery *QryCell = nullptr;            // SQL given by its users
    TKvxMSQuery *qryGenericCellInfo = nullptr; // SQL given by its users
    TKvxMSTable *tblCFGBED = nullptr;
    TKvxMSQuery *qryBed = nullptr; // beds of :CELLKEY
    TKvxMSTable *tblCfgCustodyLevels = nullptr;
    // property
    TKvxMSQuery *tblCFGPROPL = nullptr;
    TKvxMSQuery *tblCFGPROPC = nullptr;          // containers of the current location
    TKvxMSQuery *qryContainers = nullptr;        // :LOCKEY, :BOOKNO
    TKvxMSQuery *qryPropertyLocations = nullptr; // with ContainersOnLocation, AmountUse2, Full
    TKvxMSQuery *qryPropertyLocationFull = nullptr;
    // cases and charges
    TKvxMSTable *tblCFGCASST = nullptr;
    TKvxMSTable *tblCFGCHRST = nullptr;
    TKvxMSTable *tblCFGCOURT = nullptr;
    TKvxMSTable *tblCFGJUDGE = nullptr;
    TKvxMSTable *tblCFGCPR = nullptr;
    TKvxMSTable *tblCFGDispoCodes = nullptr;
    TKvxMSQuery *tblCFGINCHG = nullptr;
    TKvxMSTable *tblCFGCLASS = nullptr;
    TKvxMSTable *tblCFGGOC = nullptr; // on dbCFG
    // movement and status
    TKvxMSQuery *tblCFGMOVE = nullptr; // macro &Where
    TKvxMSQuery *tblCFGCHECKINOUTREASONS = nullptr;
    TKvxMSQuery *tblCheckedOutReasons = nullptr;
    TKvxMSTable *tblImateStatus = nullptr;
    TKvxMSTable *tblCFGLOGCODE = nullptr;
    TKvxMSTable *tblCFGWORKREL = nullptr;
    TKvxMSQuery *qryCFGTRUSTYSTATUS = nullptr; // inmate worker statuses
    TKvxMSTable *tblCFGVEH = nullptr;
    // medical
    TKvxMSTable *tblCFGMEDSVC = nullptr;
    TKvxMSTable *tblCFGMedication = nullptr;
    // other
    TKvxMSTable *tblCFGVendor = nullptr;
    TKvxMSTable *tblINSCountryCodes = nullptr;
    TKvxMSTable *tblCFGFINGERPRINT = nullptr;
    TKvxMSTable *tblCFGDLL = nullptr;
    TKvxMSTable *tblCFGGlobalFees = nullptr;
    TKvxMSTable *tblCfgRelationship = nullptr;
    TKvxMSTable *tblCfgSpecialRequirements = nullptr;
    TKvxMSTable *tblCfgKeepFromTypes = nullptr;
    TKvxMSQuery *qryCfg_UserDef_Forms = nullptr;   // site-defined forms; macro &Where
    TKvxMSQuery *qryCFGCustomReportText = nullptr; // on dbCFG, macro &Where
    TKvxMSQuery *qryCustAssessPoints = nullptr;       // custody answers by item code, lowest points first
    TKvxMSQuery *qryCFGPopulationAssigment = nullptr; // by code and description
    // suicide test templates: the active ones, one by :TestId, and the questions of one (:TestId)
    TKvxMSQuery *tblCFGSUICTEST = nullptr;
    TKvxMSQuery *qrySelectedSuicideTest = nullptr;
    TKvxMSQuery *tblCFGCTQ = nullptr;
    // scratch
    TKvxMSQuery *QryGeneric = nullptr;
    TKvxMSQuery *qryCFGGeneric = nullptr;

    // Start-up abort: set by the main window, read by the program block.
    bool xbUserAbort = false;
    bool xbBuildIWthDBConnected = false;
    QString xsFacilityString;
    QString xsKVXShortDateFormat, xsKVXLongDateFormat, xsKVXShortTimeFormat, xsKVXLongTimeFormat;
    // Context kept here for other subsystems.
    TSuicidalTestType xeSUICIDAL_TEST_TYPE = TSuicidalTestType::None;
    QString xsPerNo, xsAccessLevel, xsUserName, xsBankAccount;
    bool xbIndigentAccounts = false, xbBasedOnZeroBalance = false, xbBasedOnNoDeposits = false;
    bool xbAllowOutstandingOrders = false, xbModified = false, xbHighRiskOrSuicidal = false;
    double xcIndigentBalanceAmt = 0;

    // Opens the code tables the booking screens bind to; an open failure propagates.
    void TurnTvxCFGTalesOn();

    // JailConfig.Ini and TarvexUISettings.ini beside the shared configuration file: a missing
    // file, section or key gives the default.
    bool ReadJailConfigBoolean(const QString &Section, const QString &Key, bool DefaultValue);
    QString ReadJailConfigString(const QString &Section, const QString &Key, const QString &DefaultValue);
    int ReadJailConfigInteger(const QString &Section, const QString &Key, int DefaultValue);
    QString ReadJailUISettingsString(const QString &Section, const QString &Key, const QString &DefaultValue);
    // The folder of those files (with a trailing separator); empty when none was found.
    QString ConfigFolder() const { return m_configFolder; }

    // Asks for one or more facilities ("Select Your Facility") and answers the condition
    // "AND ( FaciCode = :FaciCode1 OR FaciCode = :FaciCode2)" for a report's WHERE part, with the
    // chosen codes as values in `Params`; empty (and no values) when cancelled or on an error.
    QString CreateFacilityString(db::Params &Params);
    // Puts a facility condition into a dataset: the macro and the values of its parameters.
    static void SetFacilityCondition(db::DataSet &dataSet, const QString &macroName, const QString &condition,
                                     const db::Params &params);

    // Container availability: "INUSE" marks it unavailable; any other status marks it available
    // when the booking has no unreleased item left in it. With a connection the statements run on
    // it (joining the caller's transaction). A failure, the look-up's included, is shown once and
    // leaves the status as it was: both throw db::Abort, so that the caller's step fails.
    void UpdateContainerStatus(int LocationKey, int ContainerKey, const QString &Status,
                               const QString &BookNo, db::Connection *Connection = nullptr);
    bool RemainingInmateItemsOnContainer(const QString &BookNo, int LocKey, int ContainerKey,
                                         db::Connection *Connection = nullptr);
    int GetCurrentPropertyLocation_Key(const QString &LocationCode);
    QString GetCustomReportText(const QString &UniqueKey);
    QString GetPrimaryVendor();
    // One fee of CFGGlobalFees by its column name; 0 for a name that is no fee column or on an error.
    double GetFees(const QString &FieldName);
    bool InmateIsUsingContainersOnThisLocation(const QString &BookNo, int LocKey);
    bool InmateIsUsingThisContainer(const QString &BookNo, int LocKey, int ContainerID);
    bool PropertyLocationFull(int LocationKey);

    static bool CtrlDown();
    static bool ShiftDown();
    static bool AltDown();

    // The two facility choosers over tblCFGFACI, made on first use.
    ui::LookupDialog *dlstSelectFaci();
    ui::LookupDialog *dlstSelectMultiFaci();

    // Event handlers bound to the datasets.
    static void AllDataSetsAfterInsert(db::DataSet &dataSet);
    void tblCFGINCHGBeforePost(db::DataSet &dataSet);
    void tblCFGFACIAfterScroll(db::DataSet &dataSet);

private:
    void applyJailConfigFormats();
    void consulateNotificationLogCodeChange();
    template <class F> auto onConnection(db::Connection *connection, F &&f);

    QString m_configFolder;
    ui::LookupDialog *m_selectFaci = nullptr;
    ui::LookupDialog *m_selectMultiFaci = nullptr;
    bool m_inConsulateCheck = false;
};

extern TdtmJAILCFG *dtmJAILCFG;

// The fee columns of CFGGlobalFees that GetFees answers.
const QStringList &GlobalFeeColumns();
