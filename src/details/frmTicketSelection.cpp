/*
 * Two modal dialogs for the minor infraction warnings of a booking's event: a list to add, open
 * and delete them, and a form for a single one. Both work on the shared query
 * dtmTarvex->qryTvxTickets, so its current row and edit state are what passes between them: the
 * list puts the query on a row, ViewTickets opens the form on it, and the form posts or cancels.
 * Which buttons are on follows from that state, the user's access levels and the release and view
 * flags of dtmTarvex. Actions are written to the transaction log, and the button handlers turn a
 * std::exception into a logged message.
 */
#include "frmTicketSelection.h"
#include "booking/dtmTarvex.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/forms/dtmSpellCheck.h"
#include "fraEvents.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/FieldBinders.h"
#include "platform/ui/FocusedTyping.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UpperCaseValidator.h"
#include "platform/ui/RefusedKeys.h"
#include "recordview/RecordViewRights.h"
#include "recordview/fraTvxGenericGrid.h"
#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Either flag alone is enough to block changes, in the list as well as in the form.
bool ticketBookingOpen() {
    return !dtmTarvex->xbIsRelease && !dtmTarvex->xbViewMode;
}

// The keys of a warning's audit rows: the booking, the warning, the event.
void ticketLog(const char *action, int event) {
    TdtmTarvex *t = dtmTarvex;
    // The warning's number is taken from the current row, so a caller must log while the query
    // still stands on the warning concerned.
    t->WriteTarvexTransLog(t->xsTvxNO, CurrentRowText(t->qryTvxTickets, "TICKETNO"), t->xsTvxEVNNO,
                           QLatin1String(action), QStringLiteral("TVXTICKET"), TkvxTransEventType(event));
}

QPushButton *ticketButton(QWidget *owner, QBoxLayout *row, const char *name, const char *caption) {
    auto *b = new QPushButton(QLatin1String(caption), owner);
    b->setObjectName(QLatin1String(name));
    row->addWidget(b);
    return b;
}

} // namespace

// --- the list ---------------------------------------------------------------------------------

TfrmTicketSelection::TfrmTicketSelection(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmTicketSelection"));
    setWindowTitle(QStringLiteral("Minor Infraction Warning Selection"));
    TdtmTarvex *t = dtmTarvex;
    TKvxMSQuery *q = t->qryTvxTickets;
    // Only a closed query is given the booking and the event, matched to the two names by
    // position; an open one is just refreshed.
    if (q->isActive())
        q->refresh();
    else
        ReopenWithParam(q, QStringLiteral("BookNo;EventNo"), QVariantList{t->xsTvxNO, t->xsTvxEVNNO});
    auto *l = new QVBoxLayout(this);
    // Column widths follow the font: at an average of 7 pixels a character, the location column
    // gets 26 * 7 = 182 pixels, one character more than the 25 the form accepts.
    const int ch = fontMetrics().averageCharWidth();
    grdTickets = new TfraTvxGenericGrid(this, "grdTickets", q,
                                        {{QStringLiteral("DATE"), QStringLiteral("Date"), 12 * ch},
                                         {QStringLiteral("TIME"), QStringLiteral("Time"), 10 * ch},
                                         {QStringLiteral("LOCATION"), QStringLiteral("Location"), 26 * ch}});
    l->addWidget(grdTickets, 1);
    auto *row = new QHBoxLayout;
    btnAdd = ticketButton(this, row, "btnAdd", "&Add A New Record");
    btnView = ticketButton(this, row, "btnView", "&View/Edit Selected Record");
    btnDelete = ticketButton(this, row, "btnDelete", "&Delete Selected Record");
    btnClose = ticketButton(this, row, "btnClose", "&Close");
    l->addLayout(row);
    resize(640, 420);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmTicketSelection::btnAddClick);
    connect(btnView, &QPushButton::clicked, this, &TfrmTicketSelection::btnViewClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmTicketSelection::btnDeleteClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    // A double click takes the same way as the View button, including its check for an empty list
    // and its log entry.
    grdTickets->OnDblClick = [this] { btnViewClick(); };
}

