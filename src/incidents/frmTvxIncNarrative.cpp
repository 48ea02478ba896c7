/*
 * Shows the current row of dtmTvxIncident's qryIncNar in a modal window and lets the officer write
 * it, check its spelling, mark it finished and save it. ViewIncidentNarrative hands over the
 * caller's settings and runs the window; the first showEvent reads them and leaves the page locked
 * unless a new narrative is opened with full access. Edit Narrative goes through CanEditNarrative,
 * which asks the questions, to BeginNarrativeEdit, which unlocks the page. The enabled state of
 * pnlHeader doubles as the "editing has begun" flag, while the row's own editing state decides
 * whether there is anything to save. Saving passes headerValid first, then posts the row and
 * reopens the query.
 */
#include "frmTvxIncNarrative.h"
#include "IncidentRules.h"
#include "booking/dtmTarvex.h"
#include "dtmTvxIncident.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/forms/dtmSpellCheck.h"
#include "foundation/forms/frmAbout.h"
#include "platform/db/Connection.h"
#include "platform/ui/FieldBinders.h"
#include "platform/ui/LookupCombo.h"
#include "platform/ui/MessageBox.h"
#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shown when MayChangeNarrative refuses, both on starting an edit and on taking a Finished mark
// away.
const char *const kOthersNarrativeText =
    "A finished narrative can only be edited by its original author or by a user with supervisor rights.";
const char *const kApprovedEditText =
    "This report is APPROVED, Editing will require Re-approval\nMark this report "
    "Unapproved?";

// Asks the data module anew at each call, so dtmTvxIncident must exist for as long as the window
// does.
db::DataSet *narratives() {
    return dtmTvxIncident->qryIncNar;
}

// An empty style sheet gives the control back its normal look, so passing false also clears the
// red that headerValid sets.
void setEmptyColour(QWidget *w, bool empty) {
    w->setStyleSheet(empty ? QStringLiteral("background-color: yellow;") : QString());
}

} // namespace

