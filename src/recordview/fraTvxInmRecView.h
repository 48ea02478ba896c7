#pragma once
// The widgets of the record view: the person panel over the page control with its fifteen tabs,
// each control data-aware on the booking row in use (TARVEX or TVXHISTO). Behaviour lives in the
// window (frmTvxInmRecView); this frame only builds and names the controls.
#include <QFrame>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QButtonGroup;
class QTabWidget;
class IAttachmentsFrame;
class TfraTvxGenericGrid;
class TKvxMSQuery;
namespace db {
class DataSet;
}
namespace ui {
class DateTimeEdit;
class LookupCombo;
} // namespace ui

// Page indexes of the tabs; also the kinds the detail host receives.
enum TRecViewTab {
    tabInfo = 0,
    tabProperty = 1,
    tabMedical = 2,
    tabClassification = 3,
    tabVisitors = 4,
    tabCases = 5,
    tabSentence = 6,
    tabEvents = 7,
    tabTransportation = 8,
    tabRelease = 9,
    tabOfficerLog = 10,
    tabAttachments = 11,
    tabAllVictims = 12,
    tabSpecialRequirements = 13,
    tabIncidents = 14,
};

class TfraTvxInmRecView : public QFrame {
    Q_OBJECT
public:
    // `booking`: the booking row in use; `incidents`, `attachments`, `workerStatus`: the window's
    // own lists.
    TfraTvxInmRecView(QWidget *parent, db::DataSet *booking, TKvxMSQuery *incidents, TKvxMSQuery *attachments,
                      TKvxMSQuery *workerStatus);
    ~TfraTvxInmRecView() override;

    QTabWidget *pgctrlInmateRecView = nullptr;
    // The page buttons in two rows above the pages (the "buttons" look); the tab bar in the "tabs" look.
    QWidget *pnlTabButtons = nullptr;
    QButtonGroup *TabButtons = nullptr;
    void SetTabLook(int style); // ui::TabStyle
    void ShowTab(int index, bool shown);
    // Checks the button of the current page (after the page was set with signals blocked).
    void SyncTabButtons();

    // --- person panel ------------------------------------------------------------------------
    QWidget *pnlPerson = nullptr;
    QLabel *lblOBTSTitle = nullptr;
    QLabel *lblPublicRecord = nullptr, *lblUnivPrecautions = nullptr;
    QLabel *lblSuicidalRisk = nullptr, *lblEscapeRisk = nullptr, *lblSexualOffender = nullptr,
           *lblSexualPredator = nullptr, *lblViolent = nullptr;

    // --- Info --------------------------------------------------------------------------------
    QGroupBox *gbBookingInfo = nullptr, *gbPersonType = nullptr, *gbIdentifiers = nullptr;
    ui::LookupCombo *dlkpBookedBy = nullptr, *dlkpSearchBy = nullptr, *dlkpPhotoBy = nullptr,
                    *dlkpPrintsBy = nullptr;
    QComboBox *cbMugType = nullptr;
    QLineEdit *edtFacility = nullptr, *edtReligion = nullptr, *edtJurisdiction = nullptr,
              *edtMaritalStatus = nullptr, *edtINSCountryCode = nullptr;
    QPushButton *btnJurisdiction = nullptr, *btnEmbassy = nullptr, *btnConsulateNotification = nullptr;
    QCheckBox *chkAdult = nullptr, *chkJuvenile = nullptr, *chkINS = nullptr, *chkDOC = nullptr,
              *chkFederal = nullptr;
    QLabel *imgInmPicture = nullptr;
    QProgressBar *prgMug = nullptr;
    QLineEdit *edtDriverLicense = nullptr, *edtFBIID = nullptr, *edtOtherID = nullptr, *edtOCAID = nullptr,
              *edtPrints = nullptr, *edtHenry = nullptr, *edtPhonePin = nullptr, *edtSID = nullptr,
              *edtINSNumber = nullptr, *edtDOCNumber = nullptr;
    QLabel *lblOtherID = nullptr, *lblDOCNumber = nullptr;

    // --- Property ----------------------------------------------------------------------------
    QTabWidget *pgProperty = nullptr;
    TfraTvxGenericGrid *fraProperty = nullptr, *fraIssuedProperty = nullptr;
    QPushButton *btnViewProperty = nullptr, *btnAddProperty = nullptr, *btnDeleteProperty = nullptr,
                *btnViewIssuedProperty = nullptr, *btnAddIssuedProperty = nullptr,
                *btnDeleteIssuedProperty = nullptr;

    // --- Medical Screening -------------------------------------------------------------------
    TfraTvxGenericGrid *fraMedical = nullptr;
    QLabel *lblNoAccessMedical = nullptr;
    QWidget *pnlMedicalButtons = nullptr;
    QPushButton *btnViewMedical = nullptr, *btnAddMedical = nullptr, *btnDeleteMedical = nullptr;

