#pragma once
// The booking data module: the booking being worked on (current in TARVEX or released in
// TVXHISTO), every dataset through which the screens read and write it and its detail records,
// the main inmate list, and the context fields that tell the screens which booking, person,
// facility, table and rights apply. Screens position and edit these datasets directly.
//
// Every dataset runs on the module's jail connection dbJAIL. New rows get their UniqueKey from
// the shared after-insert handler. The scratch queries qryGeneric..qryGeneric4 carry no SQL of
// their own: each operation closes one, sets its SQL and parameters, runs it and closes it.
#include "BookingInterfaces.h"
#include "foundation/data/TransLog.h"
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class QTimer;
class TKvxConfigInfo;
class TKvxSQLDatabase;
class TKvxMSQuery;
class TKvxMSStoredProc;
class ICicService;
namespace db {
class DataSet;
class DataSource;
class Field;
class Params;
} // namespace db

class TdtmTarvex : public QObject, public IUserInformation, public ITransLogData, public IReportMaster {
    Q_OBJECT
public:
    explicit TdtmTarvex(QObject *owner = nullptr);
    ~TdtmTarvex() override;

    // --- connection ------------------------------------------------------------------------
    TKvxConfigInfo *KvxConfigInfo = nullptr;
    TKvxSQLDatabase *dbJAIL = nullptr; // program ID "JAIL"

    // --- the booking row -------------------------------------------------------------------
    TKvxMSQuery *tblTarvex = nullptr;   // TARVEX by :BOOKNO and :UNIQUEKEY, with FullName, ConfinmentDays
    TKvxMSQuery *qryTvxHisto = nullptr; // the same of TVXHISTO
    TKvxMSQuery *QryTarvex_SelectOne = nullptr;
    TKvxMSQuery *qryTarvexInm = nullptr;
    db::DataSource *dtsTarvex = nullptr; // tblTarvex, or qryTvxHisto in record mode of a released one
    db::DataSource *dtsJailHistory = nullptr;

    // --- the main list and its panels ------------------------------------------------------
    TKvxMSQuery *qryTarvex_MainGrid = nullptr;
    db::DataSource *dtsqryTarvex_MainGrid = nullptr;
    TKvxMSQuery *qryInmatesCharges = nullptr;
    TKvxMSQuery *qryPrevBookings = nullptr;
    db::DataSource *dsQryInmatesCharges = nullptr;
    db::DataSource *dtsQryPrevBookings = nullptr;

