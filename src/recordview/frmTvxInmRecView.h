#pragma once
// The record view: the modal window in which one booking, the one the booking module holds when it
// opens, is viewed and edited under the officer's rights and the booking's mode (new, view only,
// released or checked out, editable). It keeps no copy of the booking: every control is bound to
// the booking module's datasets, and it reads and writes the module's context fields.
#include "RecordViewPrintouts.h"
#include "RecordViewRights.h"
#include "foundation/forms/VtxThemeForm.h"
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class TKvxGridSorter;
class TKvxMSQuery;
class TkvxReportOutput;
class TdtmTarvex;
class TfraTvxInmRecView;
namespace db {
class DataSet;
}

class TfrmTvxInmRecView : public TVtxThemeForm {
    Q_OBJECT
public:
    // The creation steps run here; a failure is raised with the creation's suffix.
    explicit TfrmTvxInmRecView(QWidget *owner = nullptr);
    ~TfrmTvxInmRecView() override;

    TfraTvxInmRecView *fraTvxInmRecView1 = nullptr;

    // --- operations other parts call ----------------------------------------------------------
    void UpdateCheckBoxesAndWarnignLights();
    void ShowPublicRecordState();
    void ShowReservedLocation();
    void LoadInmateSkills();
    void SetInitialRecordSecurity();
    // Makes the page active and runs its entry (setting the page from code raises no change).
    void NavigateTabs(int index);
    // Shows the tab and the pages that hold `field` and puts the focus on it.
    void ShowField(QWidget *field);
    void pgctrlInmateRecViewChange();
    // Both mandatory-field tests; false when either failed (after its warning).
    bool CheckMandatoryFields();
    // The idle update of the actions and the mode-dependent controls.
    void UpdateActions();
    // The current case may be seen: the sealed-record right, or a case that is not sealed.
    static bool CanViewSelectedCase();
    bool CaptureFingerPrints() const { return FCaptureFingerPrints; }
    TRecordEditRules EditRules() const;

    void actSaveInmateSoFarExecute();
    void actSaveAndExitExecute();
    void actInmateRecordCancelExecute();
    // The person: added to a new booking from the name index, viewed and re-read, fingerprinted.
    void acAddInmateExecute();
    void acViewInmateExecute();
    void actFingerPrintsExecute();
    void actFingerPrintInterfaceExecute();
    void RefreshCicReplies();
    // The Release tab's CIC Wanted Persons page: the wanted check and a reply's full text.
    void btnCicWantedClick();
    void ShowCicReply();
    // Housing and movements: the booking's cell history, and the Transportation tab's records.
    void actCellHistoryExecute();
    void actViewMoveExecute();
    void actAddMoveExecute();
    void actDeleteMoveExecute();
    // The release checks of the booking in use (error rules, then warning rules with the officer's
    // choice), the offender registration, then the fingerprint match; true when the release may go
    // on. The release action calls it first.
    bool InmateCanBeReleased();
    // The Release tab's detail fields follow their reason boxes: enabled and white when checked.
    void InitializeReleaseCheckBoxes();
    // Jurisdiction, booking date and facility transfer.
    void actChangeJurisdictionExecute();
    void ChangeBookDate();
    void actTransferToFacilityExecute();

