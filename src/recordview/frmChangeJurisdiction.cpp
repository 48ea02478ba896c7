/*
 * Lets an officer move an inmate to another billing jurisdiction, or correct, end and delete the
 * periods already on record. The dialog works on two live datasets: the booking row shared with
 * the record view, and the jurisdiction history query of a module it creates for itself. Saving,
 * clearing, correcting and deleting each run in a transaction on the jail database, and a failure
 * is followed by rereading the booking row. Rights, the agency choice and the history row's state
 * meet in one routine that enables the actions, so handlers that change them end up calling it.
 * ShowChangeJurisdiction is the way in, and it posts pending booking edits before the dialog
 * opens.
 */
#include "frmChangeJurisdiction.h"
#include "RecordViewRights.h"
#include "booking/dtmTarvex.h"
#include "dtmJurisdictionHistory.h"
#include "foundation/config/dtmJailCfg2.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/forms/dtmSpellCheck.h"
#include "foundation/signin/dtmAccess.h"
#include "platform/db/DataSource.h"
#include "platform/db/Formats.h"
#include "platform/ui/ContentColumns.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/FieldBinders.h"
#include "platform/ui/GridHeader.h"
#include "platform/ui/LookupCombo.h"
#include "platform/ui/MessageBox.h"
#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kJurisdictionLogTable = QStringLiteral("JurisdictionHistory.Adt");

// A missing dataset or an unknown field gives an empty string, so callers can read captions and
// log values without checking first. Trimming matters for the comparison of agency codes in
// actSaveExecute.
QString jurisdictionText(const db::DataSet *d, const char *field) {
    const db::Field *f = d ? d->findField(QLatin1String(field)) : nullptr;
    return f ? f->asString().trimmed() : QString();
}

// Does not check its argument: the caller must pass a field that exists.
QString shortDate(const db::Field *f) {
    return db::formatDateTime(db::displayFormats().shortDateFormat, f->asDateTime());
}

// The effective date against the booking's dates: empty when it lies within them, else the
// message that says why not.
QString outsideBookingDates(const db::DataSet &b, const QDate &start, const QDate &end) {
    const db::Field *book = b.findField(QStringLiteral("BOOKDATE"));
    const db::Field *rel = b.findField(QStringLiteral("RELDATE"));
    // A booking counts as released once RELDATE holds a value. Until then there is no upper limit
    // on the dates.
    const bool released = rel && !rel->isNull();
    // The comparisons are strict and look at dates without times. For a booking on 10 May released
    // on 20 May, 9 May fails here and 21 May fails below, while 10 May and 20 May both pass. An
    // invalid start or end date skips its own half of the test, which is how an open period gets
    // through.
    const bool before = book && !book->isNull() && start.isValid() && start < book->asDate();
    const bool after = released && end.isValid() && end > rel->asDate();
    if (!before && !after) return {};
    // Without a release date only the first test can have failed, so the booking date is known to
    // exist here and can be printed.
    if (!released)
        return QStringLiteral("The effective date must be same or later than the booking date of ") +
               shortDate(book) + QStringLiteral(".");
    return QStringLiteral("The effective dates must be between the booking date of ") + shortDate(book) +
           QStringLiteral(" and the release date of ") + shortDate(rel) + QStringLiteral(".");
}

// Writes the booking row's jurisdiction columns and posts them (the row must be found once).
void setBookingJurisdiction(db::DataSet &b, const QString &code, const QString &name, bool otherCounty) {
    // The row may already be in edit mode, and then the values join that edit.
    if (!b.isEditing()) b.edit();
    // An empty code or name is stored as null rather than as an empty string. Clearing the
    // jurisdiction relies on this by passing two empty strings.
    b.fieldByName(QStringLiteral("JURISDICTIONCODE"))->setValue(code.isEmpty() ? QVariant() : QVariant(code));
    b.fieldByName(QStringLiteral("JURISDICTION"))->setValue(name.isEmpty() ? QVariant() : QVariant(name));
    // True when a period is saved or corrected, false when the jurisdiction is cleared.
    // UpdateActions reads the same column to decide whether billing can be terminated.
    b.fieldByName(QStringLiteral("OTHERCOUNTY"))->setValue(otherCounty);
    b.post();
}

// After a rolled-back change the booking row shows what the database holds again.
void rereadBooking(db::DataSet &b) {
    // Callers run this while handling an exception that they then rethrow. A second failure here
    // is swallowed so that the first one is what the officer gets to see.
    try {
        // Pending edits are dropped before the reread, because they belong to the change that was
        // undone.
        if (b.isEditing()) b.cancel();
        b.refreshRecord();
    } catch (...) {
    }
}

} // namespace

