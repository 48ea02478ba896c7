/*
 * Shows one booking's record in a tabbed window and runs the commands on it. ViewInmateRecord runs
 * the window modally; FormCreate builds it and reads the rights, FormShow fills titles and labels,
 * and a 250 ms timer calls UpdateActions to enable what state and rights allow. Handlers share the
 * datasets of dtmTarvex, with booking() giving the booking row in use. Entering a tab goes through
 * pgctrlInmateRecViewChange, which reopens that tab's lists. Closing goes through done(), which
 * checks mandatory fields, discards pending edits and stops the timer, so a save has to come
 * before it.
 */
#include "frmTvxInmRecView.h"
#include "BookingChanges.h"
#include "ClassificationWindows.h"
#include "HousingActions.h"
#include "IssuedProperty.h"
#include "RecordViewDataSets.h"
#include "ReleaseValidation.h"
#include "booking/CaseBondTerms.h"
#include "booking/CaseBondTotals.h"
#include "booking/dtmJailMNI.h"
#include "booking/dtmSentencingNew.h"
#include "booking/dtmTarvex.h"
#include "booking/utImportSentencingDLLUnit.h"
#include "foundation/config/BookingIniProvider.h"
#include "foundation/config/ICicService.h"
#include "foundation/config/KvxReportOutput.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxGridSortLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/UniqueKey.h"
#include "foundation/forms/IAttachmentsFrame.h"
#include "foundation/forms/KvxHtmlHelp.h"
#include "foundation/forms/dtmSpellCheck.h"
#include "foundation/forms/frmAbout.h"
#include "foundation/forms/frmJail_Progress.h"
#include "foundation/signin/JailPermissionsReader.h"
#include "foundation/signin/dtmAccess.h"
#include "fraTvxGenericGrid.h"
#include "fraTvxInmRecView.h"
#include "frmDetails.h"
#include "platform/db/DataSource.h"
#include "platform/db/Formats.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/DialogSize.h"
#include "platform/ui/Keys.h"
#include "platform/ui/LookupCombo.h"
#include "platform/ui/LookupDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TabStyle.h"
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Shown when a new booking without a KORVID tries to leave the Info page; see the currentChanged
// handler in buildMenusAndButtons.
const char *const kNoInmateText = "This record has no inmate associated with it or has corrupted data.\r If "
                                  "this is a new record, you need to "
                                  "add an inmate from the MNI.\r If this is an existing record, delete the "
                                  "corrupted inmate record and\r add a "
                                  "new one. (For more information, contact your Supervisor.)";

// A function-local static, so the text outlives the window and the free functions below can read
// and set it. FormCreate and Save So Far refresh it, trimmed, from KPFROMCOMMENTS.
QString &savedKeepFromComments() {
    static QString s;
    return s;
}

// The sentencing library name last read by the Sentence tab.
QString &sentencingLibraryName() {
    // Stays empty until enterSentence first stores a name, and keeps that name between windows.
    static QString s;
    return s;
}

// Holds a callback that another part of the program registers. It is empty until then, so
// printSelectedIncidents and UpdateActions test it before relying on it.
TIncidentPrintout &incidentPrintout() {
    static TIncidentPrintout p;
    return p;
}

const char *const kNoRecordsText = "There are no records available to view.";

// The officer log's two-part "Date/Time" title: the newest entry first.
const char *const kOfficerLogDateTime = "Date/Time=[Date/Time] DATE DESC, TIME DESC";

// Before each sort of the officer log: a first "Date/Time" click starts from the newest entry;
// a repeated one flips the definition's last direction, which the sorter's reversal of every
// item turns into the oldest day first with its latest entry on top, and back.
void officerLogGridBeforeSort(TKvxGridSorter *sorter) {
    static const QString name = QStringLiteral("Date/Time");
    // Example: the first click sets "DATE DESC, TIME DESC". The second replaces the last
    // direction, giving "DATE DESC, TIME ASC", which the sorter's reversal makes DATE ascending
    // with TIME descending.
    const bool again = sorter->SortFieldName().compare(name, Qt::CaseInsensitive) == 0;
    static const QString asc = QStringLiteral(" ASC"), desc = QStringLiteral(" DESC");
    for (QString &line : sorter->AltSortDefs()) {
        // Other definitions of the grid, such as Log Classification, pass through unchanged.
        if (!line.startsWith(name + QLatin1Char('='), Qt::CaseInsensitive)) continue;
        if (!again) {
            line = QLatin1String(kOfficerLogDateTime);
        } else if (line.endsWith(desc, Qt::CaseInsensitive)) {
            line.chop(desc.size());
            line += asc;
        } else {
            // A definition that ends in no direction counts as ascending, so it simply gets "
            // DESC" appended.
            if (line.endsWith(asc, Qt::CaseInsensitive)) line.chop(asc.size());
            line += desc;
        }
    }
}

// The movement list's conditions, chosen by the filter popup.
const char *const kReleasedMovesHidden = "M.RELEASED = 0";
// This text serves both as SQL and as the mark of the filter in force, since moveFilterClick
// compares m_moveFilter with it. It uses the alias M, so a query it is put into has to call
// TVXMOVE by that name.
const char *const kCellMovesOnly = "M.MOVETYPE = 'C'";

// Reads the exception's bytes as UTF-8, so an error text has to be raised in that encoding to show
// its accented letters correctly.
QString what(const std::exception &e) {
    return QString::fromUtf8(e.what());
}

// An error raised again with the handler's name appended.
[[noreturn]] void raiseWith(const std::exception &e, const char *procedure) {
    // The new exception is a db::Error whatever type came in, so callers see the text but not the
    // original type. When nested handlers both raise, the procedure names follow one another from
    // the innermost outwards.
    throw db::Error(what(e) + QStringLiteral(" / procedure: TfrmTvxInmRecView.") + QLatin1String(procedure));
}

// The progress window is a shared global that may be absent, in which case a step does nothing.
void progressStep() {
    if (frmJail_Progress) frmJail_Progress->StepIt();
}

// Gives an empty string for a null, closed or empty dataset and for a missing field. Callers
// therefore cannot tell these cases from a blank field, which lets them build titles, log rows and
// enabling rules without testing first.
QString fieldText(db::DataSet *d, const char *name) {
    if (!d || !d->isActive() || d->isEmpty()) return {};
    const db::Field *f = d->findField(QLatin1String(name));
    return f ? f->asString() : QString();
}

// Follows the rule of fieldText, with false for each of those cases. Take care when negating it:
// !fieldFlag(...) is true when there is no row at all.
bool fieldFlag(db::DataSet *d, const char *name) {
    if (!d || !d->isActive() || d->isEmpty()) return false;
    const db::Field *f = d->findField(QLatin1String(name));
    return f && f->asBoolean();
}

// Works on a copy of the widget's palette, so the other colour roles keep their values.
void setColor(QWidget *w, QPalette::ColorRole role, const QColor &c) {
    QPalette p = w->palette();
    p.setColor(role, c);
    w->setPalette(p);
}

// A progress window owned by the caller's step, freed by the step that shows it.
struct ScopedProgress {
    ScopedProgress(const QString &caption, int max, int step) {
        // One progress window exists at a time. The global pointer is emptied before the old
        // window is deleted, so no code run by the deletion can reach a dying window through it.
        delete std::exchange(frmJail_Progress, nullptr);
        frmJail_Progress = new TfrmJail_Progress();
        frmJail_Progress->setWindowTitle(caption);
        frmJail_Progress->lblProcess->setText(caption);
        frmJail_Progress->prgJAIL->setRange(0, max);
        frmJail_Progress->prgJAIL->setValue(0);
        frmJail_Progress->Step = step;
        frmJail_Progress->show();
    }
    // Runs on normal exit, early return and exception alike. If other code has freed the window
    // already, the pointer is null and the delete does nothing.
    ~ScopedProgress() { delete std::exchange(frmJail_Progress, nullptr); }
};

} // namespace

db::Money RecordViewBondTotal(const QString &bookNo, const QString &korvid) {
    return CalculateBondTotal(bookNo, korvid);
}

QString RecordViewSavedKeepFromComments() {
    return savedKeepFromComments();
}

void SetRecordViewSavedKeepFromComments(const QString &text) {
    savedKeepFromComments() = text;
}

QString RecordViewSentencingLibraryName() {
    return sentencingLibraryName();
}

// Replaces an earlier printout. Passing an empty function takes it away again, and the Print
// Selected button then greys at the next UpdateActions.
void RegisterIncidentPrintout(TIncidentPrintout printout) {
    incidentPrintout() = std::move(printout);
}

bool IncidentPrintoutRegistered() {
    return bool(incidentPrintout());
}

// --- creation ---------------------------------------------------------------------------------

TfrmTvxInmRecView::TfrmTvxInmRecView(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmTvxInmRecView"));
    KvxReports = std::make_unique<TkvxReportOutput>();
    KvxReports->SetLibraryFileName(QStringLiteral("TvxFullDetailsPrint.dll"));
    FInmateCasesReport = std::make_unique<TkvxReportOutput>();
    FInmateCasesReport->SetLibraryFileName(QStringLiteral("TvxInmateCasesPrint.dll"));
    // An exception leaving FormCreate leaves the constructor too, so this class's destructor does
    // not run. ViewInmateRecord catches it and clears the progress window and cursor.
    FormCreate();
}

// FormClose clears m_guardInstalled once it has put the handler back, so after an ordinary close
// there is nothing left to do here.
TfrmTvxInmRecView::~TfrmTvxInmRecView() {
    // Closing the window any other way still gives the cases dataset its own handler back.
    if (m_guardInstalled && dtmTarvex) dtmTarvex->qryCases->beforeEdit = FSavedOnBeforeEdit;
}

// Read from the module at each call, because the row in use need not be tblTarvex. Code that
// applies to tblTarvex alone compares this result with it first.
db::DataSet *TfrmTvxInmRecView::booking() const {
    return dtmTarvex->xsJailTableInUse;
}

// Takes a fresh copy of the module's modes and rights. Several tabs read their rights again on
// entry, so ask for the rules when they are needed instead of keeping a copy between calls.
TRecordEditRules TfrmTvxInmRecView::EditRules() const {
    const TdtmTarvex *t = dtmTarvex;
    TRecordEditRules r;
    r.Modes.ViewOnly = t->xbViewMode;
    r.Modes.Released = t->xbIsRelease;
    r.Modes.NewBooking = t->xbInsertMode;
    r.Program = t->xsTvxAccessLevel;
    r.EditReleased = t->xsEditReleasedInmate;
    r.Classification = t->xsTvxCLASSIAccessLevel;
    r.MakePublic = t->xsMakeRecordPublic;
    r.ReleaseRight = t->xsTvxRELAccessLevel;
    r.EditKeepFrom = t->xsEditKeepFromAccess;
    r.CanEditBookDate = t->xsCanEditBookDate;
    return r;
}

// The datasets are prepared before the frame that binds to them, and the menus come after the
// frame because they reach into it. An error in the first guarded part is held back until the
// second part has set up security and freed the progress window. The idle timer starts last, so it
// does not run on a window whose creation failed.
void TfrmTvxInmRecView::FormCreate() {
    TdtmTarvex *t = dtmTarvex;
    PrepareRecordViewDataSets(*t);
    PrepareIssuedPropertyDataSet(*t);
    // These three lists are created before the frame because its constructor takes them.
    qryMainGridIncidents = CreateIncidentList(this);
    qryAttachments = CreateAttachmentList(this);
    qryFilteredCFGTRUSTYSTATUS = CreateWorkerStatusList(this);
    db::DataSet *b = booking();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *main = new QVBoxLayout;
    main->setContentsMargins(0, 0, 0, 0);
    fraTvxInmRecView1 =
        new TfraTvxInmRecView(this, b, qryMainGridIncidents, qryAttachments, qryFilteredCFGTRUSTYSTATUS);
    main->addWidget(fraTvxInmRecView1, 1);
    layout->addLayout(main, 1);
    buildMenusAndButtons();
    // The window's Save So Far and Save And Exit keep Alt+S and Alt+E on the Attachments tab.
    if (fraTvxInmRecView1->fraAttachments) fraTvxInmRecView1->fraAttachments->GiveWayToWindowKeys();
    auto *status = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        auto *panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("stbInmRecView%1").arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        // The third panel, which FormShow fills with the agency name, takes the spare width; the
        // others keep their natural size.
        status->addWidget(panel, i == 2 ? 1 : 0);
        stbInmRecView << panel;
    }
    main->addLayout(status);

    // Keeps an error from the first part with its original type, so the steps after it still run
    // before it is raised.
    std::exception_ptr failure;
    try {
        // 1. The window is built with the Info page active.
        if (fraTvxInmRecView1->pgctrlInmateRecView->currentIndex() != tabInfo)
            ui::MessageBox::message(
                QStringLiteral("Warning.  This application was built with a Page other than "
                               "the Info page selected.\r\nOperation may be unstable or buggy."));
        // 2. The keep-from comments as they stand now.
        savedKeepFromComments() = fieldText(b, "KPFROMCOMMENTS").trimmed();
        // 4. Size and place: just right of and below the main window's corner.
        resize(1024, 740);
        setMinimumSize(1012, 740);
        if (QWidget *main = ShownMainWindow()) {
            // On a screen wider than that, the tabs' lists take its room.
            ui::widenOver(this, main);
            move(main->pos() + QPoint(-2, 2));
        }
        // The totals live in the shared module. Clearing them here and again in FormClose keeps
        // one booking's amounts from appearing with the next.
        t->xdBONJUDAMOUNTTOTAL = t->xdBONLEOAMOUNTTOTAL = t->xdBONDAMOUNTSTOTAL = db::Money();
        // 5. The booking and person worked on.
        t->xsTvxNO = fieldText(b, "BOOKNO");
        // Together with the booking number set above, this is the key the tabs use for their
        // lists. Both are taken once here, so the window stays with the booking it was opened on.
        t->xsTvxMNINO = fieldText(b, "KORVID");
        t->xsInmateFullName = fieldText(b, "FullName");
        progressStep();
        // 7. A current booking opened for editing: the person's newest frontal picture of the name
        // index, and the age.
        if (!t->xbViewMode && !t->xbInsertMode && !t->xbIsRelease && b == t->tblTarvex && b->isActive() &&
            !b->isEmpty()) {
            // post() below ends the edit state, so it is remembered here and resumed afterwards.
            const bool wasEditing = b->isEditing();
            t->Synch_MUG_W_MNI(fieldText(b, "KORVID"), QStringLiteral("F"), QString(), false);
            try {
                const db::Field *dob = b->fieldByName(QStringLiteral("DOB"));
                if (!dob->isNull()) {
                    if (!b->isEditing()) b->edit();
                    // Written and posted at once, so the computed age is not left behind as a
                    // pending edit of its own, which would make the Close command read Cancel.
                    b->fieldByName(QStringLiteral("AGE"))->setValue(AgeToday(dob->asDate()));
                    b->post();
                }
            } catch (const std::exception &) {
                // The age is a convenience; the booking opens without it.
            }
            // The caller locked the row for this window: keep holding it.
            if (wasEditing && !b->isEditing()) b->edit();
        }
        showMugShot();
        // 8. The public-record label.
        ShowPublicRecordState();
        // 9. One arm-band item per label printer.
        buildArmBandMenu();
        progressStep();
    } catch (...) {
        failure = std::current_exception();
    }
    // Steps 11 to 20 run whatever happened above.
    try {
        progressStep();
        LookUpRights(TRightsGroup::Creation, *t, Rights);
        FCaptureFingerPrints = dtmSharedINI->GetBooleanValue(QStringLiteral("Tarvex"),
                                                             QStringLiteral("CaptureFingerPrints"), false);
        // Comes after the rights have been looked up, because the edit rules it applies are built
        // from them.
        SetInitialRecordSecurity();
        progressStep();
        UpdateCheckBoxesAndWarnignLights();
        InitializeReleaseCheckBoxes();
        progressStep();
        xbFingerPrintInterfaceActive = dtmSharedINI->GetBooleanValue(
            QStringLiteral("FingerPrintInterface"), QStringLiteral("FingerPrintEnabled"), false);
        FVisitationAllowedStatus = !fieldFlag(t->tblTarvex, "ALLOWVISIT");
        // Where sealing is not in use, the IsSealed column is taken out and the others keep their
        // order. enterCases starts from the grid's present columns, so the column does not come
        // back on a later entry.
        if (!BookingIniProvider::GetAllowSealCase()) {
            TfraTvxGenericGrid *cases = fraTvxInmRecView1->fraCases;
            QList<ui::DataSetModel::Column> cols = cases->Columns();
            cols.erase(std::remove_if(cols.begin(), cols.end(),
                                      [](const ui::DataSetModel::Column &c) {
                                          return c.field.compare(QLatin1String("IsSealed"),
                                                                 Qt::CaseInsensitive) == 0;
                                      }),
                       cols.end());
            cases->SetColumns(cols);
        }
        // The officer lists are backed by this table and officerCloseUp looks numbers up in it, so
        // it is read again to include recent staff changes.
        if (dtmMastCfg && dtmMastCfg->tblEmpMast->isActive()) dtmMastCfg->tblEmpMast->refresh();
        LoadInmateSkills();
        createGridSorters();
        bindInfoBehaviour();
        bindReleaseBehaviour();
        // Freed on both ways out of this block; otherwise the progress window would stay in front
        // of the record or of the error message.
        delete std::exchange(frmJail_Progress, nullptr);
    } catch (const std::exception &e) {
        delete std::exchange(frmJail_Progress, nullptr);
        raiseWith(e, "FormCreate");
    }
    // Reached when the second part went through. If both parts fail, the second part's error has
    // already left and is the one reported.
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &e) {
            raiseWith(e, "FormCreate");
        }
    }
    // Polls instead of reacting to single changes, so a command follows an edit, a posted row or a
    // moved cursor within a quarter of a second. The direct call at the end sets the commands
    // before the first tick.
    m_idle = new QTimer(this);
    m_idle->setInterval(250);
    connect(m_idle, &QTimer::timeout, this, &TfrmTvxInmRecView::UpdateActions);
    m_idle->start();
    UpdateActions();
}