    // --- issued property (IssuedProperty.cpp) --------------------------------------------------
    QAction *actViewIssuedProperty = nullptr, *actAddIssuedProperty = nullptr,
            *actDeleteIssuedProperty = nullptr, *actChangeReturnedStatus = nullptr;
    void actViewIssuedPropertyExecute();
    void actAddIssuedPropertyExecute();
    void actDeleteIssuedPropertyExecute();
    void actChangeReturnedStatusExecute();
    // --- keep-from list (KeepFromActions.cpp) ------------------------------------------------
    QAction *actViewKeepFromRec = nullptr, *actAddKeepFrom = nullptr, *actDeleteKeepFrom = nullptr,
            *actViewDeletedKeepFrom = nullptr, *actEnableKeepFrom = nullptr;
    void actViewKeepFromRecExecute();
    void actAddKeepFromExecute();
    // Asks, takes the reason (when the site requires one), then deletes both sides in one
    // transaction.
    void actDeleteKeepFromExecute();
    void actViewDeletedKeepFromExecute();
    // --- events (EventActions.cpp) --------------------------------------------------------------
    QAction *actAddEvent = nullptr, *actViewEvent = nullptr, *actDeleteEvent = nullptr,
            *actViewIncident = nullptr;
    // Adds the event with its inmate, writes the audit row and opens it for editing.
    void actAddEventExecute();
    void actViewEventExecute();
    // Checks the delete right after the audit row; a copy takes its person off the owning event;
    // an owning event goes, after asking, with its copies, persons and incident report.
    void actDeleteEventExecute();
    void actViewIncidentExecute();
    // --- special requirements, visit restrictions, scheduled visits (VisitationActions.cpp) ----
    QAction *actAddSpecialRequirements = nullptr, *actEditSpecialRequirement = nullptr,
            *actDeleteSpecialRequirements = nullptr, *actAddVisitRestriction = nullptr,
            *actEditVisitRestriction = nullptr, *actCancelVisitRestriction = nullptr,
            *actScheduleVisits = nullptr;
    void actAddSpecialRequirementsExecute();
    void actEditSpecialRequirementExecute();
    void actDeleteSpecialRequirementsExecute();
    void actAddVisitRestrictionExecute();
    void actEditVisitRestrictionExecute();
    void actCancelVisitRestrictionExecute();
    void actScheduleVisitsExecute();
    // The indicator beside the restrictions follows the booking's ALLOWVISIT.
    void UpdateVisitationStatus();
    // --- watches (WatchActions.cpp) ----------------------------------------------------------
    QAction *actAddWatch = nullptr, *actEditWatch = nullptr, *actSuspendWatch = nullptr,
            *actWatchComplete = nullptr, *actPrintWatch = nullptr;
    void actAddWatchExecute();
    void actEditWatchExecute();
    // Suspends an active watch (asking the reason) or resumes a suspended one; either way an
    // officer log entry with the configured code, stored with the watch's new state in one
    // transaction. Without the configured code nothing changes.
    void actSuspendWatchExecute();
    void actWatchCompleteExecute();
    void actPrintWatchExecute();
    // --- officer log and consulate notification (OfficerLogActions.cpp) ------------------------
    QAction *actViewOfficerLog = nullptr;
    void actViewOfficerLogExecute();
    // The LogCode of the first log code marked for consulate notifications; empty when none.
    QString GetValidConsulateNotificationLogCode();
    // Asks and records the notification of the consulate of the booking's country, when that
    // country's consulate must be notified.
    void ConsulateNotification();
    // --- the Reports menu (RecordViewReports.cpp) ---------------------------------------------
    void miFaceSheetClick();
    void CaseAdjustments1Click();
    void Movement1Click();
    void Events1Click();
    void VisitorsList1Click();
    void lassification1Click();
    void miIssuedPropertyClick();
    void ReleatedOfficerLog2Click();
    void miDaysWorkedClick();
    // The two printouts of the outside report libraries: the booking's cases and charges, and the
    // complete inmate record (which first offers to save changed keep-from comments and writes its
    // print row).
    void Cases2Click();
    void actPrintCompleteInmateRecordExecute();
    // The libraries' wrappers, made with the window, each loaded before its first print.
    std::unique_ptr<TkvxReportOutput> KvxReports, FInmateCasesReport;
    // --- whole-record property releases (PropertyReleaseActions.cpp) ---------------------------
    QAction *actReleasePropertyToReleative = nullptr, *actReleaseToInmate = nullptr;
    // Releases the current property record to whom `recipient` names (an empty name: nothing), with
    // the return date, time and officer of the login, its items and their containers.
    void ReleaseProperty(const std::function<void(QString &name, QString &number)> &recipient);
    // --- the release (ReleaseInmate.cpp) --------------------------------------------------------
    // "Release Inmate": locks the person, movement and booking rows, checks the release right and
    // the release checks, then releases the booking, its property and billing in one transaction
    // of the site (all of it or nothing), and closes the window. The locks end on every road.
    QAction *acReleaseInmate = nullptr;
    void acReleaseInmateExecute();
    // The fingerprint match before a release; false stops it.
    bool VerifyReleasePrints();
    // Records the signed-in officer as having acknowledged the offender registration, with its log
    // row. Raises.
    void UpdateInmateRecordSexualOffenderOfficerAcknowledgement(const QString &officerName,
                                                                const QString &officerNo,
                                                                const QString &bookNo,
                                                                const QString &personNo);
    // --- property printouts (PropertyPrintouts.cpp) -------------------------------------------
    void Property1Click();
    // Every screening of the booking printed (Reports menu, "Medical Screening").
    void mmMedicalScreenPrintClick();
    // Whether the user may see a screening's medical groups (read again at every call).
    bool MedicalScreeningRight();
    void PropertyTag1Click();
    // Re-reads the Attachments tab's list: a printout may have stored a signed copy.
    void RefreshAttachments();
    // Questionnaires / Custody Assessment: the booking's custody classifications.
    void custodyAssessmentClick();
    // Questionnaires / Classification Interview(s): the booking's interviews in the built-in
    // questionnaire (prea: its PREA version) or, for the site-defined entries, the chosen form.
    void interviewClick(bool prea, const char *handler);
    void UserDefinedClassification();
    // The Classification tab's latest recommended housing unit of the custody classifications.
    void RefreshHousingRecommendation();
    // --- release sheet (ReleaseSheet.cpp) -------------------------------------------------------
    // Prints the booking's release sheet with its cases, charges and dispositions to the printer.
    // During a release (xbCallOnInmateRelease, set by the release) it reads TARVEX whatever the
    // window shows and first asks whether to preview instead; a current booking's sheet goes to
    // the signing window instead when it is signed. Writes one print row. A failure is
    // raised again with " / procedure: TfrmTvxInmRecView.ReleaseSheet1Click" appended, so that a
    // release can roll back.
    void ReleaseSheet1Click();