void TfrmTicketSelection::showEvent(QShowEvent *e) {
    TVtxThemeForm::showEvent(e);
    TdtmTarvex *t = dtmTarvex;
    // Adding and deleting need both access levels and an open booking. The View button is left
    // alone, so the warnings can still be read without them; the form makes its own check before
    // editing.
    const bool changes = IsFull(t->xsTvxINSIDAccessLevel) && IsFull(t->xsTvxAccessLevel) && ticketBookingOpen();
    btnAdd->setEnabled(changes);
    btnDelete->setEnabled(changes);
}

// Common end of the list's handlers: the cursor is set back before the box opens, and the error is
// logged before the user has to answer it.
void TfrmTicketSelection::fail(const std::exception &e, const char *procedure) {
    ui::setScreenCursor(Qt::ArrowCursor);
    LogError(QString(), messageOf(e));
    ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / procedure: TfrmTicketSelection.") +
                            QLatin1String(procedure));
}

void TfrmTicketSelection::btnAddClick() {
    TdtmTarvex *t = dtmTarvex;
    try {
        {
            // The inner block ends the wait cursor before the form opens; otherwise it would last
            // as long as the user works there.
            ui::WaitCursor wait;
            // False ends the action quietly: no form is opened and no log entry written.
            if (!t->AddTicketRec()) return;
        }
        ViewTickets();
        ticketLog("Add Ticket Record", etAdd);
    } catch (const std::exception &e) {
        // Drops an edit that a failure left pending; the query is shared and would otherwise stay
        // in edit state behind the list.
        if (t->qryTvxTickets->isEditing()) t->qryTvxTickets->cancel();
        fail(e, "btnAddClick");
    }
}

void TfrmTicketSelection::btnViewClick() {
    TKvxMSQuery *q = dtmTarvex->qryTvxTickets;
    try {
        // Activity is tested first, so isEmpty is asked of an open query only.
        if (!q->isActive() || q->isEmpty()) {
            ui::MessageBox::information(QStringLiteral("There are no records available to view."));
            return;
        }
        ViewTickets();
        ticketLog("View/Edit Ticket Record", etView);
    } catch (const std::exception &e) {
        fail(e, "btnViewClick");
    }
}

void TfrmTicketSelection::btnDeleteClick() {
    TKvxMSQuery *q = dtmTarvex->qryTvxTickets;
    try {
        if (!q->isActive() || q->isEmpty()) {
            ui::MessageBox::information(QStringLiteral("There are no records available to view."));
            return;
        }
        // Logged before the removal because ticketLog reads TICKETNO from the current row, which
        // is gone afterwards. If logging throws, the warning is not removed.
        ticketLog("Delete Ticket Record", etDelete);
        q->remove();
    } catch (const std::exception &e) {
        fail(e, "btnDeleteClick");
    }
}

// Runs the list and returns its dialog code. 3 reports a failure and cannot be confused with
// QDialog's own 0 for rejected and 1 for accepted. The dialog is built inside the try because its
// constructor already opens the query.
int ViewTicketSelection() {
    try {
        TfrmTicketSelection dlg;
        return dlg.exec();
    } catch (const std::exception &e) {
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / procedure: TfrmTicketSelection.ViewTicketSelection"));
        return 3;
    }
}

// --- one warning --------------------------------------------------------------------------------