// Creates the actions first, then places them in the menus, the side bar and the Classification
// tab's cell menu. Enabled state and caption belong to the action, and the side buttons copy them,
// so later code changes the action and leaves the button alone.
void TfrmTvxInmRecView::buildMenusAndButtons() {
    auto *bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("mmInmRecView"));
    // Adding the action to the window itself makes its shortcut work even when no menu holds it,
    // as with Save So Far. An empty key leaves it without one.
    auto action = [this](const char *name, const QString &caption, const QKeySequence &key = {}) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) a->setShortcut(key);
        addAction(a);
        return a;
    };
    actSaveInmateSoFar =
        action("actSaveInmateSoFar", QStringLiteral("&Save So Far"), QKeySequence(Qt::ALT | Qt::Key_S));
    actSaveAndExit =
        action("actSaveAndExit", QStringLiteral("Save And E&xit"), QKeySequence(Qt::ALT | Qt::Key_E));
    actInmateRecordCancel =
        action("actInmateRecordCancel", QStringLiteral("&Close"), QKeySequence(Qt::ALT | Qt::Key_C));
    actHelp = action("actHelp", QStringLiteral("Help"), QKeySequence(Qt::Key_F1));
    actAbout = action("actAbout", QStringLiteral("&About"));
    acAddInmate = action("acAddInmate", QStringLiteral("Add Inmate From MNI"),
                         QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A));
    acViewInmate = action("acViewInmate", QStringLiteral("View Inmate MNI"),
                          QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V));
    actChangeBookDate = action("actChangeBookDate", QStringLiteral("Change Booking Date"));
    actChangeJurisdiction =
        action("actChangeJurisdiction", QStringLiteral("Select"), QKeySequence(Qt::CTRL | Qt::Key_J));
    actTransferToFacility = action("actTransferToFacility", QStringLiteral("Transfer To Facility"));
    actAssignCell = action("actAssignCell", QStringLiteral("Assign Cell  (Ctrl+C)"));
    // Its caption names its key: the menus show the key once.
    ui::keyNamedInCaption(actAssignCell, this, QKeySequence(Qt::CTRL | Qt::Key_C));
    actUnAssignCell = action("actUnAssignCell", QStringLiteral("Unassign Cell"));
    actReserveCell = action("actReserveCell", QStringLiteral("Reserve Cell"));
    actUnreserveCell = action("actUnreserveCell", QStringLiteral("Unreserve Cell"));
    actReserveCellAtFacility = action("actReserveCellAtFacility", QStringLiteral("Reserve Cell at Facility"));
    actCellHistory = action("actCellHistory", QStringLiteral("Cell History"));
    actPrintInmateRecord = action("actPrintInmateRecord", QStringLiteral("&Print Inmate Record"));
    actFingerPrintInterface = action("actFingerPrintInterface", QStringLiteral("Fingerprint &Interface"));
    actFingerPrints = action("actFingerPrints", QStringLiteral("&Fingerprints"));

    // No mnemonics on File and View: Alt+F is Fingerprints, Alt+V each tab's View Record.
    mmFile = bar->addMenu(QStringLiteral("File"));
    mmFile->setObjectName(QStringLiteral("mmFile"));
    mmFile->addAction(acAddInmate);
    mmFile->addAction(acViewInmate);
    miForms = mmFile->addMenu(QStringLiteral("Forms"));
    miForms->setObjectName(QStringLiteral("miForms"));
    miIdentifications = mmFile->addMenu(QStringLiteral("Identifications"));
    miIdentifications->setObjectName(QStringLiteral("miIdentifications"));
    miArmBand = miIdentifications->addMenu(QStringLiteral("Arm Band"));
    miArmBand->setObjectName(QStringLiteral("miArmBand"));
    for (QMenu *m : {miForms, miIdentifications})
        m->menuAction()->setEnabled(false); // the printouts come with the record view's reports

    mmView = bar->addMenu(QStringLiteral("View"));
    mmView->setObjectName(QStringLiteral("mmView"));
    // The order of this table has to match the page order of pgctrlInmateRecView, because an
    // entry's position is what NavigateTabs receives. Cases, the sixth entry, opens page 5.
    const struct {
        const char *name, *caption;
        QKeyCombination key;
    } nav[] = {{"miViewInfo", "Info", QKeyCombination(Qt::Key_F2)},
               {"miViewProperty", "Property", QKeyCombination(Qt::Key_F3)},
               {"miViewMedical", "Medical", QKeyCombination(Qt::Key_F4)},
               {"miViewClassification", "Classification", QKeyCombination(Qt::Key_F5)},
               {"miViewVisitors", "Visitors", QKeyCombination(Qt::Key_F6)},
               {"miViewCases", "Cases", QKeyCombination(Qt::Key_F7)},
               {"miViewSentence", "Sentence", QKeyCombination(Qt::Key_F8)},
               {"miViewEvents", "Events", QKeyCombination(Qt::Key_F9)},
               {"miViewTransportation", "Transportation", QKeyCombination(Qt::Key_F10)},
               {"miViewRelease", "Release", QKeyCombination(Qt::Key_F11)},
               {"miViewOfficerLog", "Related Officer Log", QKeyCombination(Qt::Key_F12)},
               {"miViewAttachments", "Attachments", QKeyCombination(Qt::CTRL | Qt::Key_F11)},
               {"miViewAllVictims", "View All Victims", QKeyCombination(Qt::CTRL | Qt::Key_F12)},
               {"miViewSpecialRequirements", "Special Requirements", QKeyCombination(Qt::SHIFT | Qt::Key_F1)},
               {"miViewIncidents", "Incidents", QKeyCombination(Qt::SHIFT | Qt::Key_F2)}};
    int index = 0;
    for (const auto &n : nav) {
        QAction *a = action(n.name, QLatin1String(n.caption), QKeySequence(n.key));
        mmView->addAction(a);
        // The number is captured by value, so an action keeps its own page. A reference would
        // point at a local that is gone by the time the user clicks.
        connect(a, &QAction::triggered, this, [this, index] { NavigateTabs(index); });
        NavigationItems << a;
        ++index;
    }
    QMenu *style = mmView->addMenu(QStringLiteral("Tab Style"));
    style->setObjectName(QStringLiteral("miTabStyle"));
    // An action group is exclusive by default, so ticking one style clears the one before.
    auto *styles = new QActionGroup(this);
    miTabsTabs = action("miTabsTabs", QStringLiteral("Tabs"));
    miTabsButtons = action("miTabsButtons", QStringLiteral("Buttons"));
    miTabsFlat = action("miTabsFlat", QStringLiteral("Flat"));
    for (QAction *a : {miTabsTabs, miTabsButtons, miTabsFlat}) {
        a->setCheckable(true);
        styles->addAction(a);
        style->addAction(a);
    }
    // setChecked does not emit triggered, so this ticks the menu entry without calling SetTabLook.
    miTabsButtons->setChecked(true);
    TfraTvxInmRecView *frame = fraTvxInmRecView1;
    connect(miTabsTabs, &QAction::triggered, this, [frame] { frame->SetTabLook(int(ui::TabStyle::Tabs)); });
    connect(miTabsButtons, &QAction::triggered, this,
            [frame] { frame->SetTabLook(int(ui::TabStyle::Buttons)); });
    connect(miTabsFlat, &QAction::triggered, this, [frame] { frame->SetTabLook(int(ui::TabStyle::Flat)); });

    mmOptions = bar->addMenu(QStringLiteral("Options"));
    mmOptions->setObjectName(QStringLiteral("mmOptions"));
    mmOptions->addAction(actAssignCell);
    mmOptions->addAction(actCellHistory);
    mmOptions->addAction(actChangeBookDate);
    mmReports = bar->addMenu(QStringLiteral("Reports"));
    mmReports->setObjectName(QStringLiteral("mmReports"));
    mmReports->menuAction()->setEnabled(false);
    mmHelp = bar->addMenu(QStringLiteral("Help"));
    mmHelp->setObjectName(QStringLiteral("mmHelp"));
    mmHelp->addAction(actHelp);
    mmHelp->addAction(actAbout);

    // The vertical button bar at the right.
    auto *side = new QVBoxLayout;
    // A click triggers the action, and the action's changed signal carries enabled state and
    // caption back to the button. A text with an ampersand gives a button its own Alt key, which
    // would clash with the action's shortcut, so leaveKeyToAction is called after each caption
    // taken from the action.
    auto button = [this, side](const char *name, QAction *a) {
        auto *b = new QPushButton(a->text(), this);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        connect(a, &QAction::changed, b, [b, a] {
            b->setEnabled(a->isEnabled());
            if (b->text() != a->text()) {
                b->setText(a->text());
                ui::leaveKeyToAction(b, a);
            }
        });
        b->setEnabled(a->isEnabled());
        ui::leaveKeyToAction(b, a);
        side->addWidget(b);
        return b;
    };
    btnViewInmateMNI = button("btnViewInmateMNI", acViewInmate);
    btnViewInmateMNI->setText(QStringLiteral("&View Inmate MNI"));
    btnSaveAndExit = button("btnSaveAndExit", actSaveAndExit);
    btnSaveSoFar = button("btnSaveSoFar", actSaveInmateSoFar);
    btnAddFromMNI = button("btnAddFromMNI", acAddInmate);
    btnAddFromMNI->setText(QStringLiteral("Add From MNI"));
    btnPrintInmateRecord = button("btnPrintInmateRecord", actPrintInmateRecord);
    btnFingerPrintInterface = button("btnFingerPrintInterface", actFingerPrintInterface);
    btnFingerPrints = button("btnFingerPrints", actFingerPrints);
    side->addStretch();
    btnCloseCancel = button("btnCloseCancel", actInmateRecordCancel);
    // The window's layout was made as a QHBoxLayout at the start of FormCreate. The cast is not
    // checked, so a change of that layout's type has to be made here as well.
    static_cast<QHBoxLayout *>(layout())->addLayout(side);
    static_cast<QHBoxLayout *>(layout())->setMenuBar(bar);

    // Actions of later parts of the program stay greyed; the person's actions follow the idle rule.
    for (QAction *a : {acAddInmate, acViewInmate, actChangeBookDate, actAssignCell, actUnAssignCell,
                       actReserveCell, actUnreserveCell, actReserveCellAtFacility, actPrintInmateRecord,
                       actFingerPrintInterface, actFingerPrints})
        a->setEnabled(false);
    connect(acAddInmate, &QAction::triggered, this, &TfrmTvxInmRecView::acAddInmateExecute);
    connect(acViewInmate, &QAction::triggered, this, &TfrmTvxInmRecView::acViewInmateExecute);
    connect(actFingerPrints, &QAction::triggered, this, &TfrmTvxInmRecView::actFingerPrintsExecute);
    connect(actFingerPrintInterface, &QAction::triggered, this,
            &TfrmTvxInmRecView::actFingerPrintInterfaceExecute);
    connect(actPrintInmateRecord, &QAction::triggered, this, &TfrmTvxInmRecView::actPrintCompleteInmateRecordExecute);

    // A housing action writes the booking row itself: pending edits are posted first, and the row
    // is read again afterwards, editing resumed where it was.
    auto housing = [this](std::function<bool()> THousingActions::*which) {
        try {
            db::DataSet *b = booking();
            const bool wasEditing = b && b->isEditing();
            if (wasEditing) b->post();
            // The member pointer picks which housing action to run. The function is empty while no
            // housing module has registered one.
            const std::function<bool()> &run = HousingActions().*which;
            if (run && run() && b) b->refresh();
            // The edits were posted before the action ran, so they stay stored even when the user
            // backed out of it. Editing resumes to leave the record as open as it was.
            if (wasEditing && b && !b->isEditing()) b->edit();
            UpdateActions();
        } catch (const std::exception &e) {
            ui::MessageBox::warning(what(e));
        }
    };
    connect(actAssignCell, &QAction::triggered, this, [housing] { housing(&THousingActions::AssignCell); });
    connect(actUnAssignCell, &QAction::triggered, this,
            [housing] { housing(&THousingActions::UnAssignCell); });
    // A reservation lives on the bed: only the reserved-location text changes.
    auto reservation = [this](std::function<bool()> THousingActions::*which, const char *handler) {
        try {
            const std::function<bool()> &run = HousingActions().*which;
            // The location is read again only when the action reports success. The booking row is
            // not posted or refreshed here, so pending edits remain pending.
            if (run && run()) ShowReservedLocation();
        } catch (const std::exception &e) {
            ui::MessageBox::warning(what(e) + QStringLiteral(" / procedure: TfrmTvxInmRecView.") +
                                    QLatin1String(handler));
        }
    };
    connect(actReserveCell, &QAction::triggered, this,
            [reservation] { reservation(&THousingActions::ReserveCell, "actReserveCellExecute"); });
    connect(actUnreserveCell, &QAction::triggered, this,
            [reservation] { reservation(&THousingActions::UnreserveCell, "actUnreserveCellExecute"); });
    connect(actReserveCellAtFacility, &QAction::triggered, this, [reservation] {
        reservation(&THousingActions::ReserveCellAtFacility, "actReserveCellAtFacilityExecute");
    });
    // The Classification tab's "Cell/Transfer Options" button drops these actions down.
    QMenu *cellMenu = fraTvxInmRecView1->pmCellTransferOptions;
    // The menu belongs to the frame; emptying it first leaves exactly the actions added here, in
    // this order.
    cellMenu->clear();
    cellMenu->addAction(actAssignCell);
    cellMenu->addAction(actUnAssignCell);
    cellMenu->addAction(actReserveCell);
    cellMenu->addAction(actUnreserveCell);
    cellMenu->addAction(actCellHistory);
    cellMenu->addAction(actTransferToFacility);
    cellMenu->addAction(actReserveCellAtFacility);
    connect(actChangeJurisdiction, &QAction::triggered, this,
            &TfrmTvxInmRecView::actChangeJurisdictionExecute);
    connect(fraTvxInmRecView1->btnJurisdiction, &QPushButton::clicked, actChangeJurisdiction,
            &QAction::trigger);
    // The handler is wrapped because an exception must not travel from a slot into Qt's event
    // loop. The wrappers that follow serve the same purpose: they turn a raised error into a
    // message box.
    connect(actChangeBookDate, &QAction::triggered, this, [this] {
        try {
            ChangeBookDate();
        } catch (const std::exception &e) {
            ui::MessageBox::warning(what(e));
        }
    });
    connect(actTransferToFacility, &QAction::triggered, this, [this] {
        try {
            actTransferToFacilityExecute();
        } catch (const std::exception &e) {
            ui::MessageBox::warning(what(e));
        }
    });
    connect(actCellHistory, &QAction::triggered, this, [this] {
        try {
            actCellHistoryExecute();
        } catch (const std::exception &e) {
            ui::MessageBox::warning(what(e));
        }
    });
    connect(actSaveInmateSoFar, &QAction::triggered, this, [this] {
        try {
            actSaveInmateSoFarExecute();
        } catch (const std::exception &e) {
            ui::MessageBox::warning(what(e));
        }
    });
    connect(actSaveAndExit, &QAction::triggered, this, [this] {
        try {
            actSaveAndExitExecute();
        } catch (const std::exception &e) {
            ui::MessageBox::warning(what(e));
        }
    });
    connect(actInmateRecordCancel, &QAction::triggered, this,
            &TfrmTvxInmRecView::actInmateRecordCancelExecute);
    connect(actHelp, &QAction::triggered, this, [this] {
        try {
            ShowHelpContents(dtmTarvex->dbJAIL->HelpFilePath(), QStringLiteral("Ostrivo_Booking.chm"));
        } catch (const std::exception &e) {
            warn(e, "actHelpExecute");
        }
    });
    connect(actAbout, &QAction::triggered, this, [this] {
        try {
            ShowAboutBox();
        } catch (const std::exception &e) {
            warn(e, "About1Click");
        }
    });
    QTabWidget *pages = fraTvxInmRecView1->pgctrlInmateRecView;
    // The signal arrives when the page has already changed, so a refused move is undone instead of
    // prevented. m_currentTab still holds the last page accepted. Signals are blocked while going
    // back, or this handler would run again, and the tab buttons therefore have to be synchronised
    // by hand.
    connect(pages, &QTabWidget::currentChanged, this, [this](int index) {
        // A new booking without its person cannot leave the Info page.
        if (dtmTarvex->xbInsertMode && fieldText(dtmTarvex->tblTarvex, "KORVID").trimmed().isEmpty() &&
            index != m_currentTab) {
            QSignalBlocker block(fraTvxInmRecView1->pgctrlInmateRecView);
            fraTvxInmRecView1->pgctrlInmateRecView->setCurrentIndex(m_currentTab);
            fraTvxInmRecView1->SyncTabButtons();
            ui::MessageBox::warning(QString::fromLatin1(kNoInmateText));
            return;
        }
        pgctrlInmateRecViewChange();
    });
}