    // --- components ---------------------------------------------------------------------------
    QAction *actSaveInmateSoFar = nullptr, *actSaveAndExit = nullptr, *actInmateRecordCancel = nullptr,
            *actHelp = nullptr, *actAbout = nullptr, *acAddInmate = nullptr, *acViewInmate = nullptr,
            *actChangeBookDate = nullptr, *actAssignCell = nullptr, *actUnAssignCell = nullptr,
            *actReserveCell = nullptr, *actUnreserveCell = nullptr, *actReserveCellAtFacility = nullptr,
            *actCellHistory = nullptr, *actChangeJurisdiction = nullptr, *actTransferToFacility = nullptr,
            *actPrintInmateRecord = nullptr, *actFingerPrintInterface = nullptr, *actFingerPrints = nullptr,
            *miTabsTabs = nullptr, *miTabsButtons = nullptr, *miTabsFlat = nullptr;
    QList<QAction *> NavigationItems; // "Info" F2 ... "Incidents" Shift+F2
    QMenu *mmFile = nullptr, *mmView = nullptr, *mmOptions = nullptr, *mmReports = nullptr, *mmHelp = nullptr,
          *miArmBand = nullptr, *miForms = nullptr, *miIdentifications = nullptr;
    QStringList FDynamicMenus; // label printers: UniqueKey per "ArmBandPrinter<n>" item
    QPushButton *btnViewInmateMNI = nullptr, *btnSaveAndExit = nullptr, *btnSaveSoFar = nullptr,
                *btnAddFromMNI = nullptr, *btnPrintInmateRecord = nullptr, *btnFingerPrintInterface = nullptr,
                *btnFingerPrints = nullptr, *btnCloseCancel = nullptr;
    QList<QLabel *> stbInmRecView; // four status panels
    TKvxMSQuery *qryMainGridIncidents = nullptr, *qryAttachments = nullptr,
                *qryFilteredCFGTRUSTYSTATUS = nullptr;