TfrmMinorWarning::TfrmMinorWarning(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmMinorWarning"));
    TKvxMSQuery *q = dtmTarvex->qryTvxTickets;
    auto *l = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    btnPrint = new QPushButton(QStringLiteral("&Print"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    auto *menu = new QMenu(btnPrint);
    menu->setObjectName(QStringLiteral("mnuPrint"));
    miReport = menu->addAction(QStringLiteral("Report"));
    miReport->setObjectName(QStringLiteral("miReport"));
    miBlankForm = menu->addAction(QStringLiteral("Blank Form"));
    miBlankForm->setObjectName(QStringLiteral("miBlankForm"));
    btnPrint->setMenu(menu);
    bar->addWidget(btnPrint);
    bar->addStretch();
    l->addLayout(bar);
    pnlWarning = new QWidget(this);
    pnlWarning->setObjectName(QStringLiteral("pnlWarning"));
    auto *form = new QFormLayout(pnlWarning);
    // Makes a line edit bound to one field of the query. The read-only ones show values of the row
    // that the user may see but not type over.
    auto edit = [this, q](const char *name, const char *field, bool readOnly) {
        auto *e = new QLineEdit(pnlWarning);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(readOnly);
        ui::bindLineEdit(e, q, QLatin1String(field));
        return e;
    };
    edtTicketNo = edit("edtTicketNo", "TICKETNO", true);
    dtpDate = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::Date, pnlWarning);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    ui::bindDateTime(dtpDate, q, QStringLiteral("DATE"));
    dtpTime = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::Time, pnlWarning);
    dtpTime->setObjectName(QStringLiteral("dtpTime"));
    ui::bindDateTime(dtpTime, q, QStringLiteral("TIME"));
    edtLocation = edit("edtLocation", "LOCATION", false);
    ui::setMaxLength(edtLocation, 25);
    edtLocation->setValidator(new ui::UpperCaseValidator(edtLocation));
    memRemarks = new QPlainTextEdit(pnlWarning);
    memRemarks->setObjectName(QStringLiteral("memRemarks"));
    ui::bindMemo(memRemarks, q, QStringLiteral("COMMENTS"));
    edtFacility = edit("edtFacility", "FACILITY", true);
    edtLName = edit("edtLName", "LNAME", true);
    edtFName = edit("edtFName", "FNAME", true);
    edtMName = edit("edtMName", "MNAME", true);
    edtCellNo = edit("edtCellNo", "CELLNO", true);
    form->addRow(QStringLiteral("Violation Number:"), edtTicketNo);
    form->addRow(QStringLiteral("Date:"), dtpDate);
    form->addRow(QStringLiteral("Time:"), dtpTime);
    form->addRow(QStringLiteral("Location of Violation:"), edtLocation);
    form->addRow(QStringLiteral("Remarks:"), memRemarks);
    form->addRow(QStringLiteral("Institution"), edtFacility);
    form->addRow(QStringLiteral("Last Name"), edtLName);
    form->addRow(QStringLiteral("First Name"), edtFName);
    form->addRow(QStringLiteral("Middle Name"), edtMName);
    form->addRow(QStringLiteral("Housing Assignment"), edtCellNo);
    // Disabling the panel locks all inputs on it at once. It is opened by showEvent for a new
    // warning or by actEditExecute for a stored one.
    pnlWarning->setEnabled(false);
    l->addWidget(pnlWarning, 1);
    auto *row = new QHBoxLayout;
    row->addStretch();
    btnEdit = ticketButton(this, row, "btnEdit", "&Edit");
    btnSaveSoFar = ticketButton(this, row, "btnSaveSoFar", "&Save So Far");
    btnSaveAndExit = ticketButton(this, row, "btnSaveAndExit", "Save And E&xit");
    btnSpellCheck = ticketButton(this, row, "btnSpellCheck", "Spell Chec&k");
    btnClose = ticketButton(this, row, "btnClose", "&Close");
    l->addLayout(row);
    resize(640, 560);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmMinorWarning::actEditExecute);
    connect(btnSaveSoFar, &QPushButton::clicked, this, &TfrmMinorWarning::actSaveSoFarExecute);
    connect(btnSaveAndExit, &QPushButton::clicked, this, &TfrmMinorWarning::actSaveAndExitExecute);
    connect(btnClose, &QPushButton::clicked, this, &TfrmMinorWarning::actCloseExecute);
    connect(btnSpellCheck, &QPushButton::clicked, this, [this] {
        try {
            SpellCheckMemo(memRemarks, dtmTarvex->xsTvxUserName);
        } catch (const std::exception &e) {
            fail(e, "actSpellCheckExecute");
        }
    });
    connect(miReport, &QAction::triggered, this, &TfrmMinorWarning::PrintReport);
    connect(miBlankForm, &QAction::triggered, this, [this] {
        try {
            // The printout is a hook that may be unset, hence the test. True asks for the blank
            // form; PrintReport passes false for the report.
            if (EventPrintouts().MinorWarning) EventPrintouts().MinorWarning(true);
        } catch (const std::exception &e) {
            fail(e, "miBlankFormClick");
        }
    });
    // Posting, cancelling or starting an edit refreshes the buttons through these signals,
    // wherever it was triggered. The query outlives the form; Qt drops the connections when the
    // form is destroyed.
    connect(q, &db::DataSet::rowChanged, this, &TfrmMinorWarning::UpdateActions);
    connect(q, &db::DataSet::stateChanged, this, &TfrmMinorWarning::UpdateActions);
}

