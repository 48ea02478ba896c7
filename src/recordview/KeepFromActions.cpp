// The Classification tab's keep-from list: view, add from the name index, delete with a reason
// (both sides in one transaction), the deleted list's view and the "Keep From" box's rule.
#include "RecordViewRights.h"
#include "booking/KeepFromList.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/BookingIniProvider.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/StringDateHelpers.h"
#include "foundation/signin/JuvenilePersons.h"
#include "fraTvxGenericGrid.h"
#include "fraTvxInmRecView.h"
#include "frmKPFROM.h"
#include "frmTvxInmRecView.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

const char *const kKeepFromTableName = "TVXKPFROM";

bool keepFromRows(db::DataSet *d) {
    return d->isActive() && !d->isEmpty();
}

// Adds the handler's name to the message and throws it on as a db::Error. As it does not return,
// the lines after a handler's catch block, such as UpdateActions, are not reached on failure.
[[noreturn]] void raiseKeepFrom(const std::exception &e, const char *handler) {
    throw db::Error(QString::fromUtf8(e.what()) + QStringLiteral(" / procedure: TfrmTvxInmRecView.") +
                    QLatin1String(handler));
}

// key3 names the other side of the pair: the KPF_BOOKNO of the row when one was added, an empty
// string when the attempt came to nothing.
void logKeepFrom(db::DataSet *booking, const QString &note, TkvxTransEventType event, const QString &key3) {
    dtmTarvex->WriteTarvexTransLog(CurrentRowText(booking, "BOOKNO"), CurrentRowText(booking, "KORVID"), key3,
                                   note, QLatin1String(kKeepFromTableName), event);
}

// Audits the view and opens the details of the list's current row, then reads the list again.
void viewKeepFromRow(db::DataSet *booking, db::DataSet *list, bool viewOnly, bool deleted) {
    // A row without a BOOKNO is treated like an empty list: the user gets the message, and neither
    // a log entry nor the details window follows.
    if (!keepFromRows(list) || list->fieldByName(QStringLiteral("BOOKNO"))->isNull()) {
        ui::MessageBox::information(QStringLiteral("There are no records available to view."));
        return;
    }
    dtmTarvex->WriteTarvexTransLog(CurrentRowText(booking, "BOOKNO"), CurrentRowText(booking, "KORVID"),
                                   CurrentRowText(list, "KPF_BOOKNO"),
                                   QStringLiteral("View Keep From Record"), QLatin1String(kKeepFromTableName),
                                   etView);
    ViewKPFromRec(CurrentRowText(list, "UNIQUEKEY").trimmed(), dtmTarvex->xsTvxUserName, viewOnly, deleted);
    ReopenKeepPosition(list);
}

// The reason for a deletion: false when none may be used (cancelled, empty or too long).
bool askDeleteReason(QString &reason) {
    // Cleared first, so that where no comment is mandatory the caller goes on with an empty reason
    // and the result true.
    reason.clear();
    if (!BookingIniProvider::GetKeepFromDeleteCommentMandatory()) return true;
    QString typed;
    if (!ui::MessageBox::prompt(QStringLiteral("Reason for Deleting Keep From"),
                                QStringLiteral("Reason for Deleting Keep From"), typed))
        return false;
    // The length is measured on the text as typed, before the test for blanks, so an overlong run
    // of spaces gets this warning and is not dropped silently.
    if (typed.length() > kKeepFromReasonMaxLength) {
        ui::MessageBox::warning(QStringLiteral("Comment cannot be longer than 8000 characters"));
        return false;
    }
    // Trimming serves only the test: "   " counts as no reason and stops the deletion, while "
    // moved " is accepted and keeps its outer spaces.
    reason = typed.trimmed().isEmpty() ? QString() : typed;
    return !reason.isEmpty();
}

} // namespace