    // --- cases and charges -----------------------------------------------------------------
    TKvxMSQuery *qryCases = nullptr, *qryCharges = nullptr, *qrySelectedCharges = nullptr,
                *qryAllCurrentCharges = nullptr, *qryTvxDispo = nullptr, *qryVictims = nullptr,
                *qryGetTotalFinesAndBonds = nullptr, *qryCalcTotalFines = nullptr,
                *qryCalculateBonds = nullptr, *qryCalculateFines = nullptr, *qryHasNoBondCases = nullptr,
                *qryHasIncompleteBondInfo = nullptr, *qryPriorConvictions = nullptr,
                *qryReleasedCases = nullptr, *qryReleasedTvx = nullptr, *qryDeleteCaseCharges = nullptr,
                *qryDeleteCaseVictims = nullptr, *qrySentenceAdjCaseList = nullptr,
                *qrySentenceAdjustments = nullptr, *qryHighestCase = nullptr;
    // --- events ----------------------------------------------------------------------------
    TKvxMSQuery *qryEvent = nullptr, *qryEvnPer = nullptr, *qryTvxTickets = nullptr, *qryTvxDispln = nullptr,
                *qryInsertEvent = nullptr, *qryAddEvent = nullptr, *qryAddEventPer = nullptr,
                *qryGetOrigialFromTvxEvent = nullptr, *qryEvntPersonSelect = nullptr;
    // --- property --------------------------------------------------------------------------
    TKvxMSQuery *qryProperty = nullptr, *qryPropItems = nullptr, *qryTvxIssuedProp = nullptr,
                *qryTvxImages = nullptr, *qryGetPropertyType = nullptr;
    // --- screening and classification ------------------------------------------------------
    TKvxMSQuery *qryMedical = nullptr, *qryAnswer = nullptr, *qrySuiSummary = nullptr,
                *qrySuicidalTest = nullptr, *qryAsses = nullptr, *qryTvxCUSTODYASSESS = nullptr;
    // --- housing and movement --------------------------------------------------------------
    TKvxMSQuery *qryTvxMove = nullptr, *qryCellHistory = nullptr, *qryBedStatus = nullptr,
                *qryReservedCells = nullptr, *qryDeleteDispo_Movement_Link = nullptr,
                *qryInmateTracking = nullptr, *qryInmateTracking_Select = nullptr, *qryTrackingHist = nullptr,
                *qryHeadCount = nullptr, *qryHeadCountDescrepancy = nullptr, *qryCheckInOut = nullptr,
                *qryCheckInOutLog = nullptr, *qryGroupCheckInOut = nullptr;
    TKvxMSStoredProc *spkvxDeleteCheckInOutRecord = nullptr;
    // --- visits ----------------------------------------------------------------------------
    TKvxMSQuery *qryVisit = nullptr, *qryVstLog = nullptr, *qryScheduledVisits = nullptr,
                *qryGroupScheduleVisitInmates = nullptr, *qryGroupScheduleVisitVisitors = nullptr,
                *qryTvxVisitRestrictionLog = nullptr;
    // --- keep-from and special needs -------------------------------------------------------
    TKvxMSQuery *qryKpFrom = nullptr, *qryDeletedKeepFrom = nullptr, *qryKeepFromTypes = nullptr,
                *qryTvxWatchLog = nullptr, *qrySpecialRequirements = nullptr, *qryInmateSkills = nullptr,
                *qryInmateAvailibleSkills = nullptr;
    TKvxMSStoredProc *spkvxCopyToKeepFromHistory = nullptr, *spkvxProgramUnassignJMS = nullptr;
    // Posts tblTarvex and qryTvxHisto when they are editing; a failure is shown and answers false.
    bool SaveInmateRecord();
    // The person's newest picture of that image type in the name index ("F" frontal, "B" full
    // body, "I" injury, "P" profile, "S" scars, marks and tattoos); empty when there is none.
    QByteArray GoGetPersonMugShot(const QString &sMNINO, const QString &sImageType);
    // Copies that picture and its type into tblTarvex's INMPICTURE and IMAGE_TYPE and posts, unless
    // the stored picture has the same length (then the row stays in edit). False without a person
    // or a picture of that type (told when bShowMessage), or after a failure (shown).
    bool Synch_MUG_W_MNI(const QString &sMNINO, const QString &sImageType, const QString &sMessage,
                         bool bShowMessage);
    // The open, close, dismiss and flag changes of the current case of qryCases: 0 reopen, 1 close,
    // 2 dismiss, 3 and 4 toggle bond and fine satisfied, 5 first appearance done (which also
    // completes the booking's first-appearance moves). A failure is shown.
    void OpenCloseOrCancelCase(int iWhatToDo);
    // Marks the booking's first-appearance moves completed; false after a failure (shown).
    bool SetPendingInmMovesDone(const QString &sBookNo, const QString &sMNINo);