void TfrmMinorWarning::showEvent(QShowEvent *e) {
    TVtxThemeForm::showEvent(e);
    TdtmTarvex *t = dtmTarvex;
    setWindowTitle(QStringLiteral("Minor Infraction Warning For Inmate: [") + t->xsInmateFullName +
                   QStringLiteral("] Book No # [") + t->xsTvxNO + QStringLiteral(" ]"));
    // A new warning is filled in at once; a stored one is opened by "&Edit".
    if (t->qryTvxTickets->state() == db::DataSetState::Insert) pnlWarning->setEnabled(true);
    // The query may have reached its present state before the form connected to it, so no signal
    // can be relied on for the first display.
    UpdateActions();
}

// Looks at a different access level from the list's add and delete, so a user may hold one right
// without the other. A level made only of blanks is trimmed to an empty text first.
bool TfrmMinorWarning::mayOpenForEdit() const {
    return IsFull(dtmTarvex->xsTvxCLASSIAccessLevel.trimmed()) && ticketBookingOpen();
}

void TfrmMinorWarning::fail(const std::exception &e, const char *procedure) {
    ui::setScreenCursor(Qt::ArrowCursor);
    LogError(QString(), messageOf(e));
    ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / procedure: TfrmMinorWarning.") +
                            QLatin1String(procedure));
}

void TfrmMinorWarning::writeLog(const char *action, int event) {
    ticketLog(action, event);
}

// Works out every button from the present state rather than from what was clicked. A stored
// warning with the right to edit shows Edit on, both saves off and "Close"; once the query is
// editing, Edit goes off, the saves come on while the booking is open, and the last button reads
// "Cancel".
void TfrmMinorWarning::UpdateActions() {
    const bool editing = dtmTarvex->qryTvxTickets->isEditing();
    btnEdit->setEnabled(mayOpenForEdit() && !editing);
    btnSaveSoFar->setEnabled(editing && ticketBookingOpen());
    btnSaveAndExit->setEnabled(editing && ticketBookingOpen());
    btnSpellCheck->setEnabled(editing);
    btnPrint->setEnabled(bool(EventPrintouts().MinorWarning));
    const QString caption = editing ? QStringLiteral("&Cancel") : QStringLiteral("&Close");
    if (btnClose->text() != caption) btnClose->setText(caption);
}

// Unlocks the inputs but does not itself put the query into edit state, so the save buttons stay
// off until the query reports an edit. The right is tested again here instead of relying on the
// button being disabled.
void TfrmMinorWarning::actEditExecute() {
    try {
        if (!mayOpenForEdit()) return;
        pnlWarning->setEnabled(true);
        dtpDate->setFocus();
        writeLog("Edit (Minor Infraction Warning)", etUpdate);
    } catch (const std::exception &e) {
        fail(e, "actEditExecute");
    }
    UpdateActions();
}