// Creates the actions disabled, ties buttons and double clicks to them and sets up how the two
// lists display their rows. updateKeepFromActions decides afterwards what may be used.
void TfrmTvxInmRecView::buildKeepFromActions() {
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    auto action = [this](QAction *&a, const char *name, const QString &caption) {
        a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setEnabled(false);
    };
    action(actViewKeepFromRec, "actViewKeepFromRec", QStringLiteral("&View Record"));
    action(actAddKeepFrom, "actAddKeepFrom", QStringLiteral("Add Record"));
    action(actDeleteKeepFrom, "actDeleteKeepFrom", QStringLiteral("Delete Record"));
    action(actViewDeletedKeepFrom, "actViewDeletedKeepFrom", QStringLiteral("View Record"));
    action(actEnableKeepFrom, "actEnableKeepFrom", QStringLiteral("Enable Keep From"));
    const struct {
        QPushButton *button;
        QAction *action;
        void (TfrmTvxInmRecView::*run)();
    } wiring[] = {{f->btnViewKeepFrom, actViewKeepFromRec, &TfrmTvxInmRecView::actViewKeepFromRecExecute},
                  {f->btnAddKeepFrom, actAddKeepFrom, &TfrmTvxInmRecView::actAddKeepFromExecute},
                  {f->btnDeleteKeepFrom, actDeleteKeepFrom, &TfrmTvxInmRecView::actDeleteKeepFromExecute},
                  {f->btnViewDeletedKeepFrom, actViewDeletedKeepFrom,
                   &TfrmTvxInmRecView::actViewDeletedKeepFromExecute}};
    for (const auto &w : wiring) {
        connect(w.action, &QAction::triggered, this, w.run);
        connect(w.button, &QPushButton::clicked, w.action, &QAction::trigger);
    }
    // The enabled test keeps a double click from opening a row that the button would refuse, such
    // as a masked juvenile.
    f->fraKeepFrom->OnDblClick = [this] {
        if (actViewKeepFromRec->isEnabled()) actViewKeepFromRec->trigger();
    };
    f->fraDeletedKeepFrom->OnDblClick = [this] {
        if (actViewDeletedKeepFrom->isEnabled()) actViewDeletedKeepFrom->trigger();
    };
    // A juvenile kept from reaches a user without the juvenile right only as "[JUVENILE]", his
    // facility left empty, as on the transport record.
    for (TfraTvxGenericGrid *g : {f->fraKeepFrom, f->fraDeletedKeepFrom})
        g->MaskJuvenileRows({QStringLiteral("FACILITY")});
    // The person kept from who is in jail now stands out.
    f->fraKeepFrom->SetRule([](const QString &column, const TRowValue &value, bool) {
        TRecCellColors c;
        // The rule is asked cell by cell and colours just the calcInJail cell, white on red, when
        // its flag is set. Other cells get the default colours, so the row as a whole is not
        // highlighted.
        if (ui::sameField(column, "calcInJail") && ui::gridFlag(value(QStringLiteral("calcInJail")))) {
            c.Brush = ui::gridcolor::Red;
            c.Font = ui::gridcolor::White;
        }
        return c;
    });
}

void TfrmTvxInmRecView::updateKeepFromActions() {
    if (!actViewKeepFromRec) return; // not built yet
    const TdtmTarvex *t = dtmTarvex;
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    const TRecordEditRules r = EditRules();
    const bool rows = keepFromRows(t->qryKpFrom);
    const bool program = IsFull(t->xsTvxAccessLevel);
    // Add does not ask for rows, since it may create the first one. View is refused on a masked
    // row, so the details cannot reveal what the list hides. The deleted list's view is not tied
    // to a row count here; on an empty list viewKeepFromRow answers with a message.
    const struct {
        QAction *action;
        QWidget *widget;
        bool on;
    } rules[] = {
        {actViewKeepFromRec, f->btnViewKeepFrom, rows && !juvenilepersons::RowMasked(*t->qryKpFrom)},
        {actAddKeepFrom, f->btnAddKeepFrom, IsFull(t->xsAddKeepFromAccess) && program},
        {actDeleteKeepFrom, f->btnDeleteKeepFrom, IsFull(t->xsDeleteKeepFromAccess) && program && rows},
        {actEnableKeepFrom, f->chkEnableKeepFrom,
         IsFull(t->xsEnableKeepFromAccess) && !r.Modes.Released && !r.Modes.ViewOnly && rows},
        {actViewDeletedKeepFrom, f->btnViewDeletedKeepFrom,
         !juvenilepersons::RowMasked(*t->qryDeletedKeepFrom)}};
    for (const auto &rule : rules) {
        rule.action->setEnabled(rule.on);
        rule.widget->setEnabled(rule.on);
    }
}

void TfrmTvxInmRecView::actViewKeepFromRecExecute() {
    try {
        // Without full program access the details open for reading only.
        viewKeepFromRow(booking(), dtmTarvex->qryKpFrom, !IsFull(dtmTarvex->xsTvxAccessLevel), false);
    } catch (const std::exception &e) {
        raiseKeepFrom(e, "actViewKeepFromRecExecute");
    }
    UpdateActions();
}

void TfrmTvxInmRecView::actViewDeletedKeepFromExecute() {
    try {
        // A deleted entry is history, so it opens for reading only whatever the user's rights are.
        viewKeepFromRow(booking(), dtmTarvex->qryDeletedKeepFrom, true, true);
    } catch (const std::exception &e) {
        raiseKeepFrom(e, "actViewDeletedKeepFromExecute");
    }
}