TfrmChangeJurisdiction::TfrmChangeJurisdiction(QWidget *owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmChangeJurisdiction"));
    setWindowTitle(QStringLiteral("Change Inmate Jurisdiction"));
    TdtmTarvex *t = dtmTarvex;
    // The level is kept both here and in the shared booking module. EditRights reads this dialog's
    // own copy.
    xsEditJurisdictionHistoryAccess = t->xsEditJurisdictionHistoryAccess = dtmAccess->GetAccessLevel(
        t->xsTvxUserName, QStringLiteral("JAIL"), QStringLiteral("TARVEX"), QStringLiteral("EditJurRecords"));
    // Must exist before the widgets below, since the grid model and the bound fields are attached
    // to its query. The global pointer gives other code access to the same module while the dialog
    // lives.
    Module = new TdtmJurisdictionHistory(this);
    dtmJurisdictionHistory = Module;

    auto action = [this](const char *name, const QString &caption) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        addAction(a);
        return a;
    };
    // Builds a push button that stands in for an action. Clicks trigger the action, so the work is
    // connected once, to the action, and the button needs no handler of its own.
    auto button = [](QWidget *parent, QAction *a) {
        auto *b = new QPushButton(a->text(), parent);
        // Swaps the three-letter prefix of the action's name: actSave gives btnSave.
        b->setObjectName(QStringLiteral("btn") + a->objectName().mid(3));
        QObject::connect(b, &QPushButton::clicked, a, &QAction::trigger);
        // A QPushButton does not follow a QAction by itself, so the enabled state is copied
        // whenever the action changes. The line after covers the state before the first change.
        QObject::connect(a, &QAction::changed, b, [b, a] { b->setEnabled(a->isEnabled()); });
        b->setEnabled(a->isEnabled());
        return b;
    };
    actSave = action("actSave", QStringLiteral("&Save"));
    actCancel = action("actCancel", QStringLiteral("&Cancel"));
    actClearJurisdictionAndTerminateBilling =
        action("actClearJurisdictionAndTerminateBilling",
               QStringLiteral("Clear &Jurisdiction and Terminate Billing"));
    actEditJurisdiction = action("actEditJurisdiction", QStringLiteral("&Edit Record"));
    actJurisdictionPostChanges = action("actJurisdictionPostChanges", QStringLiteral("S&ave Changes"));
    actJurisdictionDelete = action("actJurisdictionDelete", QStringLiteral("&Delete Record"));
    actSpellCheck = action("actSpellCheck", QStringLiteral("S&pell Check"));

    auto *outer = new QVBoxLayout(this);
    auto *current = new QGroupBox(QStringLiteral("New Jurisdiction"), this);
    current->setObjectName(QStringLiteral("gbNewJurisdiction"));
    auto *form = new QFormLayout(current);
    lkpAgency = new ui::LookupCombo(current);
    lkpAgency->setObjectName(QStringLiteral("lkpAgency"));
    // Org_Abbrev is the key that keyValue() returns and that is saved as the code, while the
    // officer sees Org. Without the configuration module the list stays without a source.
    if (dtmJailCfg2)
        lkpAgency->setListSource(dtmJailCfg2->qryCfgAgncy_Select, QStringLiteral("Org_Abbrev"),
                                 QStringLiteral("Org"));
    form->addRow(QStringLiteral("Agency"), lkpAgency);
    lblEffectiveDate = new QLabel(QStringLiteral("Effective Date"), current);
    lblEffectiveDate->setObjectName(QStringLiteral("lblEffectiveDate"));
    dtpEffectiveDate = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::Date, current);
    dtpEffectiveDate->setObjectName(QStringLiteral("dtpEffectiveDate"));
    lblEffectiveTime = new QLabel(QStringLiteral("Effective Time"), current);
    lblEffectiveTime->setObjectName(QStringLiteral("lblEffectiveTime"));
    dtpEffectiveTime = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::Time, current);
    dtpEffectiveTime->setObjectName(QStringLiteral("dtpEffectiveTime"));
    form->addRow(lblEffectiveDate, dtpEffectiveDate);
    form->addRow(lblEffectiveTime, dtpEffectiveTime);
    lblComments = new QLabel(QStringLiteral("Transfer Comments"), current);
    lblComments->setObjectName(QStringLiteral("lblComments"));
    memComments = new QPlainTextEdit(current);
    memComments->setObjectName(QStringLiteral("memComments"));
    memComments->setFixedHeight(70);
    form->addRow(lblComments, memComments);
    auto *row = new QHBoxLayout;
    row->addWidget(button(current, actSpellCheck));
    row->addStretch();
    row->addWidget(button(current, actClearJurisdictionAndTerminateBilling));
    row->addWidget(button(current, actSave));
    row->addWidget(button(current, actCancel));
    form->addRow(row);
    outer->addWidget(current);

    auto *hist = new QGroupBox(QStringLiteral("Jurisdiction Billing History"), this);
    hist->setObjectName(QStringLiteral("gbHistory"));
    auto *hl = new QVBoxLayout(hist);
    grdHistory = new QTableView(hist);
    grdHistory->setObjectName(QStringLiteral("grdHistory"));
    grdHistory->setHorizontalHeader(new ui::GridHeader(grdHistory));
    grdHistory->setWordWrap(false);
    auto *model = new ui::DataSetModel(Module->qryJurisdictionHistory_Select, grdHistory);
    model->setColumns({{QStringLiteral("JurisdictionCode"), {}, 110},
                       {QStringLiteral("StartDate"), {}, 200},
                       {QStringLiteral("StartTime"), {}, 80},
                       {QStringLiteral("EndDate"), {}, 200},
                       {QStringLiteral("EndTime"), {}, 80},
                       {QStringLiteral("Comments"), {}, 220}});
    ui::linkView(grdHistory, model);
    // Titles and dates whole, the comments taking the room left.
    new ui::ContentColumns(grdHistory);
    grdHistory->verticalHeader()->hide();
    grdHistory->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    hl->addWidget(grdHistory, 1);
    // The grid's row is edited in these fields while the grid is editable.
    auto *edits = new QFormLayout;
    // The fields below are bound to the same query that feeds the grid, so they show and edit the
    // grid's current row.
    db::DataSet *h = Module->qryJurisdictionHistory_Select;
    lkpHistoryCode = new ui::LookupCombo(hist);
    lkpHistoryCode->setObjectName(QStringLiteral("lkpHistoryCode"));
    // Here the abbreviation serves both as key and as shown text, because the bound column holds
    // the code.
    if (dtmJailCfg2)
        lkpHistoryCode->setListSource(dtmJailCfg2->qryCfgAgncy_Select, QStringLiteral("Org_Abbrev"),
                                      QStringLiteral("Org_Abbrev"));
    ui::bindLookupCombo(lkpHistoryCode, h, QStringLiteral("JurisdictionCode"));
    // Creates a date or time editor already bound to one history column. Date and time are
    // separate columns, so each end of a period takes two editors.
    auto dt = [hist, h](const char *name, ui::DateTimeEdit::Kind kind, const char *field) {
        auto *e = new ui::DateTimeEdit(kind, hist);
        e->setObjectName(QLatin1String(name));
        ui::bindDateTime(e, h, QLatin1String(field));
        return e;
    };
    dtpStartDate = dt("dtpStartDate", ui::DateTimeEdit::Kind::Date, "StartDate");
    dtpStartTime = dt("dtpStartTime", ui::DateTimeEdit::Kind::Time, "StartTime");
    dtpEndDate = dt("dtpEndDate", ui::DateTimeEdit::Kind::Date, "EndDate");
    dtpEndTime = dt("dtpEndTime", ui::DateTimeEdit::Kind::Time, "EndTime");
    memHistoryComments = new QPlainTextEdit(hist);
    memHistoryComments->setObjectName(QStringLiteral("memHistoryComments"));
    memHistoryComments->setFixedHeight(50);
    ui::bindMemo(memHistoryComments, h, QStringLiteral("Comments"));
    auto *starts = new QHBoxLayout;
    starts->addWidget(dtpStartDate);
    starts->addWidget(dtpStartTime);
    auto *ends = new QHBoxLayout;
    ends->addWidget(dtpEndDate);
    ends->addWidget(dtpEndTime);
    edits->addRow(QStringLiteral("Jurisdiction Code"), lkpHistoryCode);
    edits->addRow(QStringLiteral("Start"), starts);
    edits->addRow(QStringLiteral("End"), ends);
    edits->addRow(QStringLiteral("Comments"), memHistoryComments);
    hl->addLayout(edits);
    auto *hb = new QHBoxLayout;
    hb->addWidget(button(hist, actEditJurisdiction));
    hb->addWidget(button(hist, actJurisdictionPostChanges));
    hb->addWidget(button(hist, actJurisdictionDelete));
    hb->addStretch();
    hl->addLayout(hb);
    outer->addWidget(hist, 1);
    resize(760, 600);

    // The window closes with OK once the save is done; a refused or failed save leaves it open with
    // what the officer typed.
    connect(actSave, &QAction::triggered, this, [this] {
        if (actSaveExecute()) accept();
    });
    connect(actCancel, &QAction::triggered, this, &TfrmChangeJurisdiction::actCancelExecute);
    connect(actClearJurisdictionAndTerminateBilling, &QAction::triggered, this,
            &TfrmChangeJurisdiction::actClearJurisdictionAndTerminateBillingExecute);
    connect(actEditJurisdiction, &QAction::triggered, this,
            &TfrmChangeJurisdiction::actEditJurisdictionExecute);
    connect(actJurisdictionPostChanges, &QAction::triggered, this,
            &TfrmChangeJurisdiction::actJurisdictionPostChangesExecute);
    connect(actJurisdictionDelete, &QAction::triggered, this,
            &TfrmChangeJurisdiction::actJurisdictionDeleteExecute);
    // The spell checker works on the transfer comments of the new jurisdiction, not on the
    // comments of the history row.
    connect(actSpellCheck, &QAction::triggered, this, [this] {
        if (memComments->toPlainText().trimmed().isEmpty())
            ui::MessageBox::information(QStringLiteral("There are no comments to spell check."));
        else if (dtmSpellCheck)
            dtmSpellCheck->CheckWinControl(memComments);
    });
    // The effective moment shows exactly while an agency is chosen. A choice in the dropped-down
    // list goes on to the comments; a name typed on the closed list stays there whole.
    connect(lkpAgency, &ui::LookupCombo::choiceMade, this, [this] {
        // Rights are asked again at each choice, so the comments open only for someone who may
        // save them.
        memComments->setEnabled(EditRights());
        UpdateActions();
    });
    connect(lkpAgency, &ui::LookupCombo::chosenFromList, memComments, qOverload<>(&QWidget::setFocus));
    connect(lkpAgency, &QComboBox::currentIndexChanged, this, [this] { UpdateActions(); });
    connect(memComments, &QPlainTextEdit::textChanged, this, [this] { UpdateActions(); });
    // Any change of row makes the grid read-only again.
    connect(h, &db::DataSet::currentChanged, this, [this] { setGridReadOnly(true); });
    // Hooked to the dataset rather than to the Save Changes action, so a post started some other
    // way meets the same date check and confirmation.
    db::chainEvent(h->beforePost, [this](db::DataSet &d) { historyBeforePost(d); });
    // Comes last because it calls UpdateActions, which touches the widgets and actions created
    // above.
    setGridReadOnly(true);
}