// Actions are created before the buttons because each button is wired to an action that must
// already exist. The caller's settings are not yet known here, so whatever depends on them waits
// for showEvent.
TfrmTvxIncNarrative::TfrmTvxIncNarrative(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmTvxIncNarrative"));
    setWindowTitle(QStringLiteral("Incident Narrative"));
    resize(1024, 740);
    TdtmTvxIncident *m = dtmTvxIncident;
    auto *l = new QVBoxLayout(this);
    auto *menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("mnuMain"));
    l->setMenuBar(menu);
    // Takes the member pointer by reference and fills it in. An action given no key, such as Edit
    // Narrative, simply gets no shortcut.
    auto action = [this](QAction *&a, const char *name, const char *caption, const QKeySequence &key = {}) {
        a = new QAction(QLatin1String(caption), this);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) a->setShortcut(key);
        addAction(a);
    };
    action(actClose, "actClose", "&Close", QKeySequence(Qt::ALT | Qt::Key_X));
    action(actUndo, "actUndo", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z));
    action(actSpell, "actSpell", "Spell Check", QKeySequence(Qt::CTRL | Qt::Key_S));
    action(actSaveSoFar, "actSaveSoFar", "Save So Far", QKeySequence(Qt::CTRL | Qt::Key_F));
    action(actSaveDone, "actSaveDone", "Save / Done", QKeySequence(Qt::CTRL | Qt::Key_D));
    action(actEditNarrative, "actEditNarrative", "&Edit Narrative");
    action(actMarkFinished, "actMarkFinished", "Mark Finished/Unfinished", QKeySequence(Qt::ALT | Qt::Key_F));
    action(actHelp, "actHelp", "&Help");
    action(actAbout, "actAbout", "About");
    QMenu *file = menu->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    file->addAction(actClose);
    QMenu *edit = menu->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("mnuEdit"));
    edit->addActions({actUndo, actSpell, actSaveSoFar, actSaveDone, actEditNarrative});
    QMenu *status = menu->addMenu(QStringLiteral("&Narrative Status"));
    status->setObjectName(QStringLiteral("mnuNarrativeStatus"));
    status->addAction(actMarkFinished);
    QMenu *help = menu->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    help->addActions({actHelp, actAbout});

    pnlHeader = new QWidget(this);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    auto *hl = new QGridLayout(pnlHeader);
    lblFinished = new QLabel(QStringLiteral("FINISHED"), pnlHeader);
    lblFinished->setObjectName(QStringLiteral("lblFinished"));
    lblFinished->setStyleSheet(QStringLiteral("color: green; font-weight: bold;"));
    lblUnfinished = new QLabel(QStringLiteral("UNFINISHED"), pnlHeader);
    lblUnfinished->setObjectName(QStringLiteral("lblUnfinished"));
    lblUnfinished->setStyleSheet(QStringLiteral("color: fuchsia; font-weight: bold;"));
    cboType = new QComboBox(pnlHeader);
    cboType->setObjectName(QStringLiteral("cboType"));
    cboType->addItem(QStringLiteral("INITIAL"), QStringLiteral("I"));
    cboType->addItem(QStringLiteral("SUPPLEMENT"), QStringLiteral("S"));
    // Adding the first item to an empty combo box selects it, so without this line a narrative
    // with no type could appear as INITIAL.
    cboType->setCurrentIndex(-1);
    ui::bindCombo(cboType, m->qryIncNar, QStringLiteral("type"));
    cboOfficer = new ui::LookupCombo(pnlHeader);
    cboOfficer->setObjectName(QStringLiteral("cboOfficer"));
    cboOfficer->setMinimumWidth(320);
    cboOfficer->setListSource(m->tblEmpMast, QStringLiteral("NAME"), QStringLiteral("NAME"));
    cboOfficer->setListColumns({{QStringLiteral("NAME"), QStringLiteral("NAME"), 30},
                                {QStringLiteral("CALLNO"), QStringLiteral("CALL NO"), 5},
                                {QStringLiteral("RANK"), QStringLiteral("RANK"), 15},
                                {QStringLiteral("PERNO"), QStringLiteral("PERNO"), 17}});
    ui::bindLookupCombo(cboOfficer, m->qryIncNar, QStringLiteral("officername"));
    hl->addWidget(new QLabel(QStringLiteral("Narrative Type"), pnlHeader), 0, 0);
    hl->addWidget(cboType, 0, 1);
    hl->addWidget(new QLabel(QStringLiteral("Reporting Officer"), pnlHeader), 0, 2);
    hl->addWidget(cboOfficer, 0, 3);
    hl->addWidget(lblFinished, 0, 4);
    hl->addWidget(lblUnfinished, 0, 5);
    hl->setColumnStretch(6, 1);
    // Locked until BeginNarrativeEdit. editingBegun() reads this very state, so enabling the panel
    // for any other reason would also switch on the header checks and the spelling action.
    pnlHeader->setEnabled(false);
    l->addWidget(pnlHeader);

    memNarrative = new QPlainTextEdit(this);
    memNarrative->setObjectName(QStringLiteral("memNarrative"));
    memNarrative->setReadOnly(true);
    memNarrative->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ui::bindMemo(memNarrative, m->qryIncNar, QStringLiteral("narrative"));
    l->addWidget(memNarrative, 1);

    auto *statusBar = new QHBoxLayout;
    auto statusLabel = [this, statusBar](QLabel *&label, const char *name) {
        label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        label->setFrameShape(QFrame::StyledPanel);
        statusBar->addWidget(label);
    };
    statusLabel(lblDateEntered, "lblDateEntered");
    statusLabel(lblTimeEntered, "lblTimeEntered");
    statusLabel(lblUserEntered, "lblUserEntered");
    statusLabel(lblDateEdited, "lblDateEdited");
    statusLabel(lblTimeEdited, "lblTimeEdited");
    l->addLayout(statusBar);

    auto *row = new QHBoxLayout;
    // The button only triggers its action, so menu, shortcut and button all run the same handler.
    auto button = [this, row](QPushButton *&b, const char *name, const char *caption, QAction *a) {
        b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        row->addWidget(b);
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
    };
    button(btnSpell, "btnSpell", "Spell [Ctrl+S]", actSpell);
    button(btnSaveDone, "btnSaveDone", "Save / Done [Ctrl+D]", actSaveDone);
    button(btnSaveSoFar, "btnSaveSoFar", "Save So Far [Ctrl+F]", actSaveSoFar);
    button(btnEditNarrative, "btnEditNarrative", "&Edit Narrative", actEditNarrative);
    button(btnUndo, "btnUndo", "&Undo", actUndo);
    row->addStretch();
    button(btnClose, "btnClose", "&Close", actClose);
    l->addLayout(row);

    connect(actClose, &QAction::triggered, this, &TfrmTvxIncNarrative::actCloseExecute);
    connect(actUndo, &QAction::triggered, this, &TfrmTvxIncNarrative::actUndoExecute);
    connect(actSpell, &QAction::triggered, this, [this] {
        if (memNarrative->isReadOnly()) return;
        try {
            // SaveNarrative skips a row that is not being edited, so the row is put into editing
            // before the checker can change the text.
            if (!narratives()->isEditing()) narratives()->edit();
            SpellCheckMemo(memNarrative, dtmTvxIncident->xsJIUserName);
        } catch (const std::exception &e) {
            ui::MessageBox::error(messageOf(e));
        }
    });
    connect(actSaveSoFar, &QAction::triggered, this, &TfrmTvxIncNarrative::actSaveSoFarExecute);
    connect(actSaveDone, &QAction::triggered, this, &TfrmTvxIncNarrative::actSaveDoneExecute);
    connect(actEditNarrative, &QAction::triggered, this, &TfrmTvxIncNarrative::actEditNarrativeExecute);
    connect(actMarkFinished, &QAction::triggered, this, &TfrmTvxIncNarrative::actMarkFinishedExecute);
    connect(actHelp, &QAction::triggered, this, [] {
        ShowHelpContents(dtmJAILCFG ? dtmJAILCFG->ConfigFolder() : QString(), QStringLiteral("INCIDENT.HLP"));
    });
    connect(actAbout, &QAction::triggered, this, [] { ShowAboutBox(); });
    connect(cboOfficer, &ui::LookupCombo::choiceMade, this, [this] {
        db::DataSet *n = narratives();
        db::DataSet *e = dtmTvxIncident->tblEmpMast;
        // The employee chosen, not whichever row the list last stood on.
        const QVariant name = cboOfficer->keyValue();
        // The tests run from left to right and locate comes last, so the employee list is not
        // moved when the row cannot take the choice. Once locate succeeds, the list stands on the
        // chosen employee and the two lines below read from that row.
        if (!n->isEditing() || !name.isValid() || !e->locate(QStringLiteral("NAME"), name)) return;
        // Name and personnel number are copied into the narrative together so that they describe
        // the same employee. Longer texts are cut: a name of 43 characters loses its last three.
        n->fieldByName(QStringLiteral("officername"))->setValue(CurrentRowText(e, "NAME").left(40));
        n->fieldByName(QStringLiteral("officerperno"))->setValue(CurrentRowText(e, "PERNO").left(15));
    });
    // The query outlives this window. Qt drops the connection when the window is destroyed, so
    // later state changes do not reach a dead object.
    connect(m->qryIncNar, &db::DataSet::stateChanged, this, &TfrmTvxIncNarrative::UpdateActions);
    for (QWidget *w : {static_cast<QWidget *>(cboType), static_cast<QWidget *>(cboOfficer)})
        w->installEventFilter(this);
    // Brings the officer list up to date for this window. A failure is logged without a message
    // and the window still opens, since an existing narrative can be read without the list.
    try {
        if (m->tblEmpMast->isActive())
            m->tblEmpMast->refresh();
        else
            m->tblEmpMast->open();
    } catch (const std::exception &e) {
        LogError(QString(), messageOf(e));
    }
}