void TfrmTvxInmRecView::actAddKeepFromExecute() {
    TdtmTarvex *t = dtmTarvex;
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    try {
        ui::setScreenCursor(Qt::WaitCursor);
        // Tells the two ways of not adding apart: if it is filled, the attempt is logged with its
        // reason; if it stays empty and nothing was added, no log entry is written.
        std::optional<TransAttempt> notDone;
        const bool added = t->AddKpFromFromMNI(&notDone);
        ui::setScreenCursor(Qt::ArrowCursor);
        db::DataSet *b = booking();
        const QString action = QStringLiteral("Add Keep From Record");
        if (added)
            logKeepFrom(b, action, etAdd, CurrentRowText(t->qryKpFrom, "KPF_BOOKNO"));
        else if (notDone)
            logKeepFrom(b, NotDoneText(action, *notDone), etAdd, QString());
        // Editing the comments takes both the edit right and at least one row, so this is worked
        // out after the add, when the first row may have appeared.
        const bool edit = IsFull(t->xsEditKeepFromAccess) && keepFromRows(t->qryKpFrom);
        f->memKeepFromComments->setReadOnly(!edit);
        f->gbKeepFromComments->setEnabled(edit);
        f->chkEnableKeepFrom->setEnabled(edit);
        // A view-only window writes nothing to its booking.
        if (!EditRules().Modes.ViewOnly) {
            // The field can be set only in edit state; a booking that is already being edited
            // keeps its other pending changes, and the save below takes them along.
            if (!b->isEditing()) b->edit();
            b->fieldByName(QStringLiteral("KPFROM"))->setValue(edit);
            t->SaveInmateRecord();
        }
    } catch (const std::exception &e) {
        // The cursor is reset here as well, because an exception skips the reset above and
        // raiseKeepFrom leaves the handler.
        ui::setScreenCursor(Qt::ArrowCursor);
        raiseKeepFrom(e, "actAddKeepFromExecute");
    }
    UpdateActions();
}

void TfrmTvxInmRecView::actDeleteKeepFromExecute() {
    TdtmTarvex *t = dtmTarvex;
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    db::DataSet *list = t->qryKpFrom;
    try {
        if (!keepFromRows(list)) {
            ui::MessageBox::information(QStringLiteral("There are no records available to view."));
            return;
        }
        const QString name = FormatPersonName(CurrentRowText(list, "FNAME"), CurrentRowText(list, "MNAME"),
                                              CurrentRowText(list, "LNAME"), QString());
        if (!ui::MessageBox::confirm(QStringLiteral("Delete ") + name +
                                         QStringLiteral(" from Keep From list?"),
                                     ui::Yes, ui::BoxIcon::Question))
            return;
        // Taken as soon as the user has confirmed, so the time spent typing a reason does not move
        // the time of deletion.
        const QDateTime deletedOn = TdtmTarvex::Now();
        db::DataSet *b = booking();
        // Pending changes to the booking are posted before the deletion, because the refresh
        // further down reads the row again. The former state is remembered so that editing can
        // resume afterwards.
        const bool wasEditing = b->isEditing();
        if (wasEditing) b->post();
        QString reason;
        if (!askDeleteReason(reason)) return;
        // Lets waiting events, such as the repaint after the closed prompts, run before the
        // database call blocks the window.
        QCoreApplication::processEvents();
        ui::setScreenCursor(Qt::WaitCursor);
        // The key is read while the list still stands on the chosen row; reopening the list below
        // may land on another one.
        const QString key = CurrentRowText(list, "UNIQUEKEY").trimmed();
        t->DeleteKeepFromPair(key, CurrentRowText(b, "BOOKNO").trimmed(), reason, deletedOn);
        ui::setScreenCursor(Qt::ArrowCursor);
        // The entry leaves one list and belongs in the other, so both are read again.
        ReopenKeepPosition(list);
        ReopenKeepPosition(t->qryDeletedKeepFrom);
        // The flag may have been cleared in the database: the booking row shows it.
        b->refresh();
        // Returns the user to the edit state that the post above ended, now on the refreshed row.
        if (wasEditing && !b->isEditing()) b->edit();
        // When the last entry is gone there is nothing left to comment on, so the comment box and
        // the check box are locked. With entries remaining they keep their state.
        if (!keepFromRows(list)) {
            f->memKeepFromComments->setReadOnly(true);
            f->gbKeepFromComments->setEnabled(false);
            f->chkEnableKeepFrom->setEnabled(false);
        }
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        raiseKeepFrom(e, "actDeleteKeepFromExecute");
    }
    UpdateActions();
}