TfrmChangeJurisdiction::~TfrmChangeJurisdiction() {
    // The global is cleared only while it still points at this dialog's module, so a module
    // registered later by another dialog is left in place.
    if (dtmJurisdictionHistory == Module) dtmJurisdictionHistory = nullptr;
}

// The table belongs to the booking module and is shared with the record view, so edits and cancels
// made here show there too.
db::DataSet *TfrmChangeJurisdiction::booking() const {
    return dtmTarvex->xsJailTableInUse;
}

db::DataSet *TfrmChangeJurisdiction::history() const {
    return Module->qryJurisdictionHistory_Select;
}

bool TfrmChangeJurisdiction::EditRights() const {
    // View mode refuses at once. Otherwise full access is needed to jurisdiction history and to
    // the record view itself, and for a released inmate also the right to edit released inmates.
    // Full history access with a lesser record level, for example, gives no rights.
    const TdtmTarvex *t = dtmTarvex;
    if (t->xbViewMode || !IsFull(xsEditJurisdictionHistoryAccess) || !IsFull(t->xsTvxAccessLevel))
        return false;
    return !t->xbIsRelease || IsFull(t->xsEditReleasedInmate);
}

void TfrmChangeJurisdiction::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // Qt sends a show event each time the window is shown again. Without this guard a later one
    // would reload the history and wipe what the officer had typed.
    if (m_shown) return;
    m_shown = true;
    try {
        if (dtmJailCfg2) {
            // Closing and opening again rereads the agency list, so recently changed agencies
            // appear in both combos.
            dtmJailCfg2->qryCfgAgncy_Select->close();
            dtmJailCfg2->qryCfgAgncy_Select->open();
        }
        if (dtmSpellCheck) dtmSpellCheck->InitializeSpellChecker(dtmTarvex->xsTvxUserName, memComments);
        // Remembers the code the inmate had when the window opened. actSaveExecute compares the
        // choice with it to tell a real change from a repeat.
        OldJurisdictionCode = jurisdictionText(booking(), "JURISDICTIONCODE");
        // The query is closed first so that the booking number is set before it runs again for
        // this inmate.
        history()->close();
        history()->setParam(QStringLiteral("BookNo"), dtmTarvex->xsTvxNO);
        history()->open();
        // Runs after the history is open, because it ends in UpdateActions, which checks whether
        // there are rows.
        ResetNewJurisdiction();
    } catch (const std::exception &ex) {
        fail(ex, "FormShow");
    }
}