// Posts without closing or locking the panel, so typing can go on. With no edit pending it neither
// logs nor posts.
void TfrmMinorWarning::actSaveSoFarExecute() {
    TKvxMSQuery *q = dtmTarvex->qryTvxTickets;
    try {
        if (q->isEditing()) {
            writeLog("Save So Far (Minor Infraction Warning)", etUpdate);
            q->post();
        }
    } catch (const std::exception &e) {
        fail(e, "actSaveSoFarExecute");
    }
    // Also runs after a failed post, so the buttons show whether the changes are still pending.
    UpdateActions();
}

void TfrmMinorWarning::actSaveAndExitExecute() {
    TKvxMSQuery *q = dtmTarvex->qryTvxTickets;
    try {
        writeLog("Save and Exit (Minor Infraction Warning)", etUpdate);
        if (q->isEditing()) q->post();
        // Reached only when the post went through; a failure jumps to the handler and the window
        // stays open with the flag unset. Once set, it makes actCloseExecute return without asking
        // about changes again.
        m_closing = true;
        accept();
    } catch (const std::exception &e) {
        fail(e, "actSaveAndExitExecute");
    }
}

// Serves the last button both as "Close" and as "Cancel". With an edit pending, yes posts it and
// no cancels it, so neither answer leaves the shared query editing behind a closed form.
void TfrmMinorWarning::actCloseExecute() {
    if (m_closing) return;
    // What is being typed counts among the changes asked about, or keeps the window.
    if (!ui::takeFocusedTyping(this)) return;
    TKvxMSQuery *q = dtmTarvex->qryTvxTickets;
    try {
        if (q->isEditing()) {
            if (ui::MessageBox::confirm(QStringLiteral("Their are unsaved changes on this Infraction. Do you want to "
                                                       "\r\nsave them now?"))) {
                writeLog("Close/Save changes (Minor Infraction Warning)", etUpdate);
                q->post();
            } else {
                writeLog("Cancel (Minor Infraction Warning)", etCancel);
                q->cancel();
            }
        }
    } catch (const std::exception &e) {
        fail(e, "actCloseExecute");
        if (q->isEditing()) return; // the changes are still there: the window stays
    }
    // Also reached after an error if no edit is pending any more, since nothing is then left to
    // lose.
    m_closing = true;
    // Names the base class, so no override of reject in this class is run. The form ends this way
    // whether the changes were saved or dropped.
    TVtxThemeForm::reject();
}

// Offers to save first because pending changes do not appear on the report. Answering no still
// prints and keeps the edit pending; a failed post skips the printing.
void TfrmMinorWarning::PrintReport() {
    TKvxMSQuery *q = dtmTarvex->qryTvxTickets;
    try {
        if (q->isEditing() &&
            ui::MessageBox::confirm(QStringLiteral("Changes have been made.  You must save changes or they will "
                                                   "\r\nnot appear on the printed report.  Save changes now?"),
                                    ui::Yes, ui::BoxIcon::Warning)) {
            writeLog("Save So Far (Minor Infraction Warning)", etUpdate);
            q->post();
        }
        if (EventPrintouts().MinorWarning) EventPrintouts().MinorWarning(false);
    } catch (const std::exception &e) {
        fail(e, "miReportClick");
    }
    UpdateActions();
}

// Runs the form on the query's current row and returns its dialog code, or 3 on failure as in
// ViewTicketSelection. A std::exception is reported here and does not reach the list's handlers.
int ViewTickets() {
    try {
        TfrmMinorWarning dlg;
        return dlg.exec();
    } catch (const std::exception &e) {
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / procedure: TfrmMinorWarning.ViewTickets"));
        return 3;
    }
}