// Only watches: the event is passed on to the base class, so the controls still handle their own
// loss of focus. Text made of blanks counts as missing. Both watched controls are cast to
// QComboBox, so a control added here must be one too.
bool TfrmTvxIncNarrative::eventFilter(QObject *watched, QEvent *event) {
    // Leaving the type or the officer shows whether it is still missing.
    if (event->type() == QEvent::FocusOut && (watched == cboType || watched == cboOfficer))
        setEmptyColour(static_cast<QWidget *>(watched),
                       static_cast<QComboBox *>(watched)->currentText().trimmed().isEmpty());
    return TVtxThemeForm::eventFilter(watched, event);
}

// Stays true once BeginNarrativeEdit has run, even after a save or an undo has taken the row out
// of editing. It therefore says that the page is unlocked, not that changes are pending.
bool TfrmTvxIncNarrative::editingBegun() const {
    return pnlHeader->isEnabled();
}

// The set-up runs at the first showing, not in the constructor, because xbNewNar and
// xsApproveReport are filled in between the two. m_shown keeps a later show from locking the page
// again in the middle of writing.
void TfrmTvxIncNarrative::showEvent(QShowEvent *e) {
    TVtxThemeForm::showEvent(e);
    if (m_shown) return;
    m_shown = true;
    // Takes over the owner's maximized state and nothing else. WindowNoState is zero and adds
    // nothing to the mask, so an owner that is both minimized and maximized yields just maximized.
    if (parentWidget())
        setWindowState(parentWidget()->windowState() & (Qt::WindowMaximized | Qt::WindowNoState));
    memNarrative->setReadOnly(true);
    // Any access level other than exactly "FA" leaves both actions off, and the page then stays
    // read-only.
    const bool full = dtmTvxIncident->xsJIAccessLevel == QLatin1String("FA");
    actEditNarrative->setEnabled(full);
    // Marking needs no editing first: the mark is stored on its own.
    actMarkFinished->setEnabled(full);
    // A new narrative skips CanEditNarrative and its questions. This unlocks the controls but does
    // not itself put the row into insert or edit.
    if (full && xbNewNar) BeginNarrativeEdit();
    setFinishedLabels();
    try {
        // Fetches the stored row again only when nothing is pending; a row being inserted or
        // edited is left alone.
        if (narratives()->state() != db::DataSetState::Insert && !narratives()->isEditing())
            narratives()->refresh();
    } catch (const std::exception &ex) {
        LogError(QString(), messageOf(ex));
    }
    showStatus();
    UpdateActions();
}