    // --- new booking ----------------------------------------------------------------------
    // Confirms, draws a booking number, appends the booking row to tblTarvex (facility, booking
    // time and officer; no person yet) and opens the record view in insert mode. False only when
    // no number could be drawn.
    bool AddInmateRecord();
    // Fills the appended row from the person's name-index row (arrival time and federal question
    // asked as configured) and writes it with its first check-in row, the default visit
    // restriction and the person's in-jail flags in one unit of work: all of it or nothing. False
    // when the officer stopped or something failed (shown); the row then stays unposted.
    bool AppendInmateFromMNI(const QString &sInmateMNINO);
    // A current booking (any facility) holds the person. A failure is shown and answers false.
    bool ExistOnInmatesList(const QString &sMNINo);
    // The person born on that date is below the juvenile suspect age today.
    bool CheckIfJuvenile(const QString &sDOB);
    // The code names a state of a country other than the US in the configuration's state list
    // (the booking's ICE flag); a US state or an unknown code answers false.
    bool IsICECountryCode(const QString &sCountryCode);
    // Re-reads the person's index data into the booking in use; asks per differing index flag.
    // True when the full re-sync ran (a current booking outside view mode).
    bool UpdateInmateRecordWithMNIData(const QString &sMNINo, bool bInmateRecordIsRelease,
                                       bool bRecordInViewMode);
    // The newest picture whose type is not frontal, and its type, into tblTarvex.
    void SetLatestMugShotImageType(const QString &sMNINo);
    // The person has pictures, none of them frontal.
    bool HasMugShotButNotFrontal(const QString &sMNINo);
    void SetInmateCheckedINorOUTStatusFlag(bool bSetFlag, const QString &sMNINo, const QString &sBookNo);
    void SetInmateCasePendingFlag(bool Value, const QString &sMNINo, const QString &sBookNo);

    // --- commissary vendors and release checks ----------------------------------------------
    // Hands the booking's current data to the library of every active synchronising vendor
    // (CFGVENDOR), which writes its vendor's file. A library that cannot be loaded is told and the
    // next vendor served; any other failure is told and ends the walk. Never raises.
    void SynchInmateInfoForCommissaryVendor(const QString &sBookno, const QString &sMNINo,
                                            bool bTriggerByInmateCheckout);
    // The booking xsTvxNO has an active, not cancelled case; also stored as its CASESPEND flag.
    // A failure is shown and answers false.
    bool CheckIfCasesPending();
    // True when NO victim of the booking asks to be told of a release (so false means warn); a
    // failure is shown and answers false.
    bool InmateVictimsNeedToBeNotify(const QString &sBookNo);
    // Runs a statement on the scratch query qryGeneric, closed again on every path: no answer without
    // rows, else the named field (the first when none is named) of the first row.
    std::optional<QVariant> ScratchFirstRow(const QString &sql, const db::Params &params,
                                            const char *field = nullptr);
    // The remaining questions before a release. Each answers false after a failure it showed, except
    // InmateHasSealedCases, which raises its failures.
    bool InmateHasSealedCases(const QString &bookingNumber); // sealed cases, cancelled or not
    bool InmateHasWarrants(const QString &sMNINo);           // the person's WarAct in the name index
    bool AnyCaseNoBond();                                    // a not-cancelled no-bond case of xsTvxNO
    bool InmateVisitorsAreCurrentlyVisiting(const QString &sBookNo);
    bool InmateVisitorsHadVisitationLogs(const QString &sBookNo, const QString &sVisitorMnino);
    // True when NO issued property of the booking is still out (so false means warn).
    bool IssuedPropertyReturned(const QString &sBookNo);
    // Runs the caller's statement (parameter :MNINO) on qryGetTimesInJail, left open; the first
    // column of the first row (0 without rows).
    int GetTimesInJail(const QString &sSQLStatement, const QString &sMNINo);

    // The outcome of an arrival moment entered for a new booking.
    enum class TArrivalCheck { Accept, Future, Empty, LongAgo };
    static TArrivalCheck CheckArrivalTime(const QDateTime &entered, const QDateTime &now);

    // The record view that AddInmateRecord opens; start-up registers it (none: nothing opens).
    static void SetNewBookingRecordView(std::function<int()> viewInmateRecord);
    // The statement of tblTarvex: one booking by :BOOKNO and :UNIQUEKEY.
    static QString BookingRowSql();