void TfrmChangeJurisdiction::ResetNewJurisdiction() {
    // Read once for both editors, so date and time come from the same moment even around midnight.
    // At 14:35 on 3 May the date editor gets 3 May 00:00 and the time editor 14:35, and saving
    // joins the two halves again.
    const QDateTime now = TdtmTarvex::Now();
    dtpEffectiveDate->setValue(QDateTime(now.date(), QTime(0, 0)));
    dtpEffectiveTime->setValue(now);
    lkpAgency->clearChoice();
    memComments->clear();
    const bool rights = EditRights();
    for (QWidget *w : {static_cast<QWidget *>(lkpAgency), static_cast<QWidget *>(dtpEffectiveDate),
                       static_cast<QWidget *>(dtpEffectiveTime), static_cast<QWidget *>(memComments)})
        w->setEnabled(rights);
    UpdateActions();
}

void TfrmChangeJurisdiction::setGridReadOnly(bool readOnly) {
    // The grid itself never accepts typing. This flag stands for the bound fields beneath it, and
    // UpdateActions uses it to offer either Edit Record or Save Changes, not both.
    GridReadOnly = readOnly;
    for (QWidget *w : {static_cast<QWidget *>(lkpHistoryCode), static_cast<QWidget *>(dtpStartDate),
                       static_cast<QWidget *>(dtpStartTime), static_cast<QWidget *>(dtpEndDate),
                       static_cast<QWidget *>(dtpEndTime), static_cast<QWidget *>(memHistoryComments)})
        w->setEnabled(!readOnly);
    UpdateActions();
}