// Exactly one of the two labels is visible at a time. It must be called again after the mark
// changes, as nothing ties the labels to the field.
void TfrmTvxIncNarrative::setFinishedLabels() {
    const bool finished = CurrentRowFlag(narratives(), "finished");
    lblFinished->setVisible(finished);
    lblUnfinished->setVisible(!finished);
}

void TfrmTvxIncNarrative::showStatus() {
    db::DataSet *n = narratives();
    // With the query closed or empty, or the column absent, the caption stands with nothing after
    // it.
    auto shown = [n](const char *field) {
        const db::Field *f = n->isActive() && !n->isEmpty() ? n->findField(QLatin1String(field)) : nullptr;
        return f ? f->displayText() : QString();
    };
    lblDateEntered->setText(QStringLiteral("Date Entered: ") + shown("adddate"));
    lblTimeEntered->setText(QStringLiteral("Time Entered: ") + shown("addtime"));
    lblUserEntered->setText(QStringLiteral("User Entered: ") + shown("reptaker"));
    lblDateEdited->setText(QStringLiteral("Date Last Edited: ") + shown("editdate"));
    lblTimeEdited->setText(QStringLiteral("Time Last Edited: ") + shown("edittime"));
}

// Saving follows the row's state, spelling follows the unlocked page. Undo needs the Edit state,
// so a row still being inserted cannot be undone. Runs on each state change of the query, and is
// also called directly where the page is unlocked without one.
void TfrmTvxIncNarrative::UpdateActions() {
    db::DataSet *n = narratives();
    const bool editing = n->isEditing();
    actSaveSoFar->setEnabled(editing);
    actSaveDone->setEnabled(editing);
    actUndo->setEnabled(n->state() == db::DataSetState::Edit);
    actSpell->setEnabled(editingBegun());
    // The buttons do not follow their actions by themselves, so the state is copied over here.
    // Whoever enables or disables one of these actions elsewhere must call UpdateActions
    // afterwards, as showEvent does for Edit Narrative.
    for (auto [b, a] : {std::pair{btnSaveSoFar, actSaveSoFar}, std::pair{btnSaveDone, actSaveDone},
                        std::pair{btnUndo, actUndo}, std::pair{btnSpell, actSpell},
                        std::pair{btnEditNarrative, actEditNarrative}})
        b->setEnabled(a->isEnabled());
}

// Answers whether editing may start, and makes the changes that editing requires. The right to
// edit is tested before any question is asked, and both questions are settled before anything is
// altered: on an approved, finished report, Yes to the first and No to the second leaves it
// approved and finished.
bool TfrmTvxIncNarrative::CanEditNarrative() {
    TdtmTvxIncident *m = dtmTvxIncident;
    db::DataSet *n = narratives();
    if (!MayChangeNarrative(CurrentRowText(n, "reptaker"), m->xsJIUserName, xsApproveReport)) {
        ui::MessageBox::information(QLatin1String(kOthersNarrativeText));
        return false;
    }
    if (m->IncidentApproved() && !ui::MessageBox::confirm(QLatin1String(kApprovedEditText))) return false;
    if (CurrentRowFlag(n, "finished")) {
        if (!ui::MessageBox::confirm(QStringLiteral("This narrative is marked Finished.\nMark Unfinished?")))
            return false;
        // SaveNarrative does nothing unless the row is editing, so edit() has to come first. The
        // mark is stored at once, which also renews the edit date and time even if no text is
        // changed afterwards.
        if (!n->isEditing()) n->edit();
        n->fieldByName(QStringLiteral("finished"))->setValue(false);
        SaveNarrative();
    }
    // Approval is withdrawn last: if storing the Unfinished mark throws, the report keeps its
    // approval. The callback is optional and is tested before use.
    if (m->IncidentApproved() && MarkIncidentApproved) MarkIncidentApproved(false);
    return true;
}