    // Rights the window keeps (and the attachment rights).
    TRecordViewWindowRights Rights;
    bool FVisitationAllowedStatus = false;
    bool xbFingerPrintInterfaceActive = false;
    bool xbCallOnInmateRelease = false;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    void buildMenusAndButtons();
    void bindInfoBehaviour();
    void buildArmBandMenu();
    void showMugShot();
    void showWorkReleaseColour();
    db::DataSet *booking() const;
    bool ensureEditing();
    void ageClassification(bool fromAdultBox, bool wantAdult);
    void exclusiveBox(QCheckBox *box, const QList<QCheckBox *> &group);
    void paintRiskBox(QCheckBox *box, bool checked);
    void mugTypeCloseUp(int index);
    void officerCloseUp(const char *numberField, const QString &name);
    void codeCloseUp(const char *descField, db::DataSet *codes, const char *key, const char *desc,
                     const QVariant &chosen, const char *procedure, bool raise);
    void clearedClicked(bool checked);
    void trustyClicked(bool checked);
    void workReleaseClicked(bool checked);
    void embassyClick();
    void moveSkills(bool add);
    void casesFooter();
    void enterCases();
    void enterClassification();
    void enterRelease();
    void createCicService();
    // --- Release tab reason boxes (ReleaseTab.cpp) ---------------------------------------------
    void bindReleaseBehaviour();
    void showReleaseDetails(int reason);
    void releaseReasonClicked(int reason);
    void enterIncidents();
    void enterSentence();
    void openMoves(const QString &filter);
    void moveFilterClick(bool cellMovesOnly);
    void createGridSorters();
    void recomputeWeekender();
    void firstAppearanceDone();
    // The Cases tab (RecordViewCases.cpp).
    void installCaseGuard();
    void restoreCaseEdit();
    void bindCasesTab();
    bool casesGridEvent(QObject *watched, QEvent *event);
    void viewCase();
    void addCase();
    void addFirstAppearanceMove();
    void deleteCase();
    void caseState(int what);
    void excludeFromLiveScanClick();
    void printSelectedIncidents();
    void warn(const std::exception &e, const char *procedure);
    void buildIssuedPropertyActions();
    // --- visitors (VisitorActions.cpp) ----------------------------------------------------------
    void buildVisitorActions();
    void updateVisitorActions();
    void addVisitor();
    void deleteVisitor();
    void allowOrDisallowVisitor(int what);
    void buildKeepFromActions();
    void updateKeepFromActions();
    void buildEventActions();
    void updateEventActions();
    void updateIssuedPropertyActions();
    void buildVisitationActions();
    void updateVisitationActions();
    void buildPropertyPrintouts();
    void buildWatchActions();
    void updateWatchActions();
    void buildOfficerLogActions();
    void updateOfficerLogActions();
    void buildFormsMenus();
    // Runs the launch registered under a handler's name for the booking shown (option -1: whether
    // it is a released booking), then re-reads the attachments. `key` names the record it prints
    // from when that is not the booking (an arm band's label printer).
    void runLaunch(const QString &handler, int option, const QString &key = {});
    // A report module's printout of the booking shown: the header and the detail queries on the
    // scratch datasets, the print row, then the module (signed when it may be). False when a
    // query found nothing (after its text, if it has one).
    struct TInmateReportQuery {
        QString sql;            // %1: the table in use
        const char *emptyText;  // nullptr: an empty result is no reason to stop
    };
    bool printInmateReport(TInmateReport report, const QString &table, const QString &action,
                           const QList<TInmateReportQuery> &details, bool headerRequired = true);
    void buildReportsMenu();
    // The Medical Screening tab's view, add and delete, and the Suicide Test action (ScreeningActions.cpp).
    void buildScreeningActions();
    void updateScreeningActions();
    void buildPropertyReleaseActions();
    void buildReleaseAction();
    // The registration question of an offender before a release (never stops it).
    void releaseRegistration();
    // The release sheet as the setting says, inside the release's transaction.
    void printReleaseSheetOnRelease();
    void updatePropertyReleaseActions();

    bool FCaptureFingerPrints = false;
    bool m_shown = false;
    bool m_closing = false;
    bool m_closed = false;
    bool m_guardInstalled = false;
    bool m_cicLinkProblemTold = false; // the officer hears of a broken CIC link once per view
    int m_currentTab = 0;
    int m_remembered = 0; // the mug-shot type before the list dropped down
    std::function<void(db::DataSet &)> FSavedOnBeforeEdit;
    QTimer *m_idle = nullptr;
    QString m_moveFilter;              // the movement list's condition from the filter popup
    QList<TKvxGridSorter *> m_sorters; // medical screenings, movements, property, officer log
};

// Creates the record view, shows it modally, frees it and answers the modal result; 3 (Abort)
// after a failure, shown as its message with " / function: ViewInmateRecord".
int ViewInmateRecord();

// The keep-from comments as they stood at the last creation or Save So Far (trimmed), against which
// the printouts detect unsaved comments.
QString RecordViewSavedKeepFromComments();
void SetRecordViewSavedKeepFromComments(const QString &text);
// The sentencing library named when the Sentence tab was last chosen.
QString RecordViewSentencingLibraryName();

// The printout of the incidents marked on the Incidents tab (incident numbers, login name),
// registered by the incident reports when they are part of the program. Until then "Print
// Selected" is offered only where it has nothing to print.
using TIncidentPrintout = std::function<void(const QStringList &incidentNos, const QString &userName)>;
void RegisterIncidentPrintout(TIncidentPrintout printout);
bool IncidentPrintoutRegistered();

// Which watch commands are offered for the current watch of dtmTarvex->qryTvxWatchLog.
struct TWatchCommands {
    bool Add = false, Edit = false, Suspend = false, Unsuspend = false, Complete = false, Print = false;
};
TWatchCommands WatchCommandsEnabled(const TdtmTarvex &t, const TRecordViewWindowRights &w, bool viewOnly,
                                    bool released);
// The watch grid's status: "Active", "Suspended" or "Complete".
QString WatchStatusText(const QVariant &statusFlag);

// Which commands of the Cases tab are offered for the current case of dtmTarvex->qryCases.
struct TCaseCommands {
    bool View = false, Add = false, Delete = false, Close = false, Active = false, Dismissed = false,
         BondSatisfied = false, FineSatisfied = false;
};
TCaseCommands CaseCommandsEnabled(const TdtmTarvex &t, bool viewOnly, bool released, bool frameRegistered);