void TfrmChangeJurisdiction::UpdateActions() {
    const bool view = dtmTarvex->xbViewMode;
    const bool rights = EditRights();
    // An invalid key means that no agency is chosen. The effective date and time are then hidden
    // and Save is disabled.
    const bool chosen = lkpAgency->keyValue().isValid();
    for (QWidget *w : {static_cast<QWidget *>(lblEffectiveDate), static_cast<QWidget *>(dtpEffectiveDate),
                       static_cast<QWidget *>(lblEffectiveTime), static_cast<QWidget *>(dtpEffectiveTime)})
        w->setVisible(chosen);
    db::DataSet *h = history();
    const bool rows = h->isActive() && !h->isEmpty();
    // The booking may be absent or closed when this runs, and the constructor already calls it, so
    // both are tested before the column is read.
    const bool other = booking() && booking()->isActive() &&
                       booking()->fieldByName(QStringLiteral("OTHERCOUNTY"))->asBoolean();
    actSave->setEnabled(!view && rights && chosen);
    // Terminating needs at least one period on record and a booking marked as held for another
    // county. An inmate with old periods but OTHERCOUNTY false cannot be cleared.
    actClearJurisdictionAndTerminateBilling->setEnabled(!view && rows && other && rights);
    actEditJurisdiction->setEnabled(!view && rows && rights && GridReadOnly);
    actJurisdictionPostChanges->setEnabled(!view && rows && rights && !GridReadOnly);
    // Deletion waits until a pending edit of the history row is posted or cancelled.
    actJurisdictionDelete->setEnabled(!view && rows && !h->isEditing() && rights);
    actSpellCheck->setEnabled(rights && !memComments->toPlainText().trimmed().isEmpty());
}

void TfrmChangeJurisdiction::fail(const std::exception &e, const char *method, bool errorBox) {
    // Adds the place to the text, as in "Disk full / procedure:
    // TfrmChangeJurisdiction.actSaveExecute". The method name is passed by hand, so it must be
    // changed along with a renamed method.
    const QString message = QString::fromUtf8(e.what()) +
                            QStringLiteral(" / procedure: TfrmChangeJurisdiction.") + QLatin1String(method);
    if (errorBox)
        ui::MessageBox::error(message);
    else
        ui::MessageBox::warning(message);
}