    // --- logs ------------------------------------------------------------------------------
    TKvxMSQuery *qryOfficerLog = nullptr, *qryJL_TVX_XRef = nullptr;
    TKvxMSQuery *qryJailTransLog = nullptr; // "Select top 5" of JailTransLog: appends only
    TKvxMSQuery *qryErrorLog = nullptr;     // "Select top 5" of ErrorLog: appends only
    // --- statistics and CIC ----------------------------------------------------------------
    TKvxMSQuery *qryDOCTemp = nullptr, *qryDOCTotals = nullptr, *qryCicReplies = nullptr;
    // --- scratch ---------------------------------------------------------------------------
    TKvxMSQuery *qryGeneric = nullptr, *qryGeneric2 = nullptr, *qryGeneric3 = nullptr, *qryGeneric4 = nullptr;
    TKvxMSQuery *qryInmateCountRefresh = nullptr, *qryGetTimesInJail = nullptr,
                *qryGetInmateFullName = nullptr, *qryGetBookNoFromTvxAndTvxHisto = nullptr,
                *qryLookupWorkReleaseColor = nullptr;

    // Every dataset of the module, in creation order.
    QList<db::DataSet *> DataSets() const { return m_dataSets; }

    // One-shot refresh of the main window's panels, restarted by every scroll of the list.
    QTimer *tmrMasterDetailRefresh = nullptr;

    // --- context ---------------------------------------------------------------------------
    QString xsTvxNO, xsTvxMNINO, xsInmateRecordUniqueKey, xsInmateFullName, xsCELLNO;
    QString xsTvxCASENO, xsTvxCHARGENO, xsTvxMEDNO, xsTvxEVNNO, xsPROPERTYNO, xsPROPITEMNO, xsVICMNINO,
        xsVISMNINO, xsEVNT_UNIQUEKEY;
    QString xsTvxUserName;
    QString xsFacilityID, xsFacilityDesc;
    db::DataSet *xsJailTableInUse = nullptr;         // tblTarvex, qryTvxHisto or qryTarvex_MainGrid
    db::DataSource *xsJailDataSourceInUse = nullptr; // dtsTarvex, dtsJailHistory or dtsqryTarvex_MainGrid
    bool xbIsRelease = false, xbViewMode = false, xbInsertMode = false;
    QString xsEditReleasedInmate;
    QString xsTvxAccessLevel, xsTvxINSIDAccessLevel, xsTvxINFIRMAccessLevel, xsTvxTRANSAccessLevel,
        xsTvxCLASSIAccessLevel, xsJailCFGAccessLevel, xsTvxVISITAccessLevel, xsTvxSENTEAccessLevel,
        xsTvxRELAccessLevel, xsTvxViewJuvenileInfoAccessLevel, xsInmateHoldAccessLevel,
        xsViewVictimAccessLevel, xsAddVictimAccessLevel, xsDeleteVictimAccessLevel;
    QString xsCancelMoveAccess, xsCompleteMoveAccess, xsEditMoveAccess, xsAddKeepFromAccess,
        xsDeleteKeepFromAccess, xsEnableKeepFromAccess, xsEditKeepFromAccess, xsViewAssessmentAccess,
        xsAddEditAssessmentAccess, xsDeleteAssessmentAccess, xsPrintAssessmentAccess, xsTransferInmateAccess,
        xsSuicideTestAccess, xsAddVisitorsAccess, xsDeleteVisitorsAccess, xsAllowOrDisallowAccess,
        xsChangeJurisdictionAccess, xsEditJurisdictionHistoryAccess, xsEditWorkLogAccess,
        xsApproveDisapproveOverride, xsAdd_EditCasesAccess, xsDeleteCasesAccess, xsCloseCasesAccess,
        xsOpenCasesAccess, xsCancelCasesAccess, xsOverrideRecommendedCustodyLevel,
        xsImportArrestChargesAccess, xsAdd_EditChargesAccess, xsDeleteChargesAccess, xsCellAssignmentsAccess,
        xsOverrideCellCustodyAssignmentsAccess, xsReserveCellAccess, xsUnReserveCellAccess,
        xsOverwriteReservedCellAccess, xsBookInmateAccess, xsExpungementAccess, xsDeleteProperty,
        xsAddProperty, xsReleaseProperty, xsViewProperty, xsFingerPrint, xsAddMedicalScreening,
        xsDeleteMedicalScreening, xsImportOffenseCharges, xsViewMedicalScreening, xsAddVisitorAsVictim,
        xsHeadCountDiscrepAccess, xTvxsArchiveInmatesAccess, xsTvxUnArchiveInmatesAccess,
        xsPrepareForDiscrepAccess, xsDeleteCustodyAssess, xsAddEditCustodyAssess, xsViewCustodyAssess,
        xsAddSpecialRequirementsAccess, xsEditSpecialRequirementsAccess, xsDeleteSpecialRequirementsAccess,
        xsCanEditBookDate, xsMakeRecordPublic;
    double xdBONJUDAMOUNTTOTAL = 0, xdBONLEOAMOUNTTOTAL = 0, xdBONDAMOUNTSTOTAL = 0, xdInmateBalance = 0,
           xdBondOutAmount = 0, xdOutstandingBalance = 0, xdBondAmountLeftInAcct = 0, xcFedPaymentRange = 0,
           xcCountPaymentRange = 0;
    int xiInmatesCount = 0, xiInmatesOnJail = 0, xiLabelsAmount = 0, xiRowToStart = 0, xiColumnStart = 0,
        xiActualLocKey = 0, xiActualLocationKey = 0, xiActualContainerKey = 0, xiContainderID = 0,
        xiBankUniquekey = 0, xiGetCellKey = 0;
    QString xsActualLocCode, xsActualLocDesc, xsActualContainerDesc, xsContainderDesc, xsCellNORangeStart,
        xsCellNORangeEnd, xsRangeTimeStart, xsRangeTimeEnd, xsHousingUnit, xsCurrentOrder, xsActualIndex,
        xsACCTNO, xsAccountNo, xsBankAccountNo, xsBankName, xsTypeOfCheck, xsTransNo, xsInmateName;
    bool xbAllCells = false, xbCaseInserted = false, xbChargeInserted = false, xbLeoBond = false,
         xbJudgeBond = false, xbCaseBond = false, xbNewSuicidalTest = false, xbPressok = false,
         xbBondOut = false, xbSubtractBondFromAccount = false, xbNewAssessment = false,
         xbNewAssessmentModify = false, xbCustodyAssessment = false, xbCustodyReClass = false,
         xbAllowNonWeekenersInmatesCkeckInOut = false, xbToBeRelease = false;
    bool xbBuiltWithDBConnected = false;
    // Bookmark of the booking row being released (MoveReleaseInmateToHistory).
    quint64 xbToBeReleaseBookmark = 0;