void TfrmTvxInmRecView::buildArmBandMenu() {
    const QList<QVariantList> rows = dtmJAILCFG->dbJail->rows(QStringLiteral(
        "SELECT UniqueKey, Description FROM CfgLabelPrinters (READUNCOMMITTED) ORDER BY Description"));
    miArmBand->clear();
    FDynamicMenus.clear();
    if (rows.isEmpty()) {
        miArmBand->menuAction()->setVisible(false);
        return;
    }
    miArmBand->menuAction()->setVisible(true);
    for (const QVariantList &r : rows) {
        // FDynamicMenus runs parallel to the menu. The first printer is stored at position 0 and
        // named ArmBandPrinter0, hence the size minus one after the append.
        FDynamicMenus << r.value(0).toString();
        QAction *a = miArmBand->addAction(r.value(1).toString().trimmed());
        a->setObjectName(QStringLiteral("ArmBandPrinter%1").arg(FDynamicMenus.size() - 1));
        a->setData(FDynamicMenus.last()); // the printer's key: its place in the list may change
        a->setEnabled(false); // arm bands print with the record view's printouts
    }
}

// --- showing ----------------------------------------------------------------------------------

void TfrmTvxInmRecView::showEvent(QShowEvent *e) {
    // Qt sends a show event again whenever the window reappears, for example after being
    // minimised. The flag limits FormShow to the first time and is set before the call, so an
    // error inside does not lead to a second run.
    TVtxThemeForm::showEvent(e);
    if (m_shown) return;
    m_shown = true;
    FormShow();
}

void TfrmTvxInmRecView::FormShow() {
    TdtmTarvex *t = dtmTarvex;
    try {
        setWindowTitle(QStringLiteral("Inmate Record [Book No # ") + t->xsTvxNO + QStringLiteral(" ]"));
        if (!qryFilteredCFGTRUSTYSTATUS->isActive()) qryFilteredCFGTRUSTYSTATUS->open();
        stbInmRecView[0]->setText(t->xsTvxUserName);
        stbInmRecView[1]->setText(t->xsTvxAccessLevel);
        stbInmRecView[2]->setText(GetAgencyInfo(QStringLiteral("NAME")).trimmed());
        stbInmRecView[3]->setText(QCoreApplication::applicationVersion());
        // Without the full right to view screenings the tab is hidden, and NavigateTabs then
        // ignores its menu entry and key as well.
        fraTvxInmRecView1->ShowTab(tabMedical, IsFull(t->xsViewMedicalScreening));
        // The CIC page is page 2 of the release pages. enterRelease and the page-change handler in
        // bindInfoBehaviour test the same number, so moving the page means changing all three
        // places.
        const bool cic = IsFull(dtmAccess->GetAccessLevel(t->xsTvxUserName, QStringLiteral("CIC"),
                                                          QStringLiteral("CIC"), QStringLiteral("RUN")));
        // Never for a released or checked-out booking.
        fraTvxInmRecView1->pgRelease->setTabVisible(2, cic && !t->xbIsRelease);
        // The site may rename these labels; the last argument is the text used when it has not.
        fraTvxInmRecView1->lblOtherID->setText(dtmSharedINI->GetStringValue(
            QStringLiteral("JailUserStrings"), QStringLiteral("IDOther1"), QStringLiteral("Other ID")));
        fraTvxInmRecView1->lblOBTSTitle->setText(dtmSharedINI->GetStringValue(
            QStringLiteral("JailUserStrings"), QStringLiteral("IDOther1"), QStringLiteral("OBTS")));
        fraTvxInmRecView1->lblDOCNumber->setText(dtmSharedINI->GetStringValue(
            QStringLiteral("UserStrings"), QStringLiteral("DOCNumberLabel"), QStringLiteral("DOC Number")));
        ShowReservedLocation();
        if (dtmSpellCheck)
            dtmSpellCheck->InitializeSpellChecker(t->xsTvxUserName, fraTvxInmRecView1->memKeepFromComments);
    } catch (const std::exception &e) {
        raiseWith(e, "FormShow");
    }
}

void TfrmTvxInmRecView::ShowReservedLocation() {
    // The reserved cell and bed: the open "Reserve Cell - " movement of the booking.
    QString text;
    // Without a booking number no query is made and the box is emptied.
    const QString bookNo = dtmTarvex->xsTvxNO;
    if (!bookNo.isEmpty()) {
        // A null COMPLETE or CANCELED is read as 0, so a movement on which neither was ever set
        // counts as open.
        const QList<QVariantList> rows = dtmTarvex->dbJAIL->rows(
            QStringLiteral(
                "SELECT DEST FROM TVXMOVE (READUNCOMMITTED) WHERE BOOKNO = :BOOKNO AND MOVETYPE = 'C' AND "
                "DEST LIKE 'Reserve Cell - %' AND COALESCE(COMPLETE, 0) = 0 AND COALESCE(CANCELED, 0) = 0"),
            {{QStringLiteral("BOOKNO"), bookNo}});
        // The prefix is 15 characters long, so "Reserve Cell - B2-04" is shown as "B2-04". With
        // several open reservations the first row returned is used.
        if (!rows.isEmpty())
            text = rows.first().value(0).toString().mid(int(qstrlen("Reserve Cell - "))).trimmed();
    }
    fraTvxInmRecView1->memReservedLocation->setPlainText(text);
}

// --- record security and idle rules -----------------------------------------------------------

void TfrmTvxInmRecView::SetInitialRecordSecurity() {
    // Runs once from FormCreate and settles the controls that depend on the user's rights and the
    // mode of the record. What changes while the window is open is left to UpdateActions.
    TdtmTarvex *t = dtmTarvex;
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    const TRecordEditRules r = EditRules();
    const bool identity = r.IdentityEditable();
    for (QWidget *w : {static_cast<QWidget *>(f->chkAdult), static_cast<QWidget *>(f->chkJuvenile),
                       static_cast<QWidget *>(f->chkFederal), static_cast<QWidget *>(f->chkINS),
                       static_cast<QWidget *>(f->chkDOC), static_cast<QWidget *>(f->cbMugType),
                       static_cast<QWidget *>(f->dlkpBookedBy), static_cast<QWidget *>(f->dlkpPhotoBy),
                       static_cast<QWidget *>(f->dlkpSearchBy), static_cast<QWidget *>(f->dlkpPrintsBy),
                       static_cast<QWidget *>(f->edtReligion), static_cast<QWidget *>(f->edtMaritalStatus),
                       static_cast<QWidget *>(f->btnEmbassy)})
        w->setEnabled(identity);
    const bool juris = r.JurisdictionEditable();
    // The button remains useful for looking when the jurisdiction may not be changed, so its
    // caption tells which of the two it does. It is disabled only when the user has no
    // jurisdiction right at all.
    f->btnJurisdiction->setText(juris ? QStringLiteral("Pick") : QStringLiteral("View"));
    actChangeJurisdiction->setEnabled(!IsNone(t->xsChangeJurisdictionAccess));
    f->btnJurisdiction->setEnabled(actChangeJurisdiction->isEnabled());
    for (QWidget *w : {f->edtJurisdiction, f->edtINSNumber, f->edtSID})
        w->setEnabled(juris);
    actChangeBookDate->setEnabled(r.ChangeBookDate());
    t->xsTransferInmateAccess =
        dtmAccess->GetAccessLevel(t->xsTvxUserName, QStringLiteral("JAIL"), QStringLiteral("TARVEX"),
                                  QStringLiteral("TRANSFER_INMATE"));
    // Needs both full rights, a current booking outside view mode, a registered transfer link and
    // at least two configured facilities, since with one there is nowhere to transfer to.
    actTransferToFacility->setEnabled(
        IsFull(t->xsTransferInmateAccess) && IsFull(t->xsTvxAccessLevel) && !r.Modes.Released &&
        !r.Modes.ViewOnly && FacilityTransferLink().AssignCellForTransfer && ConfiguredFacilityCount() >= 2);
}

// Called by the timer and after many actions, so it has to stay quick and free of changes to data:
// it sets enabled states and captions. Once the window has closed it returns at once. An error is
// logged and not shown, because a message box would otherwise come back with every tick.
void TfrmTvxInmRecView::UpdateActions() {
    TdtmTarvex *t = dtmTarvex;
    if (!t || m_closed) return;
    try {
        TfraTvxInmRecView *f = fraTvxInmRecView1;
        const TRecordEditRules r = EditRules();
        db::DataSet *b = booking();
        // Taken from the row's state, not from xbInsertMode, so the Add Inmate rules end as soon
        // as the new row has been posted.
        const bool inserting = t->tblTarvex->state() == db::DataSetState::Insert;
        // Adding the person: a new booking's row, by a user who may book.
        const bool addInmateOn = !r.Modes.ViewOnly && !r.Modes.Released && inserting &&
                                 IsFull(t->xsBookInmateAccess) && IsFull(t->xsTvxAccessLevel);
        f->gbBookingInfo->setEnabled(r.BookingGroupEnabled(addInmateOn));
        f->gbIdentifiers->setEnabled(r.BookingGroupEnabled(addInmateOn));
        f->lblPublicRecord->setEnabled(r.PublicRecordEnabled(addInmateOn));
        // The person type can be set once the booking has a person, meaning a KORVID that is not
        // blank.
        f->gbPersonType->setEnabled(!fieldText(t->tblTarvex, "KORVID").trimmed().isEmpty());
        acAddInmate->setEnabled(addInmateOn);
        // No record to print while the booking has no person yet, nor for a user without the program.
        actPrintInmateRecord->setEnabled(!IsNone(t->xsTvxAccessLevel) && !addInmateOn);
        acViewInmate->setEnabled(!IsNone(t->xsTvxAccessLevel) && !inserting);
        f->miCustodyAssessment->setEnabled(bool(ClassificationWindows().ViewCustodyAssessments) && !inserting);
        actFingerPrints->setEnabled(FCaptureFingerPrints && IsFull(t->xsBookInmateAccess) &&
                                    IsFull(t->xsTvxAccessLevel) && !r.Modes.Released && !r.Modes.ViewOnly &&
                                    !addInmateOn);
        if (!xbFingerPrintInterfaceActive && actFingerPrintInterface->text() != QLatin1String("N/A"))
            actFingerPrintInterface->setText(QStringLiteral("N/A"));
        actFingerPrintInterface->setEnabled(
            xbFingerPrintInterfaceActive && !r.Modes.ViewOnly && !addInmateOn && IsFull(t->xsTvxAccessLevel) &&
            IsFull(t->xsFingerPrint) && (!r.Modes.Released || IsFull(t->xsEditReleasedInmate)));
        // A pending edit in either table offers Save, because the booking in use may be held in
        // one or the other.
        const bool editing = (t->tblTarvex->isEditing() || t->qryTvxHisto->isEditing());
        const bool canSave = editing && IsFull(t->xsTvxAccessLevel) && !addInmateOn;
        actSaveInmateSoFar->setEnabled(canSave);
        actSaveAndExit->setEnabled(canSave);
        // The caption tells what the command will do: with pending edits
        // actInmateRecordCancelExecute discards them, so it reads Cancel; otherwise it reads
        // Close.
        const bool pending = b && b->isEditing();
        const QString caption = pending ? QStringLiteral("&Cancel") : QStringLiteral("&Close");
        if (actInmateRecordCancel->text() != caption) actInmateRecordCancel->setText(caption);
        // The view and add actions of a tab run when the kind's window is in the program.
        const bool editable = !r.Modes.ViewOnly && IsFull(t->xsTvxAccessLevel) &&
                              (!r.Modes.Released || IsFull(t->xsEditReleasedInmate));
        auto rows = [](db::DataSet *d) { return d->isActive() && !d->isEmpty(); };
        // Property records are added and deleted on current bookings only, viewed on any.
        const bool propertyChanges = DetailFrameRegistered(tabProperty) && !r.Modes.ViewOnly &&
                                     !r.Modes.Released && IsFull(t->xsTvxAccessLevel);
        // Looking at property needs a registered detail window, a row and the view right. Unlike
        // adding and deleting, it does not depend on the mode of the record.
        f->btnViewProperty->setEnabled(DetailFrameRegistered(tabProperty) && rows(t->qryProperty) &&
                                       IsFull(t->xsViewProperty));
        f->btnAddProperty->setEnabled(propertyChanges && IsFull(t->xsAddProperty));
        f->btnDeleteProperty->setEnabled(propertyChanges && IsFull(t->xsDeleteProperty) &&
                                         rows(t->qryProperty));
        updateScreeningActions();
        updateVisitorActions();
        const TCaseCommands cc =
            CaseCommandsEnabled(*t, r.Modes.ViewOnly, r.Modes.Released, DetailFrameRegistered(tabCases));
        f->btnViewCase->setEnabled(cc.View);
        f->btnAddCase->setEnabled(cc.Add);
        // The case commands are worked out together by CaseCommandsEnabled; deleting additionally
        // needs a row to delete.
        f->btnDeleteCase->setEnabled(cc.Delete && rows(t->qryCases));
        f->actCloseCase->setEnabled(cc.Close);
        f->actOpenCase->setEnabled(cc.Active);
        f->actCancelCase->setEnabled(cc.Dismissed);
        f->actBondSatisfied->setEnabled(cc.BondSatisfied);
        f->actFineSatisfied->setEnabled(cc.FineSatisfied);
        updateEventActions();
        f->btnViewMove->setEnabled(DetailFrameRegistered(tabTransportation) && rows(t->qryTvxMove));
        f->btnAddMove->setEnabled(DetailFrameRegistered(tabTransportation) && editable &&
                                  IsFull(t->xsTvxTRANSAccessLevel));
        f->btnDeleteMove->setEnabled(editable && IsFull(t->xsTvxTRANSAccessLevel) && rows(t->qryTvxMove));
        // A victim whose row is masked cannot be opened, as the detail window would show what the
        // grid hides.
        f->btnViewVictim->setEnabled(DetailFrameRegistered(tabAllVictims) && rows(t->qryVictims) &&
                                     t->xsViewVictimAccessLevel.trimmed().toUpper() != QLatin1String("XX") &&
                                     !VictimMasked(*t, *t->qryVictims));
        updateIssuedPropertyActions();
        updateKeepFromActions();
        updateVisitationActions();
        updateWatchActions();
        updateOfficerLogActions();
        updatePropertyReleaseActions();
        // First Appearance Done on the current case.
        db::DataSet *cases = t->qryCases;
        const bool haveCases = rows(cases);
        f->actFirstAppearanceDone->setEnabled(
            r.FirstAppearanceDoneEnabled(haveCases, haveCases && fieldFlag(cases, "ACTIVE"),
                                         haveCases && fieldFlag(cases, "FIRSTAPPEARANCEDONE")));
        // Print Selected: greyed with nothing to print, or before the printout is part of the program.
        f->btnPrintSelected->setEnabled(rows(qryMainGridIncidents) && IncidentPrintoutRegistered());
        // Housing, once the housing actions are part of the program.
        const bool housing = HousingActions().AssignCell && !r.Modes.ViewOnly && !r.Modes.Released &&
                             IsFull(t->xsCellAssignmentsAccess) && IsFull(t->xsTvxAccessLevel);
        f->btnWorkLog->setEnabled(bool(HousingActions().ShowWorkLog));
        actAssignCell->setEnabled(housing);
        // There is nothing to unassign while CELLNO is blank.
        actUnAssignCell->setEnabled(housing && !fieldText(b, "CELLNO").trimmed().isEmpty());
        const bool reservations = HousingActions().ReserveCell && !r.Modes.ViewOnly && !r.Modes.Released &&
                                  IsFull(t->xsTvxAccessLevel);
        actReserveCell->setEnabled(reservations && IsFull(t->xsReserveCellAccess));
        actUnreserveCell->setEnabled(reservations && IsFull(t->xsUnReserveCellAccess));
        // Reserving elsewhere needs the transfer right and at least two facilities. The facility
        // table is tested for being open before it is counted.
        actReserveCellAtFacility->setEnabled(reservations && IsFull(t->xsTransferInmateAccess) &&
                                             dtmJAILCFG->tblCFGFACI->isActive() &&
                                             dtmJAILCFG->tblCFGFACI->recordCount() >= 2);
    } catch (const std::exception &e) {
        LogError(t->xsTvxUserName,
                 what(e) + QStringLiteral(" / Procedure : TfrmTvxInmRecView.actFormUpdate"));
    }
}