void TfrmTvxIncNarrative::BeginNarrativeEdit() {
    setFinishedLabels();
    // Must precede setFocus, since a disabled control cannot take the focus, and UpdateActions,
    // which takes the spelling action's state from this panel.
    pnlHeader->setEnabled(true);
    memNarrative->setReadOnly(false);
    actSpell->setEnabled(true);
    actMarkFinished->setEnabled(true);
    cboType->setFocus();
    UpdateActions();
}

// Stamps, posts and reloads the row, or does nothing when it is not editing, so callers need not
// test first. Errors are not caught here; callers show them and, where a transaction is open, they
// must pass through it.
void TfrmTvxIncNarrative::SaveNarrative() {
    db::DataSet *n = narratives();
    if (!n->isEditing()) return;
    // Read once for both columns, so a save around midnight cannot pair one day's date with the
    // other day's time.
    const QDateTime now = TdtmTarvex::Now();
    // Date and time are kept in separate columns. For a save at 14:35, editdate gets that day at
    // 00:00 and edittime gets 14:35 on 30 December 1899, the zero day of Delphi and OLE date
    // values.
    n->fieldByName(QStringLiteral("editdate"))->setValue(QDateTime(now.date(), QTime(0, 0)));
    n->fieldByName(QStringLiteral("edittime"))->setValue(QDateTime(QDate(1899, 12, 30), now.time()));
    n->post();
    ReopenKeepPosition(n);
    showStatus();
}

void TfrmTvxIncNarrative::actEditNarrativeExecute() {
    try {
        if (CanEditNarrative()) BeginNarrativeEdit();
    } catch (const std::exception &e) {
        ui::MessageBox::error(messageOf(e));
    }
}

// Flips the mark and works whether or not the page is unlocked. The old value is read once at the
// start and then decides the question, the new value and the log entry alike.
void TfrmTvxIncNarrative::actMarkFinishedExecute() {
    TdtmTvxIncident *m = dtmTvxIncident;
    db::DataSet *n = narratives();
    try {
        const bool finished = CurrentRowFlag(n, "finished");
        // The author or supervisor rule applies only to taking the mark away; marking a narrative
        // finished needs no more than the action being enabled.
        if (finished &&
            !MayChangeNarrative(CurrentRowText(n, "reptaker"), m->xsJIUserName, xsApproveReport)) {
            ui::MessageBox::information(QLatin1String(kOthersNarrativeText));
            return;
        }
        if (!ui::MessageBox::confirm(
                finished ? QStringLiteral("This narrative is marked Finished.\nMark this narrative "
                                          "Unfinished?")
                         : QStringLiteral("This narrative is marked Unfinished.\nMark this "
                                          "narrative Finished?")))
            return;
        // The mark is stored with the narrative only once its type and officer are given.
        if (editingBegun() && !headerValid()) return;
        if (!n->isEditing()) n->edit();
        n->fieldByName(QStringLiteral("finished"))->setValue(!finished);
        // The key is taken before SaveNarrative reopens the query, so the log entry names the row
        // that was changed.
        const QString key = CurrentRowText(n, "uniquekey");
        db::inTransaction(*m->dbJail, [&] {
            SaveNarrative();
            m->WriteJailIncidentTransLog(m->xsJINO, key, QString(),
                                         finished ? QStringLiteral("Mark Narrative Unfinished")
                                                  : QStringLiteral("Mark Narrative Finished"),
                                         QStringLiteral("TVXINC_NAR"), finished ? etUnfinish : etFinish);
        });
        setFinishedLabels();
    } catch (const std::exception &e) {
        ui::MessageBox::error(messageOf(e));
    }
    // Runs after a failure too, because the row may have been left in editing.
    UpdateActions();
}