// The result tells the Save action whether to close the window. True means saved or nothing to
// save; false keeps the dialog open after a refusal or failure.
bool TfrmChangeJurisdiction::actSaveExecute() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *b = booking();
    try {
        const QString code = lkpAgency->keyValue().toString().trimmed();
        if (code.isEmpty()) return false;
        // The name is looked up from the code rather than taken from the combo's text. Without the
        // configuration module it is empty, and the booking's name column then becomes null.
        const QString name = dtmJailCfg2
                                 ? dtmJailCfg2->qryCfgAgncy_Select
                                       ->lookup(QStringLiteral("Org_Abbrev"), code, QStringLiteral("Org"))
                                       .toString()
                                       .trimmed()
                                 : QString();
        if (code == OldJurisdictionCode) {
            // Nothing changes; transfer comments typed would be lost without a word.
            if (memComments->toPlainText().trimmed().isEmpty()) return true;
            ui::MessageBox::information(
                QStringLiteral("The inmate's jurisdiction is already ") + (name.isEmpty() ? code : name) +
                QStringLiteral(".\r\nTransfer comments are saved with a new jurisdiction.\r\nNothing "
                               "was saved: choose another agency, or Cancel."));
            return false;
        }
        const QDateTime effective(dtpEffectiveDate->dateValue(), dtpEffectiveTime->timeValue());
        // The period being started has no end yet, so the one date is passed as both limits. That
        // way it is tested against the booking date and the release date alike.
        const QString refusal = outsideBookingDates(*b, effective.date(), effective.date());
        if (!refusal.isEmpty()) {
            ui::MessageBox::information(refusal);
            return false;
        }
        const QString bookNo = t->xsTvxNO;
        // Created after the refusals, so their message boxes appear with the normal cursor. It is
        // gone again before the outer handler shows a failure.
        ui::WaitCursor busy;
        // The booking row, the end of the open period and the new one: all of it or nothing.
        try {
            db::inTransaction(*t->dbJAIL, [&] {
                setBookingJurisdiction(*b, code, name, true);
                // The old period is ended before the new one is added, so the new one cannot be
                // taken for the open period. Both calls get the same moment: a change effective 3
                // May 14:35 ends one period and starts the next with that value.
                Module->CloseOpenPeriod(bookNo, effective, t->dbJAIL);
                Module->InsertPeriod(bookNo, t->xsTvxMNINO, effective, code, name, memComments->toPlainText(),
                                     t->dbJAIL);
                // Written inside the transaction, so a log entry that fails with an exception
                // undoes the save as well.
                t->WriteTarvexTransLog(bookNo, code, name, QStringLiteral("Save (Change Jurisdiction)"),
                                       kJurisdictionLogTable, etUpdate);
            });
        } catch (...) {
            rereadBooking(*b);
            // Passes the failure on to the outer handler, which reports it and returns false.
            throw;
        }
        return true;
    } catch (const std::exception &e) {
        fail(e, "actSaveExecute");
        return false;
    }
}

void TfrmChangeJurisdiction::actCancelExecute() {
    TdtmTarvex *t = dtmTarvex;
    try {
        // Drops unposted edits on the shared booking row, so none are left pending in the record
        // view.
        if (booking()->isEditing()) booking()->cancel();
        memComments->clear();
        t->WriteTarvexTransLog(t->xsTvxNO, t->xsTvxMNINO, jurisdictionText(booking(), "JURISDICTION"),
                               QStringLiteral("Cancel (Change Jurisdiction)"), kJurisdictionLogTable,
                               etCancel);
    } catch (const std::exception &e) {
        // A failed cancel or log entry is reported, but the window still closes.
        fail(e, "actCancelExecute");
    }
    // The base class is named on purpose: this class's own reject() calls this method, so a plain
    // reject() would recurse without end.
    QDialog::reject();
}

// Qt calls this for Escape and for the window's close button. Sending it through the Cancel
// handler makes those ways out drop edits and write the log too.
void TfrmChangeJurisdiction::reject() {
    actCancelExecute();
}