    bool KeepFromAtCellLevel() const { return FKeepFromAtCellLevel; }
    void SetKeepFromAtCellLevel(bool cellLevel) { FKeepFromAtCellLevel = cellLevel; } // the setting, read at creation
    bool ShowWitnessSignatures() const { return FShowWitnessSignatures; }
    void SetShowWitnessSignatures(bool v) { FShowWitnessSignatures = v; }
    ICicService *cicService = nullptr; // set by the record view; not owned here
    QStringList aTablesToBeExpungment; // the 30 tables the expungement rewrites

    // --- creation --------------------------------------------------------------------------
    // The create step; answers false after a failure was reported (see CreateTarvexModule).
    bool DataModuleCreate();
    bool CreationFailed() const { return m_creationFailed; }

    // --- shared handlers -------------------------------------------------------------------
    static void AllDataSetsAfterInsert(db::DataSet &dataSet); // a new UniqueKey
    void TurnOnTvxQueries();
    void TurnOnMastCFGTables();

    // IUserInformation, ITransLogData, IReportMaster
    void GetCurrentUser(TUserInformation &user) override;
    QString GetLogModuleName() override;
    db::DataSet *GetLogTable() override;
    db::Connection *GetDatabaseConnection() override;
    void GetFacility(TFacilityInformation &facility) override;