// --- saving and closing -----------------------------------------------------------------------

void TfrmTvxInmRecView::actSaveInmateSoFarExecute() {
    TdtmTarvex *t = dtmTarvex;
    try {
        // The save reports its own failure; a save that did not happen is not logged as one.
        if (!t->SaveInmateRecord()) return;
        // Brings the remembered comments in line with what has just been stored. After a failed
        // save the return above skips this, so the earlier text stands.
        savedKeepFromComments() = fieldText(booking(), "KPFROMCOMMENTS").trimmed();
        t->WriteTarvexTransLog(fieldText(booking(), "BOOKNO"), fieldText(booking(), "KORVID"), QString(),
                               QStringLiteral("Save So Far"), QStringLiteral("TARVEX"), etUpdate);
    } catch (const std::exception &e) {
        raiseWith(e, "actSaveInmateSoFarExecute");
    }
}

void TfrmTvxInmRecView::actSaveAndExitExecute() {
    TdtmTarvex *t = dtmTarvex;
    try {
        {
            // The inner block ends before done() is called, so this progress window is gone when
            // FormClose opens its own. The early return for a failed save frees it as well.
            ScopedProgress progress(QStringLiteral("Closing..."), 100, 50);
            // A save that failed (and said why) keeps the window with what was typed.
            if (!t->SaveInmateRecord()) return;
            t->WriteTarvexTransLog(fieldText(booking(), "BOOKNO"), fieldText(booking(), "KORVID"), QString(),
                                   QStringLiteral("Save and Exit"), QStringLiteral("TARVEX"), etUpdate);
            progressStep();
        }
        // The record is already saved and logged here. done() still runs the mandatory checks, so
        // the window can stay open after a successful save if a required field is empty.
        done(ui::Ok);
        QCoreApplication::processEvents();
    } catch (const std::exception &e) {
        raiseWith(e, "actSaveAndExitExecute");
    }
}

void TfrmTvxInmRecView::actInmateRecordCancelExecute() {
    TdtmTarvex *t = dtmTarvex;
    int result = ui::Close;
    try {
        ui::WaitCursor wait;
        // The booking row in use: a released booking's edits are discarded and logged the same way.
        db::DataSet *b = booking();
        if (b && b->isEditing()) {
            result = ui::Cancel;
            // Logged before cancel(), while the row still holds its numbers. Cancelling an
            // inserted booking drops the row, and both fields would then be blank.
            t->WriteTarvexTransLog(fieldText(b, "BOOKNO"), fieldText(b, "KORVID"), QString(),
                                   QStringLiteral("Close Booking Record"), QStringLiteral("TARVEX"),
                                   etCancel);
            b->cancel();
        }
    } catch (const std::exception &e) {
        warn(e, "actInmateRecordCancelExecute");
    }
    // Reached after an error as well, which has been shown by then, so a failed log row does not
    // hold the window open. FormClose cancels an edit that is still pending.
    done(result);
}

// Makes both checks without stopping at the first, so two missing values give two messages and
// leave the user on Classification, the later of the two tabs.
bool TfrmTvxInmRecView::CheckMandatoryFields() {
    bool ok = true;
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    if (BookingIniProvider::GetJurisdictionIsRequired() && f->edtJurisdiction->text().trimmed().isEmpty()) {
        ui::MessageBox::warning(QStringLiteral("Inmate Jurisdiction is required."));
        NavigateTabs(tabInfo);
        ok = false;
    }
    if (BookingIniProvider::GetInmateStatusIsRequired() &&
        fieldText(booking(), "INMATESTATUS").trimmed().isEmpty()) {
        ui::MessageBox::warning(QStringLiteral("Inmate Status is required."));
        NavigateTabs(tabClassification);
        // Has to follow NavigateTabs, because entering Classification puts its inner pages back to
        // page 0.
        f->pgClassification->setCurrentIndex(1);
        ok = false;
    }
    return ok;
}

bool TfrmTvxInmRecView::FormCloseQuery() {
    // Where the rules exempt the record from mandatory checks, it closes whatever is blank.
    if (!EditRules().MandatoryChecksApply()) return true;
    return CheckMandatoryFields();
}

void TfrmTvxInmRecView::FormClose() {
    TdtmTarvex *t = dtmTarvex;
    try {
        ScopedProgress progress(QStringLiteral("Please wait. Interrupting this process may cause errors."),
                                10, 1);
        // Unsaved changes of a window closed through its close box are discarded without a log row.
        db::DataSet *b = booking();
        if (b && b->isEditing()) b->cancel();
        progressStep();
        // The weekender flag is recomputed from the booking's cases, and that changes stored data,
        // so it is left out in view mode.
        if (!t->xbViewMode) recomputeWeekender();
        t->xdBONJUDAMOUNTTOTAL = t->xdBONLEOAMOUNTTOTAL = t->xdBONDAMOUNTSTOTAL = db::Money();
        // The booking list behind this window is read again, keeping its place, so that it shows
        // what was changed here. Released and view-only records are skipped.
        if (!t->xbIsRelease && !t->xbViewMode) ReopenKeepPosition(t->qryTarvex_MainGrid);
        progressStep();
    } catch (const std::exception &e) {
        // The cases dataset outlives this window, so its own beforeEdit handler has to go back on
        // the error path too, before the error is raised.
        if (m_guardInstalled) t->qryCases->beforeEdit = FSavedOnBeforeEdit;
        m_guardInstalled = false;
        raiseWith(e, "FormClose");
    }
    if (m_guardInstalled) t->qryCases->beforeEdit = FSavedOnBeforeEdit;
    m_guardInstalled = false;
}

// Message boxes and progress windows inside the checks can let further close requests in.
// m_closing turns those away while a close is being decided, and m_closed turns away requests
// after it has succeeded.
void TfrmTvxInmRecView::done(int r) {
    if (m_closing || m_closed) return;
    m_closing = true;
    bool mayClose = false;
    try {
        mayClose = FormCloseQuery();
        if (mayClose) FormClose();
    } catch (const std::exception &e) {
        ui::MessageBox::warning(what(e));
        // An error while closing is shown and the window closes anyway; otherwise a fault that
        // repeats would leave the user unable to leave the record.
        mayClose = true;
    }
    // Cleared even when the close is refused, so that the user can fill in the missing field and
    // try again.
    m_closing = false;
    if (!mayClose) return;
    m_closed = true;
    // Stopped before the base class ends the dialog, so no tick works on a window that is going
    // away.
    if (m_idle) m_idle->stop();
    TVtxThemeForm::done(r);
}

void TfrmTvxInmRecView::closeEvent(QCloseEvent *e) {
    // The event is refused and the close handed to done(), so the close box meets the same checks
    // as the commands. If done() refuses, the window simply stays.
    e->ignore();
    done(ui::Cancel);
}

void TfrmTvxInmRecView::resizeEvent(QResizeEvent *e) {
    TVtxThemeForm::resizeEvent(e);
    // The reply text takes what the other three columns of the CIC grid leave.
    QTableView *g = fraTvxInmRecView1->fraCicReplies->wwDBGrid1;
    QHeaderView *h = g->horizontalHeader();
    // Applies when the grid has its four columns. With a viewport of 700 and columns of 120, 100
    // and 80 the reply gets 700 - 14 - 300 = 386 pixels; in a narrow window it keeps at least 60.
    if (h->count() == 4)
        h->resizeSection(3, std::max(60, g->viewport()->width() - 14 - h->sectionSize(0) - h->sectionSize(1) -
                                             h->sectionSize(2)));
}

void TfrmTvxInmRecView::warn(const std::exception &e, const char *procedure) {
    // An error can arrive while the wait cursor is showing, so the arrow is restored before the
    // box asks for a click.
    ui::setScreenCursor(Qt::ArrowCursor);
    ui::MessageBox::warning(what(e) + QStringLiteral(" / procedure: TfrmTvxInmRecView.") +
                            QLatin1String(procedure));
}

// --- tabs -------------------------------------------------------------------------------------

void TfrmTvxInmRecView::NavigateTabs(int index) {
    QTabWidget *tabs = fraTvxInmRecView1->pgctrlInmateRecView;
    // A hidden page is not opened, so its menu key has no effect.
    if (!tabs->isTabVisible(index)) return;
    {
        // The change signal is blocked and the entry code called directly below. That way it runs
        // once when the page changes, and also when the page was already in front, where Qt would
        // send no signal: pressing F7 on Cases reads the cases again.
        QSignalBlocker block(tabs);
        tabs->setCurrentIndex(index);
    }
    fraTvxInmRecView1->SyncTabButtons();
    pgctrlInmateRecViewChange();
}

void TfrmTvxInmRecView::ShowField(QWidget *field) {
    if (!field) return;
    QTabWidget *tabs = fraTvxInmRecView1->pgctrlInmateRecView;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(field)) {
            // Navigates only when another tab is in front, because entering a tab reopens its
            // lists and can reset its inner pages.
            if (tabs->currentIndex() != i) NavigateTabs(i);
            break;
        }
    // The pages inside the tab, outermost first: a tab widget keeps its pages in a stack.
    QList<QPair<QTabWidget *, QWidget *>> pages;
    // Climbs from the field to the outer tab widget. A widget is an inner page when its parent is
    // the stack of a tab widget that knows it by index. Prepending puts the outermost page first.
    for (QWidget *w = field; w && w != tabs; w = w->parentWidget()) {
        QWidget *stack = w->parentWidget();
        auto *inner = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
        if (inner && inner != tabs && inner->indexOf(w) >= 0) pages.prepend({inner, w});
    }
    // Comes after the outer tab has been entered, since that entry may have chosen a different
    // inner page, as Classification does.
    for (const auto &[inner, page] : pages)
        inner->setCurrentWidget(page);
    field->setFocus(Qt::OtherFocusReason);
}