void TfrmChangeJurisdiction::actClearJurisdictionAndTerminateBillingExecute() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *b = booking();
    try {
        const QString bookNo = t->xsTvxNO;
        try {
            db::inTransaction(*t->dbJAIL, [&] {
                // Empty code and name become null in the booking row, and OTHERCOUNTY goes to
                // false.
                setBookingJurisdiction(*b, QString(), QString(), false);
                // Ends the open period without inserting a successor, which is what stops the
                // billing. The end comes from BillingEndMoment() and not from the effective date
                // fields, which are hidden unless an agency is chosen.
                Module->CloseOpenPeriod(bookNo, BillingEndMoment(), t->dbJAIL);
                t->WriteTarvexTransLog(bookNo, t->xsTvxMNINO, QString(),
                                       QStringLiteral("Clear Jurisdiction and Terminate Billing"),
                                       QStringLiteral("TARVEX"), etUpdate);
            });
        } catch (...) {
            rereadBooking(*b);
            throw;
        }
        // Reached only when the transaction succeeded; after a failure the dialog stays open.
        accept();
    } catch (const std::exception &e) {
        fail(e, "actClearJurisdictionAndTerminateBillingExecute");
    }
}

void TfrmChangeJurisdiction::actEditJurisdictionExecute() {
    try {
        // Unlocks the fields without starting an edit on the dataset. Hence
        // actJurisdictionPostChangesExecute has to cope with a row that was unlocked but never
        // changed.
        setGridReadOnly(false);
        dtmTarvex->WriteTarvexTransLog(
            jurisdictionText(history(), "JurisdictionCode"), jurisdictionText(history(), "Jurisdiction"),
            QString(), QStringLiteral("Edit Jurisdiction Record"), kJurisdictionLogTable, etUpdate);
    } catch (const std::exception &e) {
        fail(e, "actEditJurisdictionExecute");
    }
}

void TfrmChangeJurisdiction::historyBeforePost(db::DataSet &d) {
    const db::Field *start = d.fieldByName(QStringLiteral("StartDate"));
    const db::Field *end = d.fieldByName(QStringLiteral("EndDate"));
    // A null date is passed as an invalid QDate, which the check skips. An open period, with no
    // end date, is therefore tested on its start alone.
    const QString refusal = outsideBookingDates(*booking(), start->isNull() ? QDate() : start->asDate(),
                                                end->isNull() ? QDate() : end->asDate());
    if (!refusal.isEmpty()) {
        ui::MessageBox::information(refusal);
        // Refused dates are discarded, so the row shows its stored values again. Abort then stops
        // the post, and the caller treats it as a decision already explained to the officer.
        d.cancel();
        throw db::Abort();
    }
    if (!ui::MessageBox::confirm(
            QStringLiteral("You are about to make a change to an existing\r\n Jurisdiction "
                           "Billing record.  Continue with change?")))
        throw db::Abort();
    const QString code = d.fieldByName(QStringLiteral("JurisdictionCode"))->asString().trimmed();
    const QVariant org = dtmJailCfg2 ? dtmJailCfg2->qryCfgAgncy_Select->lookup(QStringLiteral("Org_Abbrev"),
                                                                               code, QStringLiteral("Org"))
                                     : QVariant();
    // The name is derived again from the code on each post, so changing the code cannot leave the
    // old agency's name beside it. Being set before the post, it is written together with the rest
    // of the row.
    d.fieldByName(QStringLiteral("Jurisdiction"))->setValue(org);
}

void TfrmChangeJurisdiction::actJurisdictionPostChangesExecute() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *h = history();
    db::DataSet *b = booking();
    try {
        // Nothing was changed since the row was unlocked, so it is simply locked again, with no
        // confirmation and no log entry.
        if (!h->isEditing()) {
            setGridReadOnly(true);
            return;
        }
        bool posted = false;
        try {
            // The period and, when it is the current one, the booking row: together or not at all.
            db::inTransaction(*t->dbJAIL, [&] {
                // Posting runs historyBeforePost, so the date check and the confirmation happen
                // here, inside the transaction, and may leave it with Abort.
                h->post();
                setGridReadOnly(true);
                const db::Field *sd = h->fieldByName(QStringLiteral("StartDate"));
                const db::Field *st = h->fieldByName(QStringLiteral("StartTime"));
                const db::Field *ed = h->fieldByName(QStringLiteral("EndDate"));
                const db::Field *et = h->fieldByName(QStringLiteral("EndTime"));
                const QDateTime now = TdtmTarvex::Now();
                // A period is open when it has neither an end date nor an end time.
                const bool open = ed->isNull() && et->isNull();
                // A closed period is also current when it spans this moment, both ends included.
                // One from 1 May 08:00 to 31 May 17:00 is current on 12 May at noon, so its code
                // goes to the booking. One that ended on 5 May is corrected in the history alone.
                const bool containsNow = !sd->isNull() && !ed->isNull() &&
                                         QDateTime(sd->asDate(), st->asTime()) <= now &&
                                         now <= QDateTime(ed->asDate(), et->asTime());
                if (open || containsNow)
                    setBookingJurisdiction(*b, jurisdictionText(h, "JurisdictionCode"),
                                           jurisdictionText(h, "Jurisdiction"), true);
                posted = true;
            });
        } catch (const db::Abort &) {
            setGridReadOnly(true);
            return;
        } catch (...) {
            rereadBooking(*b);
            // An edit left over from the failed post is dropped before the refresh, so the grid
            // reloads stored values.
            if (h->isEditing()) h->cancel();
            h->refresh();
            throw;
        }
        if (posted)
            t->WriteTarvexTransLog(jurisdictionText(h, "MNINO"), jurisdictionText(h, "JURISDICTIONCODE"),
                                   jurisdictionText(h, "JURISDICTION"),
                                   QStringLiteral("Update Jurisdiction Record"), kJurisdictionLogTable,
                                   etUpdate);
    } catch (const std::exception &e) {
        setGridReadOnly(true);
        fail(e, "actJurisdictionPostChangesExecute", true);
    }
}