    // --- Classification ----------------------------------------------------------------------
    QTabWidget *pgClassification = nullptr;
    QGroupBox *gbCustody = nullptr, *gbClassCode = nullptr, *gbLastReclass = nullptr,
              *gbCustodyLevel = nullptr, *gbSpecials = nullptr, *gbInmateStatus = nullptr,
              *gbWorkRelease = nullptr, *gbWorkReleaseType = nullptr, *gbTrusty = nullptr,
              *gbTrustyStatus = nullptr, *gbKeepFromComments = nullptr, *gbVisitRestrictions = nullptr;
    QCheckBox *chkSpecial = nullptr, *chkGeneral = nullptr, *chkMaximum = nullptr, *chkMedium = nullptr,
              *chkMinimum = nullptr;
    QList<QCheckBox *> SpecialFlags; // High Profile ... Physical Vulnerability
    QCheckBox *chkSuicide = nullptr, *chkEscapeRisk = nullptr, *chkSexOffender = nullptr,
              *chkViolent = nullptr, *chkSexPredator = nullptr;
    ui::LookupCombo *dlkpClassCode = nullptr, *lkplstInmateStatus = nullptr, *dlstWorkRelease = nullptr,
                    *dlkpTrustyStatus = nullptr;
    QLineEdit *edtClassCodeDesc = nullptr, *edtInmateStatusDesc = nullptr, *edtCurrentLocation = nullptr;
    QLabel *pnlWorkRelColor = nullptr;
    ui::DateTimeEdit *dtpLastReclass = nullptr, *dtpClearedTimeStamp = nullptr;
    QPlainTextEdit *memRecommendedLocation = nullptr, *memReservedLocation = nullptr,
                   *memKeepFromComments = nullptr;
    QCheckBox *chkWorkRelease = nullptr, *chkTrusty = nullptr, *chkCleared = nullptr,
              *chkOfficerRequired = nullptr, *chkRestricted = nullptr, *chkEnableKeepFrom = nullptr;
    TfraTvxGenericGrid *fraWatches = nullptr, *fraVisitRestrictions = nullptr, *fraKeepFrom = nullptr,
                       *fraDeletedKeepFrom = nullptr;
    // The "Confinement Watch" box: its grid and its buttons.
    QGroupBox *gbWatches = nullptr;
    QPushButton *btnAddWatch = nullptr, *btnEditWatch = nullptr, *btnSuspendWatch = nullptr,
                *btnWatchComplete = nullptr, *btnPrintWatch = nullptr;
    QLabel *lblVisitationStatus = nullptr;
    // The visit restriction box's buttons.
    QPushButton *btnAddVisitRestriction = nullptr, *btnCancelVisitRestriction = nullptr,
                *btnEditVisitRestriction = nullptr;
    QPushButton *btnWorkLog = nullptr, *btnCellTransferOptions = nullptr, *btnQuestionnaires = nullptr,
                *btnSpellCheckKeepFrom = nullptr, *btnViewKeepFrom = nullptr, *btnAddKeepFrom = nullptr,
                *btnDeleteKeepFrom = nullptr, *btnViewDeletedKeepFrom = nullptr, *btnAddSkill = nullptr, *btnRemoveSkill = nullptr;
    QMenu *pmCellTransferOptions = nullptr, *pmQuestionnaires = nullptr,
          *miClassificationInterviews = nullptr;
    QAction *miClassificationInterview = nullptr, *miDefaultClassificationInterview = nullptr;
    QAction *miCustodyAssessment = nullptr;
    QAction *miSuicideTest = nullptr;
    // One item per site-defined interview form ("ClassificationForm1" ...), in the forms' order.
    QList<QAction *> ClassificationForms;
    // Fills the "Classification Interview(s)" submenu from the site-defined forms of type 1.
    void LoadClassificationForms();
    // A form item chosen: its form located by name, else the officer is told.
    void ClassificationFormClick(QAction *item);
    // Raised with the form's row current in the forms query.
    std::function<void()> OnUserDefinedInterview;
    QListView *lstCurrentSkills = nullptr, *lstAvailableSkills = nullptr;

    // --- Visitors ----------------------------------------------------------------------------
    TfraTvxGenericGrid *fraVisitors = nullptr;
    QLabel *lblNoVisitsAllowed = nullptr;
    QPushButton *btnViewVisitor = nullptr, *btnAddVisitor = nullptr, *btnDeleteVisitor = nullptr,
                *btnScheduleVisits = nullptr;
    // The grid's popup: allow or disallow the visitor.
    QMenu *ppmVisitors = nullptr;
    QAction *actAllowVisitor = nullptr, *actDisallowVisitor = nullptr;