// Tests the values held by the row, not the text in the controls. It stops at the first gap: with
// both missing, the first attempt reports the type and the officer comes up only at the next. The
// red is replaced when the control loses the focus, by yellow if it is still empty.
bool TfrmTvxIncNarrative::headerValid() {
    db::DataSet *n = narratives();
    setEmptyColour(cboType, false);
    setEmptyColour(cboOfficer, false);
    if (CurrentRowText(n, "type").isEmpty()) {
        cboType->setStyleSheet(QStringLiteral("background-color: red;"));
        ui::MessageBox::error(QStringLiteral("Narrative type cannot be blank."));
        cboType->setFocus();
        return false;
    }
    if (CurrentRowText(n, "officername").isEmpty()) {
        cboOfficer->setStyleSheet(QStringLiteral("background-color: red;"));
        ui::MessageBox::error(QStringLiteral("Officer Name cannot be blank."));
        cboOfficer->setFocus();
        return false;
    }
    return true;
}

void TfrmTvxIncNarrative::actSaveSoFarExecute() {
    TdtmTvxIncident *m = dtmTvxIncident;
    db::DataSet *n = narratives();
    if (!n->isEditing() || !headerValid()) return;
    // Saving reopens the query and so reloads the memo, which would lose the writer's place.
    const int caret = memNarrative->textCursor().position();
    try {
        const QString key = CurrentRowText(n, "uniquekey");
        db::inTransaction(*m->dbJail, [&] {
            SaveNarrative();
            m->WriteJailIncidentTransLog(m->xsJINO, key, QString(), QStringLiteral("Save So Far Narrative"),
                                         QStringLiteral("TVXINC_NAR"), etUpdate);
        });
        // Posting ended the editing; without this the save actions would switch off while the
        // officer is still writing.
        if (!n->isEditing()) n->edit(); // writing goes on
    } catch (const std::exception &e) {
        ui::MessageBox::error(messageOf(e));
    }
    memNarrative->setFocus();
    QTextCursor c = memNarrative->textCursor();
    // characterCount includes the closing paragraph mark, so the last valid position is one less.
    // If the reloaded text is "abc", the count is 4 and a caret remembered at 10 is put at 3.
    c.setPosition(std::min(caret, memNarrative->document()->characterCount() - 1));
    memNarrative->setTextCursor(c);
    UpdateActions();
}

// Stores the row with its log entry in one transaction and closes the window. It posts directly
// instead of calling SaveNarrative, which would set a new edit date and time.
void TfrmTvxIncNarrative::actSaveDoneExecute() {
    TdtmTvxIncident *m = dtmTvxIncident;
    db::DataSet *n = narratives();
    if (!n->isEditing() || !headerValid()) return;
    try {
        const QString key = CurrentRowText(n, "uniquekey");
        db::inTransaction(*m->dbJail, [&] {
            n->post(); // as it stands: the edit moment is not renewed
            m->WriteJailIncidentTransLog(m->xsJINO, key, QString(), QStringLiteral("Save/Done Narrative"),
                                         QStringLiteral("TVXINC_NAR"), etUpdate);
        });
        // Reloaded after the transaction, so the caller's list shows the stored row. An error here
        // or above keeps the window open.
        ReopenKeepPosition(n);
    } catch (const std::exception &e) {
        ui::MessageBox::error(messageOf(e));
        return;
    }
    accept();
}

// Drops everything since the last post, so after Save So Far only the later changes go. The page
// stays unlocked.
void TfrmTvxIncNarrative::actUndoExecute() {
    db::DataSet *n = narratives();
    if (n->state() != db::DataSetState::Edit) return;
    n->cancel();
    UpdateActions();
}

// Closing keeps pending changes without asking, under a new edit date and time. When the page was
// never unlocked the header is not checked, and a row that is not editing is left as it is.
void TfrmTvxIncNarrative::actCloseExecute() {
    // Nothing is stored before the type and officer are given.
    if (editingBegun() && !headerValid()) return;
    try {
        SaveNarrative();
    } catch (const std::exception &e) {
        ui::MessageBox::error(messageOf(e));
        return;
    }
    accept();
}

// The settings must be in place before exec, because showing the window reads them. Returns the
// dialog's result, which is Accepted after Close or Save / Done. markApproved may be empty and is
// called with false when editing withdraws the approval.
int ViewIncidentNarrative(QWidget *owner, bool newNarrative, const QString &approveLevel,
                          std::function<void(bool)> markApproved) {
    TfrmTvxIncNarrative dlg(owner);
    dlg.xbNewNar = newNarrative;
    dlg.xsApproveReport = approveLevel;
    dlg.MarkIncidentApproved = std::move(markApproved);
    return dlg.exec();
}