void TfrmTvxInmRecView::pgctrlInmateRecViewChange() {
    TdtmTarvex *t = dtmTarvex;
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    const int tab = f->pgctrlInmateRecView->currentIndex();
    // Recorded before the lists are opened, so the refusal in the currentChanged handler returns
    // to this page even if opening its lists fails.
    m_currentTab = tab;
    const QString bookNo = t->xsTvxNO;
    try {
        ui::WaitCursor wait;
        // A row that is being edited or inserted is not read again, because that would put the
        // typed values at risk.
        if (t->tblTarvex->state() == db::DataSetState::Browse) t->tblTarvex->refreshRecord();
        switch (tab) {
        case tabProperty:
            ReopenWithParam(t->qryProperty, QStringLiteral("BookNo"), bookNo);
            LookUpRights(TRightsGroup::Property, *t, Rights);
            ReopenWithParam(t->qryTvxIssuedProp, QStringLiteral("BookNo"), bookNo);
            break;
        case tabMedical: {
            // The rights are read first: the access setting, the visibility of the list and the
            // no-access notice all depend on them.
            LookUpRights(TRightsGroup::MedicalScreening, *t, Rights);
            t->SetMedicalScreeningAccess(IsFull(t->xsAddMedicalScreening));
            ReopenWithParam(t->qryMedical, QStringLiteral("BookNo"), bookNo);
            const bool view = IsFull(t->xsViewMedicalScreening);
            f->fraMedical->setVisible(view);
            f->pnlMedicalButtons->setVisible(view);
            f->lblNoAccessMedical->setVisible(!view);
            break;
        }
        case tabClassification:
            enterClassification();
            break;
        case tabVisitors:
            ReopenWithParam(t->qryVisit, QStringLiteral("BOOKNO"), bookNo);
            // The notice is hidden first and shown again only for a booking in tblTarvex whose
            // ALLOWVISIT is off, so it cannot be left over from an earlier entry.
            f->lblNoVisitsAllowed->hide();
            if (booking() == t->tblTarvex) {
                LookUpRights(TRightsGroup::Visitors, *t, Rights);
                f->lblNoVisitsAllowed->setVisible(!fieldFlag(t->tblTarvex, "ALLOWVISIT"));
            }
            break;
        case tabCases:
            enterCases();
            break;
        case tabSentence:
            enterSentence();
            break;
        case tabEvents:
            ReopenWithParam(t->qryEvent, QStringLiteral("BookNo"), bookNo);
            break;
        case tabTransportation:
            // The filter last chosen in the popup stays in force when the tab is entered again.
            openMoves(m_moveFilter);
            break;
        case tabRelease:
            enterRelease();
            break;
        case tabOfficerLog:
            ReopenWithParam(t->qryJL_TVX_XRef, QStringLiteral("BOOKNO"), bookNo);
            break;
        case tabAttachments:
            // With an attachments frame present, it gets its connection, table, booking and user
            // before it takes the focus. Otherwise the plain list is opened for the booking.
            if (IAttachmentsFrame *a = f->fraAttachments) {
                a->SetConnection(t->dbJAIL);
                a->SetTableName(QStringLiteral("TvxAttachments"));
                a->SetAttachedToFKey(bookNo);
                a->SetUserFKey(AccessGetLoginPERNO(t->xsTvxUserName));
                TKvxAccessLevel deleteLevel = salNone;
                try {
                    deleteLevel = StrToKvxAccessLevel(Rights.DeleteAttachments);
                } catch (const std::exception &) {
                    // No right granted (or an unknown level): nobody deletes.
                }
                a->SetAccessDelete(deleteLevel);
                a->SetEditingEnabled(Rights.ModifyAttachments == QLatin1String("FA"));
                // The booking and person numbers are captured by value, so a later audit row names
                // the booking the frame was set up for, even if the module has moved on.
                a->SetAuditWriter([t, bookNo, personNo = t->xsTvxMNINO](TkvxTransEventType event, const QString &key,
                                                                        const QString &note) {
                    t->WriteTarvexTransLog(bookNo, personNo, key, note, QStringLiteral("TvxAttachments"), event);
                });
                a->Widget()->setFocus();
            } else {
                ReopenWithParam(qryAttachments, QStringLiteral("AttachedToFKey"), bookNo);
                f->fraAttachmentList->wwDBGrid1->setFocus();
            }
            break;
        case tabAllVictims:
            LookUpRights(TRightsGroup::AllVictims, *t, Rights);
            // Closed before the condition is replaced. The Where macro is rewritten at each entry,
            // so the list covers the whole booking whatever condition the query held before.
            t->qryVictims->close();
            t->qryVictims->setMacro(QStringLiteral("Where"), QStringLiteral("v.BookNo = :VICTIMBOOKNO"));
            t->qryVictims->setParam(QStringLiteral("VICTIMBOOKNO"), bookNo);
            t->qryVictims->open();
            break;
        case tabSpecialRequirements:
            // ActiveIndex is 0 for active and 1 for inactive requirements. The radio handler in
            // bindInfoBehaviour reopens the list with the same pair.
            ReopenWithParam(t->qrySpecialRequirements, QStringLiteral("BookNo;ActiveIndex"),
                            QVariantList{bookNo, f->rbInactive->isChecked() ? 1 : 0});
            LookUpRights(TRightsGroup::SpecialRequirements, *t, Rights);
            break;
        case tabIncidents:
            enterIncidents();
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        raiseWith(e, "pgctrlInmateRecViewChange");
    }
}

void TfrmTvxInmRecView::enterClassification() {
    TdtmTarvex *t = dtmTarvex;
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    const QString bookNo = t->xsTvxNO;
    f->pgClassification->setCurrentIndex(0);
    if (dtmSpellCheck) dtmSpellCheck->InitializeSpellChecker(t->xsTvxUserName, f->memKeepFromComments);
    ReopenWithParams({t->qryKpFrom, t->qryDeletedKeepFrom}, QStringLiteral("KORVID"), t->xsTvxMNINO);
    ReopenWithParams({t->qryTvxWatchLog, t->qryTvxVisitRestrictionLog}, QStringLiteral("BookNo"), bookNo);
    // A booking that is not in tblTarvex counts as allowed whatever its flag says.
    const bool allowed = fieldFlag(t->tblTarvex, "ALLOWVISIT") || booking() != t->tblTarvex;
    f->lblVisitationStatus->setText(allowed ? QStringLiteral("Visitation Allowed")
                                            : QStringLiteral("Visitation Restricted"));
    setColor(f->lblVisitationStatus, QPalette::WindowText, allowed ? QColor(0, 128, 0) : QColor(Qt::red));
    FVisitationAllowedStatus = allowed;
    LookUpRights(TRightsGroup::Classification, *t, Rights);
    const TRecordEditRules r = EditRules();
    // The rule takes into account whether the keep-from list is empty, so that list has to be open
    // by now.
    const bool comments = r.KeepFromCommentsEditable(t->qryKpFrom->isEmpty());
    f->memKeepFromComments->setReadOnly(!comments);
    f->gbKeepFromComments->setEnabled(comments);
    f->chkEnableKeepFrom->setEnabled(comments);
    const bool classification = r.ClassificationEditable();
    for (QWidget *w : {f->gbSpecials, f->gbLastReclass, f->gbTrusty, f->gbWorkRelease, f->gbClassCode,
                       f->gbCustody, f->gbCustodyLevel, f->gbInmateStatus})
        w->setEnabled(classification);
    // The type and worker-status groups follow their boxes, within an editable classification.
    f->gbWorkReleaseType->setEnabled(classification && f->chkWorkRelease->isChecked());
    f->gbTrustyStatus->setEnabled(classification && f->chkTrusty->isChecked());
    // The code tables are opened on first need and then left open. They have to be open before the
    // colour is shown, because showWorkReleaseColour looks the type up in one of them.
    for (db::DataSet *d : {static_cast<db::DataSet *>(dtmJAILCFG->tblCFGCLASS),
                           static_cast<db::DataSet *>(qryFilteredCFGTRUSTYSTATUS),
                           static_cast<db::DataSet *>(dtmJAILCFG->tblCFGWORKREL),
                           static_cast<db::DataSet *>(dtmJAILCFG->tblImateStatus)})
        if (!d->isActive()) d->open();
    showWorkReleaseColour();
}

void TfrmTvxInmRecView::enterCases() {
    TdtmTarvex *t = dtmTarvex;
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    // Installed on the first entry only. Doing it again could save the guard itself as the handler
    // to restore, and the dataset would keep it after the window is gone.
    if (!m_guardInstalled) installCaseGuard();
    // The sealed right is read again on each entry, as the other rights are. A sealed case the
    // user may not see reaches the grid as its "Sealed?" text alone: no text, tool tip or box.
    const bool canViewSealed = JailPermissionsReader::HasViewSealedFullAccess();
    // The rule holds a copy of the right, so it is replaced at each entry to follow the value just
    // read.
    f->fraCases->SetRule([canViewSealed](const QString &column, const TRowValue &value, bool) {
        return CasesCellColors(column, value, canViewSealed);
    });
    db::DataSet *cases = t->qryCases;
    f->fraCases->Model()->setRowMask(
        [canViewSealed, cases](int row) {
            if (canViewSealed) return false;
            // The row is read by number because painting covers rows other than the current one.
            // If the dataset has no SEAL field, each row is masked for a user without the right,
            // so missing information hides and does not reveal.
            const db::Field *seal = cases->findField(QStringLiteral("SEAL"));
            return !seal || ui::gridFlag(cases->valueAt(row, seal->index()));
        },
        {QStringLiteral("IsSealed")});
    // The list is reopened after the colours and mask are in place, so sealed rows are covered
    // from their first painting.
    ReopenWithParam(t->qryCases, QStringLiteral("BookNo"), t->xsTvxNO);
    LookUpRights(TRightsGroup::Cases, *t, Rights);
    // Bond labels and the bond options the site uses.
    const QString by = CaseBondByLabel();
    QList<ui::DataSetModel::Column> cols = f->fraCases->Columns();
    QList<ui::DataSetModel::Column> kept;
    for (ui::DataSetModel::Column c : cols) {
        // With the label "Officer" the titles become "Bond Officer?" and "Officer Amount".
        if (c.field == QLatin1String("BONDLEO")) c.title = QStringLiteral("Bond ") + by + QStringLiteral("?");
        if (c.field == QLatin1String("BONDLEOAMOUNT")) c.title = by + QStringLiteral(" Amount");
        bool drop = false;
        for (const TCaseBondType &type : CaseBondTypes()) {
            // Columns that match no bond type fall through every pass and are kept with their
            // titles. A dropped column stays away for the life of the window, since the next entry
            // starts from the columns the grid has then.
            if (c.field != QLatin1String(type.Column)) continue;
            // An option the site leaves unnamed is not offered; a named one shows its name.
            const QString name = CaseBondTypeCaption(type);
            if (name.isEmpty())
                drop = true;
            else
                c.title = (type.Judge ? QStringLiteral("Judge ") : QStringLiteral("LEO ")) + name;
        }
        if (!drop) kept << c;
    }
    f->fraCases->SetColumns(kept);
    casesFooter();
}

void TfrmTvxInmRecView::casesFooter() {
    TdtmTarvex *t = dtmTarvex;
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    // Each total is calculated anew for the booking and person and shown twice, in the labels and
    // in the grid's footer. Call this after an action that may change a case or bond, or the
    // figures go stale.
    const QString leo = CalculateLEOBondTotal(t->xsTvxNO, t->xsTvxMNINO).toCurrencyText(),
                  judge = CalculateJUDGEBondTotal(t->xsTvxNO, t->xsTvxMNINO).toCurrencyText(),
                  total = CalculateBondTotal(t->xsTvxNO, t->xsTvxMNINO).toCurrencyText();
    f->lblLEOBondTotal->setText(leo);
    f->lblJudgeBondTotal->setText(judge);
    f->lblTotalBonds->setText(total);
    f->fraCases->lblFooter->setText(
        QStringLiteral("LEO Amount: %1     Judge Amount: %2     Total Bonds: %3").arg(leo, judge, total));
}

void TfrmTvxInmRecView::enterRelease() {
    TdtmTarvex *t = dtmTarvex;
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    // The CIC service is made when its page is shown (below and on the page's change), so that a
    // site without the CIC services never holds up a release with a box about them.
    t->cicService.reset();
    // Stays off until createCicService has found a working service.
    f->btnCicWanted->setEnabled(false);
    LookUpRights(TRightsGroup::Release, *t, Rights);
    const bool hold = IsFull(t->xsInmateHoldAccessLevel);
    const TRecordEditRules r = EditRules();
    const bool info = r.ReleaseInfoEditable();
    f->gbReleaseInfo->setEnabled(info);
    f->gbReleaseComments->setEnabled(info);
    // The hold boxes need the hold right in addition to an editable release section.
    f->chkHold->setEnabled(info && hold);
    f->chkHoldExt->setEnabled(info && hold);
    acReleaseInmate->setEnabled(r.ReleaseButtonEnabled());
    if (dtmSpellCheck) dtmSpellCheck->InitializeSpellChecker(t->xsTvxUserName, f->memReleaseComments);
    // Counts active, uncancelled cases of the booking. Here the result decides the label's wording
    // and nothing else.
    const QVariant pending =
        t->dbJAIL->scalar(QStringLiteral("SELECT COUNT(*) FROM TVXCASE (READUNCOMMITTED) WHERE BOOKNO = "
                                         ":BOOKNO AND ACTIVE = 1 AND CANCEL = 0"),
                          {{QStringLiteral("BOOKNO"), t->xsTvxNO}});
    f->lblReleaseFlag->setText(pending.toInt() > 0 ? QStringLiteral("This inmate has pending cases.")
                                                   : QStringLiteral("There are no pending cases."));
    InitializeReleaseCheckBoxes();
    if (f->pgRelease->isTabVisible(2)) {
        // The replies come from the database and are shown whenever the page is offered, but the
        // service is made only if that page is in front.
        if (f->pgRelease->currentIndex() == 2) createCicService();
        RefreshCicReplies();
    }
}

void TfrmTvxInmRecView::RefreshCicReplies() {
    TdtmTarvex *t = dtmTarvex;
    // Keyed by the booking row's UNIQUEKEY, not by its number. The time shown is set after the
    // list has opened, so a failed refresh leaves the earlier time standing.
    ReopenWithParam(t->qryCicReplies, QStringLiteral("inmateUniqueKey"), fieldText(booking(), "UNIQUEKEY"));
    fraTvxInmRecView1->lblCicRefreshed->setText(
        db::formatDateTime(QStringLiteral("h:nn am/pm"), QDateTime::currentDateTime()));
}

namespace {
const QString kCicLinkProblem = QStringLiteral(
    "There was a problem establishing a link to the CIC Service. Please verify your Web Services configuration is "
    "correct and try again.");
}

// A new CIC service each time the CIC page is shown; without one the wanted check stays off.
// A link that cannot be made is told once per record view, not on every return to the page.
void TfrmTvxInmRecView::createCicService() {
    TdtmTarvex *t = dtmTarvex;
    t->cicService.reset();
    if (CicBridge().CreateService) {
        try {
            t->cicService = CicBridge().CreateService(*t->dbJAIL);
        } catch (const std::exception &) {
            t->cicService.reset();
            if (!m_cicLinkProblemTold) {
                m_cicLinkProblemTold = true;
                ui::MessageBox::error(kCicLinkProblem);
            }
        }
    }
    // A null service, whether from an absent bridge or a failed link, leaves the button off.
    fraTvxInmRecView1->btnCicWanted->setEnabled(t->cicService && t->cicService->GetIsServiceOk());
}

void TfrmTvxInmRecView::btnCicWantedClick() {
    TdtmTarvex *t = dtmTarvex;
    // The local copy shares ownership, so the service lives on through the modal message even if
    // the module's pointer is reset in the meantime.
    const std::shared_ptr<ICicService> service = t->cicService;
    if (!service || !service->GetIsServiceOk() || !CicBridge().ShowCicWorkingMessage) {
        ui::MessageBox::error(QStringLiteral("CIC Service is unavailable."));
        return;
    }
    db::DataSet *b = booking();
    // The values are matched by position, so their order has to follow the members of
    // TCicWantedSubject.
    const TCicWantedSubject subject{fieldText(b, "LNAME"), fieldText(b, "FNAME"),     fieldText(b, "MNAME"),
                                    fieldText(b, "DOB"),   fieldText(b, "SEX"),       fieldText(b, "UNIQUEKEY"),
                                    t->xsTvxUserName};
    try {
        CicBridge().ShowCicWorkingMessage(service, subject, *t->dbJAIL);
    } catch (const std::exception &e) {
        ui::MessageBox::error(kCicLinkProblem + QStringLiteral("\r\n\r\n[") + what(e) + QLatin1Char(']'));
        // Marks the service as failed, so the last line of this method turns the button off. It
        // comes back when the page is shown again and a new service reports itself working.
        service->SetServiceIsNotOk();
    }
    // The replies are read again even after a failed request, with a failure of their own reported
    // separately.
    try {
        RefreshCicReplies();
    } catch (const std::exception &e) {
        warn(e, "btnCicWantedClick");
    }
    fraTvxInmRecView1->btnCicWanted->setEnabled(service->GetIsServiceOk());
}

void TfrmTvxInmRecView::ShowCicReply() {
    db::DataSet *q = dtmTarvex->qryCicReplies;
    if (!q->isActive() || q->isEmpty()) return;
    QDialog d(this);
    d.setObjectName(QStringLiteral("frmCicReturnText"));
    d.setWindowTitle(QStringLiteral("CIC Return Text"));
    auto *l = new QVBoxLayout(&d);
    auto *memo = new QPlainTextEdit(fieldText(q, "CicText"), &d);
    memo->setObjectName(QStringLiteral("memCicText"));
    memo->setReadOnly(true);
    // A fixed-width font keeps replies that are laid out in columns aligned.
    memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    l->addWidget(memo, 1);
    auto *ok = new QPushButton(QStringLiteral("OK"), &d);
    ok->setObjectName(QStringLiteral("btnOK"));
    connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
    l->addWidget(ok, 0, Qt::AlignRight);
    d.resize(640, 420);
    d.exec();
}

void TfrmTvxInmRecView::enterIncidents() {
    TKvxMSQuery *q = qryMainGridIncidents;
    q->close();
    QStringList lines = q->sqlLines();
    // The line after a line reading exactly WHERE is the query's slot for a condition. It is set
    // to a test that is true for each row, and the narrowing is left to the person filter put in
    // through the macro below.
    const int where = int(lines.indexOf(QStringLiteral("WHERE")));
    if (where >= 0 && where + 1 < lines.size()) lines[where + 1] = QStringLiteral("1 = 1");
    q->setSqlLines(lines);
    q->setMacro(QStringLiteral("TarvexFilter"), QString());
    q->setMacro(QStringLiteral("UserFilter"), QLatin1String(kIncidentPersonFilter));
    // Selects by person, not by booking number.
    q->setParam(QStringLiteral("PERSONNO"), dtmTarvex->xsTvxMNINO);
    q->open();
}

void TfrmTvxInmRecView::openMoves(const QString &filter) {
    TKvxMSQuery *q = dtmTarvex->qryTvxMove;
    q->close();
    QStringList lines = q->sqlLines();
    // Only the condition line changes: the order the officer chose stays.
    const int where = int(lines.indexOf(QStringLiteral("WHERE")));
    // With the cell filter the line becomes "M.BOOKNO = :BOOKNO AND M.MOVETYPE = 'C'"; with an
    // empty filter the booking test stands alone. The query text has to keep a line that is
    // exactly WHERE, followed by one line holding the complete condition.
    lines[where + 1] = QStringLiteral("M.BOOKNO = :BOOKNO") +
                       (filter.isEmpty() ? QString() : QStringLiteral(" AND ") + filter);
    q->setSqlLines(lines);
    q->setParam(QStringLiteral("BOOKNO"), dtmTarvex->xsTvxNO);
    q->open();
}

void TfrmTvxInmRecView::moveFilterClick(bool cellMovesOnly) {
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    try {
        if (cellMovesOnly) {
            // Counted before the list is touched, so that choosing the filter with nothing to show
            // leaves the present list as it is.
            const int cellMoves =
                dtmTarvex->dbJAIL
                    ->scalar(
                        QStringLiteral("SELECT COUNT(*) FROM TVXMOVE M (READUNCOMMITTED) WHERE M.BOOKNO = "
                                       ":BOOKNO AND ") +
                            QLatin1String(kCellMovesOnly),
                        {{QStringLiteral("BOOKNO"), dtmTarvex->xsTvxNO}})
                    .toInt();
            if (cellMoves == 0) {
                ui::MessageBox::information(QStringLiteral("There are no records to filter on."));
                // The click has already toggled the menu entry, so its tick is put back to the
                // filter still in force.
                f->miShowCellMovements->setChecked(m_moveFilter == QLatin1String(kCellMovesOnly));
                return;
            }
        }
        // Show All is not unfiltered: it uses M.RELEASED = 0, so released movements stay hidden.
        // openMoves always adds the booking to either condition.
        m_moveFilter = QLatin1String(cellMovesOnly ? kCellMovesOnly : kReleasedMovesHidden);
        openMoves(m_moveFilter);
        f->miShowCellMovements->setChecked(cellMovesOnly);
        f->miShowAll->setChecked(!cellMovesOnly);
    } catch (const std::exception &e) {
        warn(e, cellMovesOnly ? "ShowCellMovements1Click" : "ShowAll1Click");
    }
}

// --- movements and cell history ---------------------------------------------------------------

namespace {

// The audit row of a movement action: the booking in use and the current movement's number.
void writeMoveLog(db::DataSet *booking, const QString &moveNo, const char *action, TkvxTransEventType event) {
    dtmTarvex->WriteTarvexTransLog(fieldText(booking, "BOOKNO"), fieldText(booking, "KORVID"), moveNo,
                                   QLatin1String(action), QStringLiteral("TVXMOVE"), event);
}

// Empty when the list is closed or has no row; the audit row is then written without a movement
// number.
QString currentMoveNo() {
    db::DataSet *moves = dtmTarvex->qryTvxMove;
    return moves->isActive() && !moves->isEmpty() ? fieldText(moves, "MOVENO") : QString();
}

} // namespace

void TfrmTvxInmRecView::actViewMoveExecute() {
    try {
        // Logged after the detail window has closed, so a view that failed leaves no row, and the
        // number is that of the movement current by then.
        ViewDetails(tabTransportation, false);
        writeMoveLog(booking(), currentMoveNo(), "View Move Record", etView);
    } catch (const std::exception &) {
        // Viewing reports nothing of its own.
    }
    UpdateActions();
}

void TfrmTvxInmRecView::actAddMoveExecute() {
    try {
        // Logged before the window opens, so the row is there even if the add is abandoned. Its
        // number is that of the movement current beforehand, not of the new one.
        writeMoveLog(booking(), currentMoveNo(), "Add Move Record", etAdd);
        ViewDetails(tabTransportation, true);
    } catch (const std::exception &e) {
        warn(e, "actAddMoveExecute");
    }
    UpdateActions();
}

void TfrmTvxInmRecView::actDeleteMoveExecute() {
    try {
        // Logged before the deletion, while the movement's number can still be read.
        writeMoveLog(booking(), currentMoveNo(), "Delete Move Record", etDelete);
        dtmTarvex->DeleteTransportationRec();
    } catch (const std::exception &e) {
        warn(e, "actDeleteMoveExecute");
    }
    UpdateActions();
}

void TfrmTvxInmRecView::actCellHistoryExecute() {
    TdtmTarvex *t = dtmTarvex;
    TKvxMSQuery *q = t->qryCellHistory;
    // Kept for the error path; the normal path builds the title again from the booking number.
    const QString caption = windowTitle();
    try {
        // The values follow the order of the parameter names, BookNo and then KORVID.
        ReopenWithParam(q, QStringLiteral("BookNo;KORVID"), QVariantList{t->xsTvxNO, t->xsTvxMNINO});
        if (q->isEmpty()) {
            ui::MessageBox::information(QStringLiteral("There is no history available."));
        } else {
            setWindowTitle(QStringLiteral("Cell Movements History"));
            ui::LookupDialog dlstCellHistory(
                q, QStringLiteral("Cell Movements History"),
                {{QStringLiteral("DATE"), QStringLiteral("Date"), 10},
                 {QStringLiteral("TIME"), QStringLiteral("Time"), 8},
                 {QStringLiteral("DEST"), QStringLiteral("Destination"), 40},
                 {QStringLiteral("COMPLETE"), QStringLiteral("Complete"), 8},
                 {QStringLiteral("CANCELED"), QStringLiteral("Canceled"), 8},
                 {QStringLiteral("CreatedBy"), QStringLiteral("Created By"), 24}},
                false, this);
            dlstCellHistory.setObjectName(QStringLiteral("dlstCellHistory"));
            dlstCellHistory.resize(std::max(dlstCellHistory.width(), 900), 420);
            dlstCellHistory.exec();
        }
        q->close();
        setWindowTitle(QStringLiteral("Inmate Record [Book No # ") + t->xsTvxNO + QStringLiteral(" ]"));
    } catch (const std::exception &e) {
        // Closes the list and restores the title before raising. The error ends in the wrapper set
        // up in buildMenusAndButtons, which shows it.
        q->close();
        setWindowTitle(caption);
        throw std::runtime_error(
            (what(e) + QStringLiteral(" / procedure: TfrmTvxInmRecView.actCellHistoryExecute"))
                .toStdString());
    }
}

void TfrmTvxInmRecView::createGridSorters() {
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    // Each: the grid, its two-part titles (both columns sort by one definition), the definitions,
    // and the order it starts in.
    const struct {
        TfraTvxGenericGrid *grid;
        QList<QPair<QString, QString>> twoPart; // column field -> definition name
        QStringList definitions;
        const char *start;
        bool descending;
    } sorters[] = {
        {f->fraMedical,
         {{"RPTDATE", "Report Date/Time"}, {"RPTTIME", "Report Date/Time"}},
         {"Report Date/Time=[Report Date/Time] RPTDATE, RPTTIME"},
         "MEDICALNO",
         false},
        {f->fraMove,
         {{"SCHMOVDATE", "Schedule"}, {"SCHMOVTIME", "Schedule"}},
         {"Schedule=[Schedule] SCHMOVDATE, SCHMOVTIME"},
         "MOVENO",
         false},
        {f->fraProperty,
         {{"RECDATE", "Date/Time"},
          {"RECTIME", "Date/Time"},
          {"LOCATIONCODE", "Property Room"},
          {"LOCATION", "Property Room"}},
         {"Date/Time=[Date/Time] RECDATE, RECTIME", "Property Room=[Property Room] LOCATIONCODE, LOCATION"},
         "PROPERTYNO",
         false},
        {f->fraOfficerLog,
         {{"DATE", "Date/Time"},
          {"TIME", "Date/Time"},
          {"LOGCODE", "Log Classification"},
          {"CODEDESC", "Log Classification"}},
         {QLatin1String(kOfficerLogDateTime), "Log Classification=[Log Classification] LOGCODE, CODEDESC"},
         "JAILOGNO",
         true},
    };
    for (const auto &s : sorters) {
        auto *sorter = new TKvxGridSorter(this, s.grid->wwDBGrid1);
        sorter->AltSortDefs() = s.definitions;
        if (s.grid == f->fraOfficerLog) sorter->BeforeSort = officerLogGridBeforeSort;
        QHash<QString, QString> twoPart;
        // The keys are held in upper case and looked up in upper case, so the spelling of a field
        // name in the dataset does not matter.
        for (const auto &[column, definition] : s.twoPart)
            twoPart.insert(column.toUpper(), definition);
        // A click on either column of a two-part title sorts by both.
        s.grid->Model()->setSortHook([sorter, twoPart](db::DataSet &, const db::Field &field, Qt::SortOrder) {
            // A click on RECTIME finds "Date/Time" and so sorts by RECDATE, RECTIME. A field
            // without an entry is sorted by its own name.
            return sorter->TitleButtonClick(twoPart.value(field.name().toUpper(), field.name()));
        });
        // The order it starts in, given to the closed list (each tab entry opens it).
        db::DataSet *d = s.grid->Model()->dataSet();
        if (d->isActive()) d->close();
        SetOrderByAll({d}, QLatin1String(s.start) + (s.descending ? QStringLiteral(" DESC") : QString()));
        m_sorters << sorter;
    }
}

void TfrmTvxInmRecView::recomputeWeekender() {
    // Reads tblTarvex and not booking(). Without a booking number there, or without the sentencing
    // module, nothing is recomputed.
    const QString bookNo = fieldText(dtmTarvex->tblTarvex, "BOOKNO");
    if (dtmSentencingNew && !bookNo.isEmpty())
        dtmSentencingNew->UpdateInmateWeeknerFlagBaseOnPartTimeCases(bookNo);
}

void TfrmTvxInmRecView::enterSentence() {
    TdtmTarvex *t = dtmTarvex;
    // This tab is not a page to stay on: entering it runs the sentencing library's form and then
    // returns to Info.
    ReopenWithParam(t->qryCases, QStringLiteral("BookNo"), t->xsTvxNO);
    db::DataSet *b = booking();
    // Pending edits are stored before the library runs, because the row is read again afterwards
    // and could not be refreshed around them.
    if (b->isEditing()) b->post();
    sentencingLibraryName() = dtmSharedINI->GetStringValue(
        QStringLiteral("Sentencing"), QStringLiteral("DLLName"), QLatin1String(kDefaultSentencingDLLName));
    // A library that does not load is passed over without a word.
    if (LoadSentencingDLL(sentencingLibraryName())) {
        // A missing or null stamp is passed on as an invalid QDateTime.
        const db::Field *stamp = b->findField(QStringLiteral("BookTimeStamp"));
        SentencingShowSentenceForm(t->xsTvxNO, t->xsTvxMNINO, t->xsInmateFullName,
                                   stamp && !stamp->isNull() ? stamp->asDateTime() : QDateTime(),
                                   t->xsTvxUserName, t->xbViewMode, t->xbIsRelease);
        UnloadSentencingDLL();
        if (!t->xbViewMode) recomputeWeekender();
        // Picks up what the library, and the recomputed weekender flag, changed in the booking.
        b->refresh();
    }
    // Done whether or not the library loaded. It enters the tab-change code a second time from
    // within the first, which leaves m_currentTab on Info.
    NavigateTabs(tabInfo);
}

void TfrmTvxInmRecView::firstAppearanceDone() {
    try {
        if (!dtmTarvex->qryCases->isActive() || dtmTarvex->qryCases->isEmpty()) {
            ui::MessageBox::information(QLatin1String(kNoRecordsText));
            return;
        }
        dtmTarvex->OpenCloseOrCancelCase(5);
        casesFooter();
    } catch (const std::exception &e) {
        warn(e, "actFirstAppearanceDoneExecute");
    }
}

void TfrmTvxInmRecView::printSelectedIncidents() {
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    try {
        if (!qryMainGridIncidents->isActive() || qryMainGridIncidents->isEmpty()) {
            ui::MessageBox::information(QLatin1String(kNoRecordsText));
            return;
        }
        QItemSelectionModel *marks = f->fraIncidents->wwDBGrid1->selectionModel();
        if (!marks->hasSelection()) {
            // With nothing marked, the current row is marked, so the printout receives one
            // incident and the user sees which.
            const QModelIndex current = f->fraIncidents->Model()->index(qryMainGridIncidents->recNo(), 0);
            marks->select(current, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        QStringList incidents;
        const db::Field *no = qryMainGridIncidents->fieldByName(QStringLiteral("INCIDENTNO"));
        // Values are read by row number, so the dataset's cursor stays where it is while several
        // marked rows are gathered.
        for (const QModelIndex &r : marks->selectedRows())
            incidents << qryMainGridIncidents->valueAt(r.row(), no->index()).toString();
        if (incidentPrintout()) incidentPrintout()(incidents, dtmTarvex->xsTvxUserName);
    } catch (const std::exception &e) {
        warn(e, "btnPrintSelectedClick");
    }
}

// --- Info tab and booking flags ---------------------------------------------------------------

void TfrmTvxInmRecView::bindInfoBehaviour() {
    // The boxes are bound through clicked, which Qt sends for the user's action and not when a box
    // is set by code. Loading a row into the controls therefore does not trigger these rules.
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    f->lblPublicRecord->installEventFilter(this);
    // Age classification: the rule acts on the state the user asks for.
    connect(f->chkAdult, &QCheckBox::clicked, this,
            [this](bool checked) { ageClassification(true, checked); });
    // Both boxes speak of wanting an adult, so the sense is turned round here: ticking Juvenile
    // passes false.
    connect(f->chkJuvenile, &QCheckBox::clicked, this,
            [this](bool checked) { ageClassification(false, !checked); });
    for (QCheckBox *b :
         {f->chkSuicide, f->chkEscapeRisk, f->chkSexOffender, f->chkSexPredator, f->chkViolent})
        connect(b, &QCheckBox::clicked, this, [this] { UpdateCheckBoxesAndWarnignLights(); });
    // Ticking one box clears its partners. Unticking does nothing more, so a group may be left
    // with no box set.
    for (QCheckBox *b : {f->chkSpecial, f->chkGeneral})
        connect(b, &QCheckBox::clicked, this, [this, b, f](bool checked) {
            if (checked) exclusiveBox(b, {f->chkSpecial, f->chkGeneral});
        });
    for (QCheckBox *b : {f->chkMaximum, f->chkMedium, f->chkMinimum})
        connect(b, &QCheckBox::clicked, this, [this, b, f](bool checked) {
            if (checked) exclusiveBox(b, {f->chkMaximum, f->chkMedium, f->chkMinimum});
        });
    connect(f->chkWorkRelease, &QCheckBox::clicked, this, &TfrmTvxInmRecView::workReleaseClicked);
    connect(f->chkTrusty, &QCheckBox::clicked, this, &TfrmTvxInmRecView::trustyClicked);
    connect(f->chkCleared, &QCheckBox::clicked, this, &TfrmTvxInmRecView::clearedClicked);
    connect(f->dlkpClassCode, &ui::LookupCombo::choiceMade, this, [this, f] {
        codeCloseUp("CLASSCODEDESC", dtmJAILCFG->tblCFGCLASS, "CODE", "CLASSDESC",
                    f->dlkpClassCode->keyValue(), "fraTvxInmRecView1wwDBLookupComboDlg1CloseUp", true);
    });
    // Works like the class code above, except for the last argument: a failure here goes to the
    // error log, not to a message box.
    connect(f->lkplstInmateStatus, &ui::LookupCombo::choiceMade, this, [this, f] {
        codeCloseUp("INMATESTATUSDESC", dtmJAILCFG->tblImateStatus, "CODE", "DESCRIPT",
                    f->lkplstInmateStatus->keyValue(), "fraTvxInmRecView1lkplstInmateStatusCloseUp", false);
    });
    connect(f->dlstWorkRelease, &ui::LookupCombo::choiceMade, this, [this] { showWorkReleaseColour(); });
    // Pairs an officer list with the field that holds the chosen officer's number, which
    // officerCloseUp finds from the name shown.
    const struct {
        ui::LookupCombo *combo;
        const char *number;
    } officers[] = {{f->dlkpBookedBy, "BOOKEDBYNO"},     {f->dlkpSearchBy, "SEARCHEDBYNO"},
                    {f->dlkpPhotoBy, "PHOTOBYNO"},       {f->dlkpPrintsBy, "PRINTSBYNO"},
                    {f->dlkpReleaseOfficer, "RELOFFNO"}, {f->dlkpReleaseSupervisor, "RELSUPNO"}};
    for (const auto &o : officers) {
        ui::LookupCombo *c = o.combo;
        const char *number = o.number;
        connect(c, &ui::LookupCombo::choiceMade, this,
                [this, c, number] { officerCloseUp(number, c->currentText()); });
    }
    // The picture type in force. mugTypeCloseUp returns to it when the person has no picture of
    // the type chosen, and eventFilter notes it again when the mouse goes down on the list.
    m_remembered = f->cbMugType->currentIndex();
    connect(f->cbMugType, QOverload<int>::of(&QComboBox::activated), this,
            &TfrmTvxInmRecView::mugTypeCloseUp);
    f->cbMugType->installEventFilter(this);
    connect(f->btnEmbassy, &QPushButton::clicked, this, &TfrmTvxInmRecView::embassyClick);
    connect(f->miCustodyAssessment, &QAction::triggered, this, &TfrmTvxInmRecView::custodyAssessmentClick);
    connect(f->btnWorkLog, &QPushButton::clicked, this, [] {
        try {
            if (HousingActions().ShowWorkLog) HousingActions().ShowWorkLog();
        } catch (const std::exception &e) {
            ui::MessageBox::warning(what(e) +
                                    QStringLiteral(" / procedure: TfrmTvxInmRecView.btnWorkLogClick"));
        }
    });
    connect(f->btnAddSkill, &QPushButton::clicked, this, [this] { moveSkills(true); });
    connect(f->btnRemoveSkill, &QPushButton::clicked, this, [this] { moveSkills(false); });
    connect(f->btnSpellCheckKeepFrom, &QPushButton::clicked, this, [f] {
        if (f->memKeepFromComments->toPlainText().trimmed().isEmpty())
            ui::MessageBox::information(QStringLiteral("There are no Keep From comments to spell check."));
        else if (dtmSpellCheck)
            dtmSpellCheck->CheckWinControl(f->memKeepFromComments);
    });
    connect(f->btnCicWanted, &QPushButton::clicked, this, &TfrmTvxInmRecView::btnCicWantedClick);
    connect(f->btnRefreshReplies, &QPushButton::clicked, this, [this] {
        try {
            RefreshCicReplies();
        } catch (const std::exception &e) {
            warn(e, "btnRefreshRepliesClick");
        }
    });
    f->fraCicReplies->OnDblClick = [this] { ShowCicReply(); };
    // Entering the CIC page makes a fresh service and reads the replies; other pages, or a hidden
    // CIC page, leave both alone.
    connect(f->pgRelease, &QTabWidget::currentChanged, this, [this](int index) {
        if (index != 2 || !fraTvxInmRecView1->pgRelease->isTabVisible(2)) return;
        createCicService();
        try {
            RefreshCicReplies();
        } catch (const std::exception &e) {
            warn(e, "pgReleaseChange");
        }
    });
    connect(f->btnSpellCheckRelease, &QPushButton::clicked, this, [f] {
        if (f->memReleaseComments->toPlainText().trimmed().isEmpty())
            ui::MessageBox::information(QStringLiteral("There are no comments to spell check."));
        else if (dtmSpellCheck)
            dtmSpellCheck->CheckWinControl(f->memReleaseComments);
    });
    auto radio = [this] {
        try {
            ReopenWithParam(
                dtmTarvex->qrySpecialRequirements, QStringLiteral("BookNo;ActiveIndex"),
                QVariantList{dtmTarvex->xsTvxNO, fraTvxInmRecView1->rbInactive->isChecked() ? 1 : 0});
        } catch (const std::exception &e) {
            warn(e, "rgActiveClick");
        }
    };
    connect(f->rbActive, &QRadioButton::clicked, this, radio);
    connect(f->rbInactive, &QRadioButton::clicked, this, radio);
    // A double click runs the tab's view action when it is offered.
    const struct {
        TfraTvxGenericGrid *grid;
        QPushButton *view;
    } views[] = {
        {f->fraProperty, f->btnViewProperty},     {f->fraMedical, f->btnViewMedical},
        {f->fraVisitors, f->btnViewVisitor},      {f->fraCases, f->btnViewCase},
        {f->fraEvents, f->btnViewEvent},          {f->fraMove, f->btnViewMove},
        {f->fraOfficerLog, f->btnViewOfficerLog}, {f->fraVictims, f->btnViewVictim},
        {f->fraIncidents, f->btnViewIncident},    {f->fraSpecialRequirements, f->btnEditSpecialRequirement}};
    for (const auto &v : views) {
        QPushButton *b = v.view;
        v.grid->OnDblClick = [b] {
            if (b->isEnabled()) b->click();
        };
    }
    const struct {
        QPushButton *button;
        int kind;
        bool add;
    } host[] = {{f->btnViewVisitor, tabVisitors, false}, {f->btnViewVictim, tabAllVictims, false}};
    for (const auto &h : host) {
        const int kind = h.kind;
        const bool add = h.add;
        connect(h.button, &QPushButton::clicked, this, [this, kind, add] {
            ViewDetails(kind, add);
            if (kind == tabCases) casesFooter();
        });
    }
    // Property records: each action writes its audit row; failures go to the error-log hook.
    auto propertyLog = [](const char *action, TkvxTransEventType event) {
        db::DataSet *p = dtmTarvex->qryProperty;
        // The number is that of the row current at the moment of the call, so it matters whether a
        // handler logs before or after its action.
        const QString propertyNo = p->isActive() && !p->isEmpty() ? fieldText(p, "PROPERTYNO") : QString();
        db::DataSet *b = dtmTarvex->xsJailTableInUse;
        dtmTarvex->WriteTarvexTransLog(fieldText(b, "BOOKNO"), fieldText(b, "KORVID"), propertyNo,
                                       QLatin1String(action), QStringLiteral("TVXIPROP"), event);
    };
    connect(f->btnAddProperty, &QPushButton::clicked, this, [this, propertyLog] {
        try {
            propertyLog("Add Property Record", etAdd);
            // The detail window opens only if a record was in fact added. The audit row above is
            // written either way.
            if (dtmTarvex->AddPropertyRec()) ViewDetails(tabProperty, true);
        } catch (const std::exception &e) {
            LogError(QString(), QString::fromUtf8(e.what()));
        }
        UpdateActions();
    });
    connect(f->btnViewProperty, &QPushButton::clicked, this, [this, propertyLog] {
        try {
            // Read again first, keeping the position, so the window shows what is stored now and
            // not what was there when the tab was entered.
            ReopenKeepPosition(dtmTarvex->qryProperty);
            ViewDetails(tabProperty, false);
            propertyLog("View Property Record", etView);
        } catch (const std::exception &e) {
            LogError(QString(), QString::fromUtf8(e.what()));
        }
        UpdateActions();
    });
    connect(f->btnDeleteProperty, &QPushButton::clicked, this, [this, propertyLog] {
        try {
            // Logged before the deletion, while the record's number is still available.
            propertyLog("Delete Property Record", etDelete);
            dtmTarvex->DeletePropertyRec();
        } catch (const std::exception &e) {
            LogError(QString(), QString::fromUtf8(e.what()));
        }
        UpdateActions();
    });
    connect(f->btnViewMove, &QPushButton::clicked, this, &TfrmTvxInmRecView::actViewMoveExecute);
    connect(f->btnAddMove, &QPushButton::clicked, this, &TfrmTvxInmRecView::actAddMoveExecute);
    connect(f->btnDeleteMove, &QPushButton::clicked, this, &TfrmTvxInmRecView::actDeleteMoveExecute);
    buildIssuedPropertyActions();
    buildVisitorActions();
    buildKeepFromActions();
    buildEventActions();
    buildVisitationActions();
    buildWatchActions();
    buildOfficerLogActions();
    buildReportsMenu();
    buildScreeningActions();
    buildPropertyPrintouts();
    buildFormsMenus();
    buildPropertyReleaseActions();
    buildReleaseAction();
    connect(f->actFirstAppearanceDone, &QAction::triggered, this, &TfrmTvxInmRecView::firstAppearanceDone);
    bindCasesTab();
    connect(f->btnPrintSelected, &QPushButton::clicked, this, &TfrmTvxInmRecView::printSelectedIncidents);
    connect(f->miShowCellMovements, &QAction::triggered, this, [this] { moveFilterClick(true); });
    connect(f->miShowAll, &QAction::triggered, this, [this] { moveFilterClick(false); });
    f->fraEvents->SetRule(
        [](const QString &column, const TRowValue &value, bool) { return EventsCellColors(column, value); });
    f->fraIncidents->SetRule([](const QString &, const TRowValue &value, bool selected) {
        return IncidentsCellColors(value, selected);
    });
    // Juvenile victims are masked for a user without the juvenile right.
    f->fraVictims->Model()->setTextHook([](int row, const db::Field &field, const QVariant &v) -> QString {
        if (VictimMasked(*dtmTarvex, *field.dataSet(), row)) return JuvenileVictimText(field.name());
        return ui::fieldText(field, v);
    });
}

bool TfrmTvxInmRecView::eventFilter(QObject *watched, QEvent *event) {
    // The Cases tab gets the first look; an event it has dealt with goes no further.
    if (casesGridEvent(watched, event)) return true;
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    // A filter sees mouse events even for a disabled label, so the enabled state set by
    // UpdateActions has to be tested here for the rule to hold.
    if (f && watched == f->lblPublicRecord && event->type() == QEvent::MouseButtonDblClick &&
        f->lblPublicRecord->isEnabled()) {
        try {
            db::DataSet *b = booking();
            if (!b->isEditing()) b->edit();
            db::Field *p = b->fieldByName(QStringLiteral("PublicRecord"));
            p->setValue(!p->asBoolean());
            // The flag takes effect at once and does not wait for Save. Posting the row also
            // stores its other pending edits.
            b->post();
            ShowPublicRecordState();
        } catch (const std::exception &e) {
            warn(e, "lblPublicRecordDblClick");
        }
        return true;
    }
    // Noted before the popup opens, so the type in force is known when a choice has to be undone.
    if (f && watched == f->cbMugType && event->type() == QEvent::MouseButtonPress)
        m_remembered = f->cbMugType->currentIndex();
    return TVtxThemeForm::eventFilter(watched, event);
}

// The result is true whenever the call returns; a row that cannot be edited shows itself as an
// exception from edit(), so callers need their try block.
bool TfrmTvxInmRecView::ensureEditing() {
    db::DataSet *b = booking();
    if (!b->isEditing()) b->edit();
    return true;
}

void TfrmTvxInmRecView::ShowPublicRecordState() {
    QLabel *l = fraTvxInmRecView1->lblPublicRecord;
    // Without a booking row the flag reads as false, and the label says Not Public Record.
    const bool isPublic = fieldFlag(booking(), "PublicRecord");
    l->setText(isPublic ? QStringLiteral("Public Record") : QStringLiteral("Not Public Record"));
    setColor(l, QPalette::Window, isPublic ? QColor(0, 255, 0) : QColor(192, 192, 192));
    // Black in every state: greyed text on lime or silver could not be read.
    setColor(l, QPalette::WindowText, Qt::black);
    QFont font = l->font();
    font.setPointSize(10);
    l->setFont(font);
}

void TfrmTvxInmRecView::paintRiskBox(QCheckBox *box, bool checked) {
    setColor(box, QPalette::Window, checked ? QColor(Qt::red) : palette().color(QPalette::Button));
}

void TfrmTvxInmRecView::UpdateCheckBoxesAndWarnignLights() {
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    const struct {
        QCheckBox *box;
        QLabel *label;
    } risks[] = {{f->chkSuicide, f->lblSuicidalRisk},
                 {f->chkEscapeRisk, f->lblEscapeRisk},
                 {f->chkSexOffender, f->lblSexualOffender},
                 {f->chkSexPredator, f->lblSexualPredator},
                 {f->chkViolent, f->lblViolent}};
    // A flag not yet set (a new booking) shows as partly checked, which is no warning.
    auto on = [](const QCheckBox *box) { return box->checkState() == Qt::Checked; };
    for (const auto &r : risks)
        paintRiskBox(r.box, on(r.box));
    // The site setting governs the labels alone; the boxes have been painted above in either case.
    // True is the value used when nothing is configured.
    const bool labels =
        dtmJAILCFG->ReadJailConfigBoolean(QStringLiteral("GUI"), QStringLiteral("ShowWarningLabels"), true);
    if (!labels) {
        for (const auto &r : risks)
            r.label->hide();
        f->lblUnivPrecautions->hide();
        return;
    }
    for (const auto &r : risks) {
        QFont font = r.label->font();
        font.setPointSize(10);
        r.label->setFont(font);
        r.label->setVisible(on(r.box));
    }
    const QString korvid = fieldText(booking(), "KORVID").trimmed();
    // This label follows the person, not a box of the booking, so it needs a KORVID and the
    // name-index module, and stays hidden without them.
    f->lblUnivPrecautions->setVisible(!korvid.isEmpty() && dtmJailMNI &&
                                      dtmJailMNI->GetUniversalPrecautionsStatus(korvid));
}

void TfrmTvxInmRecView::ageClassification(bool fromAdultBox, bool wantAdult) {
    try {
        db::DataSet *b = booking();
        const db::Field *dob = b->findField(QStringLiteral("DOB"));
        // An unknown date of birth counts as not juvenile, so choosing Juvenile then asks for
        // confirmation while choosing Adult does not.
        const bool juvenileByDob = dob && !dob->isNull() && JuvenileByDateOfBirth(dob->asDate());
        bool adult = wantAdult;
        // The two are equal exactly when they disagree: Adult wanted for someone juvenile by birth
        // date is true and true, Juvenile wanted for an adult is false and false.
        if (wantAdult == juvenileByDob) {
            // The choice contradicts the date of birth: ask.
            QString opening;
            if (wantAdult)
                opening = fromAdultBox ? QStringLiteral("This person is not an adult. ")
                                       : QStringLiteral("This person is a juvenile. ");
            else
                opening = fromAdultBox ? QStringLiteral("This person is an adult. ")
                                       : QStringLiteral("This person is not a juvenile. ");
            const bool yes = ui::MessageBox::confirm(
                opening + QStringLiteral("\r\n\r\nDo you still want to change the age classification?"));
            // Answering No stores the opposite of the click, which sets the boxes back in
            // agreement with the date of birth.
            adult = yes ? wantAdult : !wantAdult;
        }
        ensureEditing();
        // ADULT and JUVENILE are written together as opposites and posted at once, so the row does
        // not keep both or neither after a choice.
        b->fieldByName(QStringLiteral("ADULT"))->setValue(adult);
        b->fieldByName(QStringLiteral("JUVENILE"))->setValue(!adult);
        b->post();
    } catch (const std::exception &e) {
        warn(e, fromAdultBox ? "fraTvxInmRecView1chkAdultClick" : "fraTvxInmRecView1chkJuvenileClick");
    }
}

void TfrmTvxInmRecView::exclusiveBox(QCheckBox *box, const QList<QCheckBox *> &group) {
    try {
        ensureEditing();
        // Maps a box's object name to its booking field. A box added to a group needs an entry
        // here, because the others are cleared through this table.
        static const QHash<QString, const char *> fields = {
            {QStringLiteral("chkSpecial"), "SPECIALSEGREGATION"},
            {QStringLiteral("chkGeneral"), "GENERALPOPULATION"},
            {QStringLiteral("chkMaximum"), "HIGHOBSERVATION"},
            {QStringLiteral("chkMedium"), "CLOSEOBSERVATION"},
            {QStringLiteral("chkMinimum"), "LOWOBSERVATION"}};
        // The fields are cleared in the row, not in the boxes, and remain a pending edit until the
        // record is saved.
        for (QCheckBox *other : group)
            if (other != box)
                booking()->fieldByName(QLatin1String(fields.value(other->objectName())))->setValue(false);
    } catch (const std::exception &e) {
        warn(e, "ExclusiveBoxClick");
    }
}

void TfrmTvxInmRecView::workReleaseClicked(bool checked) {
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    f->gbWorkReleaseType->setEnabled(checked);
    // A booking that is not on work release keeps no type. Ticking the box opens the type group
    // and leaves the choice to the user.
    if (!checked) {
        try {
            ensureEditing();
            booking()->fieldByName(QStringLiteral("WORKRELTYPE"))->clear();
        } catch (const std::exception &e) {
            warn(e, "fraTvxInmRecView1chkWorkReleaseClick");
        }
    }
    showWorkReleaseColour();
}

void TfrmTvxInmRecView::showWorkReleaseColour() {
    // The colour of the chosen type, as the booking module's calculated column holds it.
    QLabel *c = fraTvxInmRecView1->pnlWorkRelColor;
    const QString type = fieldText(booking(), "WORKRELTYPE").trimmed();
    QColor colour;
    if (!type.isEmpty()) {
        // The booking holds just the type code; the colour comes from the configuration table,
        // which enterClassification opens.
        const QVariant v = dtmJAILCFG->tblCFGWORKREL->lookup(QStringLiteral("WORKRELTYPE"), type,
                                                             QStringLiteral("workrelcolor"));
        if (!v.isNull()) {
            // Stored as the old windows' colour number: red in the low byte.
            const qint64 n = v.toLongLong();
            // For example 255 gives pure red, and 16711680, which is 255 in the third byte, gives
            // pure blue.
            colour = QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
        }
    }
    // With no type, or one without a stored colour, the panel takes the window's own background
    // and so looks empty.
    setColor(c, QPalette::Window, colour.isValid() ? colour : palette().color(QPalette::Window));
}

void TfrmTvxInmRecView::trustyClicked(bool checked) {
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    try {
        f->gbTrustyStatus->setEnabled(checked);
        db::DataSet *b = booking();
        if (!checked) {
            ensureEditing();
            b->fieldByName(QStringLiteral("TRUSTYSTATUS"))->clear();
        }
        // Posted straight away, with the row's other pending edits. When the box is ticked nothing
        // is written here, but an edit already begun is stored.
        if (b->isEditing()) b->post();
    } catch (const std::exception &e) {
        warn(e, "fraTvxInmRecView1chkTrustyClick");
    }
}

void TfrmTvxInmRecView::clearedClicked(bool checked) {
    TdtmTarvex *t = dtmTarvex;
    try {
        db::DataSet *b = booking();
        ensureEditing();
        if (checked) {
            // Ticking the box records when clearance was given; the stamp stays pending with the
            // rest of the booking.
            b->fieldByName(QStringLiteral("ClearForWorkProgramTimeStamp"))
                ->setValue(QDateTime::currentDateTime());
            return;
        }
        // Proposed text naming the user and personnel number. The prompt lets the user change it,
        // and the result becomes the removal reason below.
        QString reason = QStringLiteral("Inmate clearance status removed by: ") +
                         dtmAccess->GetUserLongName(t->xsTvxUserName, false) + QStringLiteral(" (") +
                         dtmAccess->GetLoginPERNO(t->xsTvxUserName) + QStringLiteral(")");
        if (!ui::MessageBox::prompt(QStringLiteral("Clearance Released Memo"), QStringLiteral("Reason"),
                                    reason)) {
            // Cancelling the prompt gives the clearance back in the row, and the inmate stays in
            // the work programs.
            b->fieldByName(QStringLiteral("ClearForWorkProgram"))->setValue(true);
            return;
        }
        // The inmate leaves every work program, with the reason.
        TKvxMSStoredProc *unassign = t->spkvxProgramUnassignJMS;
        unassign->setParam(QStringLiteral("Uniquekey"), NewUniqueKey());
        unassign->setParam(QStringLiteral("InmateFkey"), fieldText(b, "UNIQUEKEY"));
        unassign->setParam(QStringLiteral("RemovedBy"), dtmAccess->GetLoginPERNO(t->xsTvxUserName));
        unassign->setParam(QStringLiteral("RemovedDateTime"), QDateTime::currentDateTime());
        unassign->setParam(QStringLiteral("RemovalReason"), reason);
        // Runs in the database at once, whereas clearing the stamp afterwards is a pending edit of
        // the booking. If the procedure fails, the stamp is left alone.
        unassign->ExecProc();
        b->fieldByName(QStringLiteral("ClearForWorkProgramTimeStamp"))->clear();
    } catch (const std::exception &e) {
        warn(e, "fraTvxInmRecView1chkClearedClick");
    }
}

void TfrmTvxInmRecView::codeCloseUp(const char *descField, db::DataSet *codes, const char *key,
                                    const char *desc, const QVariant &chosen, const char *procedure,
                                    bool raise) {
    try {
        ensureEditing();
        db::Field *d = booking()->fieldByName(QLatin1String(descField));
        // The description is stored beside the code, so both have to change together: a blank
        // choice clears it, another choice looks it up in the code table.
        if (chosen.isValid() && !chosen.toString().trimmed().isEmpty())
            d->setValue(codes->lookup(QLatin1String(key), chosen, QLatin1String(desc)));
        else
            d->clear();
    } catch (const std::exception &e) {
        const QString m =
            what(e) + QStringLiteral(" / procedure: TfrmTvxInmRecView.") + QLatin1String(procedure);
        // raise selects the way an error is told: a message box, or a line in the error log under
        // the user's name.
        if (raise)
            ui::MessageBox::warning(m);
        else
            LogError(dtmTarvex->xsTvxUserName, what(e) + QStringLiteral(" / Procedure : TfrmTvxInmRecView.") +
                                                   QLatin1String(procedure));
    }
}

void TfrmTvxInmRecView::officerCloseUp(const char *numberField, const QString &name) {
    try {
        ensureEditing();
        db::Field *n = booking()->fieldByName(QLatin1String(numberField));
        // The number follows the name: a blank name clears it, otherwise PERNO is looked up by
        // NAME in the employee table.
        if (name.trimmed().isEmpty())
            n->clear();
        else
            n->setValue(
                dtmMastCfg->tblEmpMast->lookup(QStringLiteral("NAME"), name, QStringLiteral("PERNO")));
    } catch (const std::exception &e) {
        warn(e, "OfficerCloseUp");
    }
}

void TfrmTvxInmRecView::showMugShot() {
    QLabel *img = fraTvxInmRecView1->imgInmPicture;
    db::DataSet *b = booking();
    const db::Field *pic =
        b && b->isActive() && !b->isEmpty() ? b->findField(QStringLiteral("INMPICTURE")) : nullptr;
    QPixmap pixmap;
    // No row, no field, a null picture and one that cannot be decoded all end in the text in place
    // of a picture.
    if (pic && !pic->isNull() && TEnhBlobField(pic).SaveToPicture(pixmap) && !pixmap.isNull()) {
        // Scaled to fit 4 pixels inside the label each way, with the proportions kept.
        img->setPixmap(
            pixmap.scaled(img->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        img->setPixmap({});
        img->setText(QStringLiteral("NO MUGSHOT AVAILABLE"));
    }
}

void TfrmTvxInmRecView::mugTypeCloseUp(int index) {
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    db::DataSet *b = booking();
    if (!b->isActive() || b->isEmpty()) return;
    try {
        f->prgMug->setValue(1);
        // The person's newest index picture of the chosen kind; none puts the kind back.
        if (!dtmTarvex->Synch_MUG_W_MNI(fieldText(b, "KORVID"), f->cbMugType->itemData(index).toString(),
                                        f->cbMugType->itemText(index), true)) {
            ensureEditing();
            // The row's type and the list are both set back, or they would differ from the picture
            // still shown.
            b->fieldByName(QStringLiteral("IMAGE_TYPE"))->setValue(f->cbMugType->itemData(m_remembered));
            f->cbMugType->setCurrentIndex(m_remembered);
        } else {
            m_remembered = index; // the type now in force
        }
        showMugShot();
    } catch (const std::exception &e) {
        warn(e, "fraTvxInmRecView1cbMugTypeCloseUp");
    }
    // Also reached after an error, so the bar does not stay part-filled.
    f->prgMug->setValue(0);
}

void TfrmTvxInmRecView::embassyClick() {
    try {
        const QList<QVariantList> rows = dtmTarvex->dbJAIL->rows(
            QStringLiteral("SELECT C.COUNTRY, C.PhoneNumber, C.Email, C.FaxNumber, C.FirstName, "
                           "C.MiddleName, C.LastName "
                           "FROM CFGINSCOUNTRYCODE C (READUNCOMMITTED) WHERE C.COUNTRYCODE = :CODE"),
            {{QStringLiteral("CODE"), fieldText(booking(), "INSCOUNTRYCODE").trimmed()}});
        // An unknown country gives no rows. value() then returns an empty list and empty texts, so
        // the box appears with blanks and the call does not fail.
        const QVariantList r = rows.value(0);
        auto v = [&r](int i) { return r.value(i).toString().trimmed(); };
        ui::MessageBox::message(QStringLiteral("Embassy contact information: \r\n") + v(0) +
                                QStringLiteral("\r\nPhone: ") + v(1) + QStringLiteral("\r\nEmail: ") + v(2) +
                                QStringLiteral("\r\nFax: ") + v(3) + QStringLiteral("\r\nContact Name : ") +
                                v(4) + QLatin1Char(' ') + v(5) + QLatin1Char(' ') + v(6) +
                                QStringLiteral("\r\n"));
    } catch (const std::exception &e) {
        warn(e, "btnEmbassyClick");
    }
}

void TfrmTvxInmRecView::LoadInmateSkills() {
    TdtmTarvex *t = dtmTarvex;
    t->xsInmateRecordUniqueKey = fieldText(booking(), "UNIQUEKEY");
    // Both lists are reopened for the same inmate, so a skill that was moved leaves one and
    // appears in the other together.
    ReopenWithParams({t->qryInmateSkills, t->qryInmateAvailibleSkills}, QStringLiteral("InmateID"),
                     t->xsInmateRecordUniqueKey);
}

void TfrmTvxInmRecView::moveSkills(bool add) {
    TdtmTarvex *t = dtmTarvex;
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    QListView *from = add ? f->lstAvailableSkills : f->lstCurrentSkills;
    try {
        QList<qint64> keys;
        db::DataSet *list = add ? t->qryInmateAvailibleSkills : t->qryInmateSkills;
        const db::Field *key = list->findField(QStringLiteral("SkillKey"));
        // The keys are collected before LoadInmateSkills reopens the lists, because afterwards the
        // marked row numbers no longer stand for the same skills.
        for (const QModelIndex &i : from->selectionModel()->selectedIndexes())
            if (key) keys << list->valueAt(i.row(), key->index()).toLongLong();
        LoadInmateSkills();
        const QString inmate = fieldText(booking(), "UNIQUEKEY");
        // The marked skills move together or not at all.
        db::inTransaction(*t->dbJAIL, [&] {
            // Adding inserts a cross-reference row with a new key of its own; removing deletes by
            // skill and inmate. With no skill marked the loop does nothing.
            for (qint64 k : keys) {
                if (add)
                    t->dbJAIL->execute(
                        QStringLiteral("INSERT INTO [JAIL].[dbo].[InmateSkillsXRef] (UniqueKey, SkillFKey, "
                                       "InmateFKey) VALUES (:UniqueKey, :SkillFKey, :InmateFKey)"),
                        {{QStringLiteral("UniqueKey"), NewUniqueKey()},
                         {QStringLiteral("SkillFKey"), k},
                         {QStringLiteral("InmateFKey"), inmate}});
                else
                    t->dbJAIL->execute(
                        QStringLiteral("DELETE FROM JAIL.dbo.InmateSkillsXRef WHERE SkillFKey = :SkillFKey "
                                       "AND InmateFKey = :InmateFKey"),
                        {{QStringLiteral("SkillFKey"), k}, {QStringLiteral("InmateFKey"), inmate}});
            }
        });
        LoadInmateSkills();
        // The marks are row positions and would now fall on other skills, so a second click could
        // move the wrong ones.
        f->lstAvailableSkills->clearSelection();
        f->lstCurrentSkills->clearSelection();
    } catch (const std::exception &e) {
        warn(e, add ? "btnAddSkillClick" : "btnRemoveSkillClick");
    }
}

// --- the routine ------------------------------------------------------------------------------

int ViewInmateRecord() {
    try {
        // Construction is inside the try as well, since FormCreate raises its errors. The window
        // is destroyed before the handler runs, which then frees a leftover progress window,
        // restores the cursor and returns ui::Abort in place of a dialog result.
        TfrmTvxInmRecView w;
        return w.exec();
    } catch (const std::exception &e) {
        delete std::exchange(frmJail_Progress, nullptr);
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(what(e) + QStringLiteral(" / function: ViewInmateRecord"));
        return ui::Abort;
    }
}

void TfrmTvxInmRecView::custodyAssessmentClick() {
    TdtmTarvex *t = dtmTarvex;
    const std::function<void()> &open = ClassificationWindows().ViewCustodyAssessments;
    if (!open) return;
    db::DataSet *b = booking();
    // Remembered because the assessment may post the booking, which ends its edit state; it is
    // resumed further down.
    const bool wasEditing = b && b->isEditing();
    try {
        // The booking's classifications, its charges and the person's prior convictions.
        t->xbCustodyAssessment = true;
        // The assessment window works on these lists, so they are opened for this booking and
        // person before it is called.
        ReopenWithParam(t->qryTvxCUSTODYASSESS, QStringLiteral("BookNo"), t->xsTvxNO);
        ReopenWithParam(t->qryAllCurrentCharges, QStringLiteral("BookNo"), t->xsTvxNO);
        ReopenWithParam(t->qryPriorConvictions, QStringLiteral("KORVID"), t->xsTvxMNINO);
        open();
    } catch (const std::exception &e) {
        ui::MessageBox::warning(what(e) + QStringLiteral(" / procedure: TfrmTvxInmRecView.CustodyAssessmentClick"));
    }
    // Runs after success and failure alike. An edit still pending in one of these lists is
    // cancelled before the list is closed, so it is not carried into the close.
    for (db::DataSet *d : {static_cast<db::DataSet *>(t->qryTvxCUSTODYASSESS),
                           static_cast<db::DataSet *>(t->qryAllCurrentCharges),
                           static_cast<db::DataSet *>(t->qryPriorConvictions)})
        if (d->isEditing()) d->cancel(), d->close();
        else d->close();
    // The assessment can change the housing recommendation and the flags behind the warning
    // labels, so both are shown anew.
    RefreshHousingRecommendation();
    UpdateCheckBoxesAndWarnignLights();
    // The classification may have posted the booking's observation flags: editing goes on where it was.
    try {
        // Editing resumes only if it was on before, the row is still open and nothing has started
        // it again.
        if (b && b->isActive() && !b->isEditing() && wasEditing) b->edit();
    } catch (const std::exception &e) {
        ui::MessageBox::warning(what(e));
    }
    RefreshAttachments();
    UpdateActions();
}