    // --- Cases -------------------------------------------------------------------------------
    TfraTvxGenericGrid *fraCases = nullptr;
    QPushButton *btnViewCase = nullptr, *btnAddCase = nullptr, *btnDeleteCase = nullptr;
    // The case state popup: Close, Active, Dismissed, Bond Satisfied, Fine Satisfied, First
    // Appearance Done.
    QMenu *ppmCaseState = nullptr;
    QAction *actCloseCase = nullptr, *actOpenCase = nullptr, *actCancelCase = nullptr,
            *actBondSatisfied = nullptr, *actFineSatisfied = nullptr, *actFirstAppearanceDone = nullptr;
    QLabel *lblLEOBondTotal = nullptr, *lblJudgeBondTotal = nullptr, *lblTotalBonds = nullptr;

    // --- Events, Transportation ---------------------------------------------------------------
    TfraTvxGenericGrid *fraEvents = nullptr, *fraMove = nullptr;
    QPushButton *btnViewEvent = nullptr, *btnAddEvent = nullptr, *btnDeleteEvent = nullptr,
                *btnViewMove = nullptr, *btnAddMove = nullptr, *btnDeleteMove = nullptr;
    QMenu *pmMoveFilter = nullptr;
    QAction *miShowCellMovements = nullptr, *miShowAll = nullptr;

    // --- Release -----------------------------------------------------------------------------
    QTabWidget *pgRelease = nullptr;
    QGroupBox *gbReleaseInfo = nullptr, *gbReleaseComments = nullptr;
    QPushButton *bbReleaseInmate = nullptr, *btnCicWanted = nullptr, *btnRefreshReplies = nullptr, *btnSpellCheckRelease = nullptr;
    QCheckBox *chkHold = nullptr, *chkHoldExt = nullptr, *chkDoNotRelease = nullptr;
    QCheckBox *chkRelEscape = nullptr, *chkRelTimeServed = nullptr, *chkRelOther = nullptr,
              *chkRelRor = nullptr, *chkRelCourtOrder = nullptr, *chkRelTransferred = nullptr,
              *chkRelDemandAgency = nullptr, *chkRelExtradited = nullptr, *chkRelCareCenter = nullptr,
              *chkBondOut = nullptr, *chkRelFurlough = nullptr;
    QLineEdit *edtRorPerson = nullptr, *edtCourtAuthority = nullptr, *edtTransferredTo = nullptr,
              *edtDemandingAgency = nullptr, *edtExtraditedTo = nullptr, *edtCareCenter = nullptr,
              *edtBondOutAmount = nullptr, *edtPowerNo = nullptr, *edtFurloughPerson = nullptr;
    ui::DateTimeEdit *edtReleaseDate = nullptr, *edtReleaseTime = nullptr, *edtFurloughDate = nullptr,
                     *edtFurloughTime = nullptr;
    QLineEdit *edtRegistrationBy = nullptr, *edtRegistrationByNo = nullptr;
    // A reason box with the detail fields it enables (each with its column).
    struct ReleaseReason {
        QCheckBox *box;
        QList<QPair<QWidget *, QString>> details;
    };
    QList<ReleaseReason> ReleaseReasons;
    ui::LookupCombo *dlkpReleaseOfficer = nullptr, *dlkpReleaseSupervisor = nullptr;
    QLineEdit *edtReleaseOfficerNo = nullptr, *edtReleaseSupervisorNo = nullptr;
    QPlainTextEdit *memReleaseComments = nullptr;
    QLabel *lblReleaseFlag = nullptr, *lblCicRefreshed = nullptr;
    TfraTvxGenericGrid *fraCicReplies = nullptr;

    // --- Officer log, Attachments, All Victims, Special Requirements, Incidents ---------------
    TfraTvxGenericGrid *fraOfficerLog = nullptr, *fraVictims = nullptr, *fraSpecialRequirements = nullptr,
                       *fraIncidents = nullptr;
    // The attachments frame (registered by start-up); without one, a plain list of the rows.
    IAttachmentsFrame *fraAttachments = nullptr;
    TfraTvxGenericGrid *fraAttachmentList = nullptr;
    QPushButton *btnViewOfficerLog = nullptr, *btnAddOfficerLog = nullptr, *btnDeleteOfficerLog = nullptr,
                *btnViewVictim = nullptr, *btnEditSpecialRequirement = nullptr,
                *btnAddSpecialRequirement = nullptr, *btnDeleteSpecialRequirement = nullptr,
                *btnViewIncident = nullptr, *btnPrintSelected = nullptr;
    QRadioButton *rbActive = nullptr, *rbInactive = nullptr;

    // Every action button of a list tab whose window comes with a later part of the program.
    QList<QPushButton *> LaterButtons;

private:
    void buildPersonPanel(db::DataSet *booking);
    void buildInfo(QWidget *page, db::DataSet *booking);
    void buildClassification(QWidget *page, db::DataSet *booking, TKvxMSQuery *workerStatus);
    void buildRelease(QWidget *page, db::DataSet *booking);
    void buildLists(TKvxMSQuery *incidents, TKvxMSQuery *attachments);
};