    // --- detail refresh, list display and tab counts ----------------------------------------
    void qryTarvex_MainGridAfterScroll(db::DataSet &dataSet);
    void tmrMasterDetailRefreshTimer();
    void RefreshDetailTablesInUse();
    void RefreshMainGridDetails();
    void RefreshEventDetails();
    void SetInmateListDisplay(IInmateListDisplay *display) { m_listDisplay = display; }
    void UpdateTabsInmatesCountCaption(int iGridIndex);
    void GetInmateCellNo(const QString &sBookNo, const QString &sFacicode, QString &sCellNo);
    void GetInmateFullName(const QString &sBookNo, QString &sFullName);
    // Days served of the row of a booking dataset: release (else today) minus booking date.
    int GetDaysServe(db::DataSet &dataSet);

    // The person has a current booking (a row of TARVEX). A failure is shown and answers false.
    bool CurrentlyInJail(const QString &MNINo);
    // calcInJail of the keep-from lists: whether the kept-from person is in jail now. A failure
    // goes to the error-log hook only.
    void qryKpFromCalcFields(db::DataSet &dataSet);

    // Deletes the current movement of qryTvxMove after asking; false when nothing was deleted.
    bool DeleteTransportationRec();

    // --- logs ------------------------------------------------------------------------------
    void WriteTarvexTransLog(const QString &Key1, const QString &Key2, const QString &Key3,
                             const QString &Note2, const QString &Event_Table, TkvxTransEventType Event);
    // Appends one ErrorLog row; a failure to write it propagates to the caller.
    void ErroLoggingEntry(const QString &sDescription, const QString &sModule, const QString &sPlace);

    // The day the module takes for "today" and "now"; tests stand in their own (nullptr: now).
    static void SetClock(std::function<QDateTime()> clock);
    static QDateTime Now();

private:
    TKvxMSQuery *query(const char *name, const QString &sql = {}, bool newKeys = true);
    TKvxMSStoredProc *storedProc(const char *name, const char *procedure);
    void bindDisplayFormats();
    bool hasCurrentBooking(const QString &MNINo); // raises its failures
    // Puts the picture and its type into tblTarvex unless the stored one has the same length;
    // answers whether it changed the row (which must be editing).
    bool setBookingPicture(const QByteArray &picture, const QString &imageType);
    // The newest non-frontal picture of the person and its type; empty when none.
    QByteArray latestOtherPicture(const QString &sMNINo, QString &imageType);
    bool askArrivalTime(QDateTime &arrival);
    void copyPersonIntoBooking(const QString &korvid, bool allowVisit, bool federal,
                               const QDateTime &arrival);
    void stampLastUpdate(db::DataSet &d);
    QVariant workReleaseColor(const QString &workRelType);

    QList<db::DataSet *> m_dataSets;
    IInmateListDisplay *m_listDisplay = nullptr;
    bool FKeepFromAtCellLevel = true;
    bool FShowWitnessSignatures = true;
    bool m_creationFailed = false;
    std::optional<QHash<QString, QVariant>> m_workRelColors; // WORKRELCOLOR by upper-case type
};

extern TdtmTarvex *dtmTarvex;

// What start-up must do when the booking module cannot be created: set its abort flag
// (xbUserAbort of the jail configuration module) and end the program. Start-up installs both;
// without them the failure is only reported.
struct TTarvexStartupHooks {
    std::function<void()> SetUserAbort;
    std::function<void()> Terminate;
};
void SetTarvexStartupHooks(TTarvexStartupHooks hooks);
// The booking modules' warning when stored with their connection open, and their way of ending the
// program then: start-up's hook, else the platform's ending.
extern const char *const kBookingBuiltWithDBConnectedText;
void EndBookingProgram();

// Start-up's creation step: creates the module into dtmTarvex. A failure has been shown with
// " (Application will terminate)", the abort flag set and termination asked for; the answer is
// then false (the module stays created so that teardown frees it in order).
bool CreateTarvexModule(QObject *owner = nullptr);

// Duration text of a span in days ("12d"): rounded to whole minutes, whole days only.
QString TarvexDurationText(double days);