void TfrmChangeJurisdiction::actJurisdictionDeleteExecute() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *h = history();
    db::DataSet *b = booking();
    try {
        // Counted before the deletion, because the answer selects the question asked and whether
        // the booking row is changed as well.
        const bool last = h->recordCount() == 1;
        if (last) {
            if (ui::MessageBox::ask(
                    ui::BoxIcon::Question,
                    QStringLiteral(
                        "You are about to delete the last Jurisdiction record for this \r\nInmate. If "
                        "you continue, the system will automatically clear the \r\nJurisdiction and "
                        "Terminate billing. Do you want to continue?"),
                    {ui::Yes, ui::No}) != ui::Yes)
                return;
        } else if (ui::MessageBox::ask(
                       ui::BoxIcon::Question,
                       QStringLiteral("You are about to delete an existing Jurisdiction Billing "
                                      "record.  \r\nContinue with Delete?"),
                       {ui::Yes, ui::Cancel}) != ui::Yes) {
            return;
        }
        // Read before the row is removed; afterwards the current row would be another one or none,
        // and the log would name the wrong period.
        const QString code = jurisdictionText(h, "JurisdictionCode"),
                      name = jurisdictionText(h, "Jurisdiction");
        try {
            db::inTransaction(*t->dbJAIL, [&] {
                h->remove();
                if (last) {
                    if (!b->isEditing()) b->edit();
                    b->fieldByName(QStringLiteral("JURISDICTION"))->clear();
                    b->post();
                }
                // Part of the transaction, so if the log entry throws, the deleted period comes
                // back.
                t->WriteTarvexTransLog(code, name, QString(), QStringLiteral("Delete Jurisdiction Record"),
                                       kJurisdictionLogTable, etDelete);
            });
        } catch (...) {
            rereadBooking(*b);
            // The rollback restores the row in the database, and the refresh brings it back into
            // the grid.
            h->refresh();
            throw;
        }
        // With no periods left, the upper half starts afresh with no agency chosen and the current
        // date and time.
        if (last) ResetNewJurisdiction();
        UpdateActions();
    } catch (const std::exception &e) {
        fail(e, "actJurisdictionDeleteExecute");
    }
}

void ShowChangeJurisdiction(QWidget *owner) {
    try {
        db::DataSet *b = dtmTarvex->xsJailTableInUse;
        // The dialog edits, posts and cancels this same booking row. Unposted changes would be
        // mixed into a jurisdiction save or lost on Cancel, so they are posted first or the dialog
        // is not opened.
        if (b && b->isEditing()) {
            if (ui::MessageBox::ask(ui::BoxIcon::Question,
                                    QStringLiteral("Entering the Jurisdiction Billing form will Save all "
                                                   "changes.\r\nSave Changes and continue?"),
                                    {ui::Yes, ui::Cancel}) != ui::Yes)
                return;
            b->post();
        }
        // Lives on the stack, so the dialog and its history module are gone when this function
        // returns.
        TfrmChangeJurisdiction w(owner);
        w.exec();
    } catch (const std::exception &e) {
        // Failures while posting the booking or building the dialog are written to the log under
        // the user's name, without a message box.
        LogError(dtmTarvex->xsTvxUserName,
                 QString::fromUtf8(e.what()) +
                     QStringLiteral(" / procedure: TfrmTvxInmRecView.actChangeJurisdictionExecute"));
    }
}
