// The Events tab's add, view and delete, and opening an incident report from the Incidents tab.
#include "RecordViewRights.h"
#include "booking/EventRecords.h"
#include "booking/dtmTarvex.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/TransLog.h"
#include "foundation/signin/dtmAccess.h"
#include "fraTvxGenericGrid.h"
#include "fraTvxInmRecView.h"
#include "frmDetails.h"
#include "frmTvxInmRecView.h"
#include "platform/ui/MessageBox.h"
#include <QAction>
#include <QPushButton>

namespace {

// The audit row of an event action: the booking in use and the event's number.
void writeEventLog(db::DataSet *booking, const QString &action, TkvxTransEventType event,
                   const QString &eventNo) {
    dtmTarvex->WriteTarvexTransLog(CurrentRowText(booking, "BOOKNO"), CurrentRowText(booking, "KORVID"),
                                   eventNo, action, QStringLiteral("TVXEVENT"), event);
}

// For actions that leave the event in place: the number is read from qryEvent's current row at the
// time of the call. A delete uses the overload above with a number read beforehand.
void writeEventLog(db::DataSet *booking, const char *action, TkvxTransEventType event) {
    writeEventLog(booking, QLatin1String(action), event, CurrentRowText(dtmTarvex->qryEvent, "EVENTNO"));
}

} // namespace

// Needs the frame's buttons to exist, and must run before updateEventActions, which uses the four
// actions. It should run only once: a second run would connect each button to a second action.
void TfrmTvxInmRecView::buildEventActions() {
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    // Takes the member pointer by reference so that it can fill it in. The window owns the action,
    // which stays disabled until updateEventActions decides.
    auto action = [this](QAction *&a, const char *name, const QString &caption) {
        a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setEnabled(false);
    };
    action(actAddEvent, "actAddEvent", QStringLiteral("&Add Record"));
    action(actViewEvent, "actViewEvent", QStringLiteral("&View Record"));
    action(actDeleteEvent, "actDeleteEvent", QStringLiteral("&Delete Record"));
    action(actViewIncident, "actViewIncident", QStringLiteral("&View Record"));
    const struct {
        QPushButton *button;
        QAction *action;
        void (TfrmTvxInmRecView::*run)();
    } wiring[] = {{f->btnAddEvent, actAddEvent, &TfrmTvxInmRecView::actAddEventExecute},
                  {f->btnViewEvent, actViewEvent, &TfrmTvxInmRecView::actViewEventExecute},
                  {f->btnDeleteEvent, actDeleteEvent, &TfrmTvxInmRecView::actDeleteEventExecute},
                  {f->btnViewIncident, actViewIncident, &TfrmTvxInmRecView::actViewIncidentExecute}};
    // A click goes through the action rather than straight to the method. A disabled action
    // doesn't trigger, so its state governs the button and any other place it is shown.
    for (const auto &w : wiring) {
        connect(w.action, &QAction::triggered, this, w.run);
        connect(w.button, &QPushButton::clicked, w.action, &QAction::trigger);
    }
}

void TfrmTvxInmRecView::updateEventActions() {
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    TdtmTarvex *t = dtmTarvex;
    const TRecordModes modes = EditRules().Modes;
    // Without a registered detail frame for the tab, adding, viewing and deleting are all off.
    const bool frame = DetailFrameRegistered(tabEvents);
    // Events need the incidents right as well as the program's, on a booking open to changes.
    const bool changes = frame && IsFull(t->xsTvxINSIDAccessLevel) && IsFull(t->xsTvxAccessLevel) &&
                         !modes.Released && !modes.ViewOnly;
    // Only deleting asks for a row. Viewing depends on the frame alone, so it stays available on a
    // released or view-only booking.
    const bool rows = t->qryEvent->isActive() && !t->qryEvent->isEmpty();
    actAddEvent->setEnabled(changes);
    actDeleteEvent->setEnabled(changes && rows);
    actViewEvent->setEnabled(frame);
    const bool incidents = qryMainGridIncidents->isActive() && !qryMainGridIncidents->isEmpty();
    // An unregistered function converts to false, which keeps the incident button grey.
    actViewIncident->setEnabled(bool(EventIncidentLinks().ViewIncidentFromOutside) && incidents);
    for (QAction *a : {actAddEvent, actDeleteEvent, actViewEvent, actViewIncident}) {
        // The last branch takes whatever the others don't match, so a further action in the list
        // needs a branch of its own or it would set the incident button.
        QPushButton *b = a == actAddEvent      ? f->btnAddEvent
                         : a == actDeleteEvent ? f->btnDeleteEvent
                         : a == actViewEvent   ? f->btnViewEvent
                                               : f->btnViewIncident;
        b->setEnabled(a->isEnabled());
    }
}

// When AddEventRec answers false, nothing is logged or opened. Otherwise the log row comes before
// the details, so it has been written even if opening them fails.
void TfrmTvxInmRecView::actAddEventExecute() {
    TdtmTarvex *t = dtmTarvex;
    try {
        if (t->AddEventRec()) {
            writeEventLog(booking(), "Add Event Record", etAdd);
            ViewDetails(tabEvents, true);
        }
    } catch (const std::exception &e) {
        warn(e, "actAddEventExecute");
    }
    UpdateActions();
}

// Here the log row follows the details: a view that fails to open leaves none, and the failure
// goes to the error log.
void TfrmTvxInmRecView::actViewEventExecute() {
    try {
        ViewDetails(tabEvents, false);
        writeEventLog(booking(), "View Event Record", etView);
    } catch (const std::exception &e) {
        LogError(QString(), QString::fromUtf8(e.what()));
    }
    UpdateActions();
}

// Settles the outcome in two variables, `declined` and `refusal`, and writes the matching log row
// afterwards. Both at their starting values mean the event was deleted.
void TfrmTvxInmRecView::actDeleteEventExecute() {
    TdtmTarvex *t = dtmTarvex;
    TKvxMSQuery *events = t->qryEvent;
    try {
        // The row says what became of the attempt: refused, declined or done.
        const QString action = QStringLiteral("Delete Event Record");
        // Read now because the log row is written after the delete, when this event is no longer
        // the current row.
        const QString eventNo = CurrentRowText(events, "EVENTNO");
        // The right to delete events is looked up at each press. updateEventActions doesn't test
        // it, so the button can be enabled for an officer who is refused here.
        const QString level = dtmAccess ? dtmAccess->GetAccessLevel(t->xsTvxUserName, QStringLiteral("JAIL"),
                                                                    QStringLiteral("TARVEX"),
                                                                    QStringLiteral("TVXDELETEEVENTS"))
                                        : QString();
        if (!IsFull(level)) {
            writeEventLog(booking(), NotDoneText(action, TransAttempt::Refused), etDelete, eventNo);
            ui::MessageBox::warning(QStringLiteral("You do not have access rights to delete events."));
            return;
        }
        if (!events->isActive() || events->isEmpty()) {
            ui::MessageBox::information(QStringLiteral("There are no records available to delete."));
            return;
        }
        // A filled link marks a copy and names its owning event; a blank one marks the owning
        // event itself. Link and key are both taken before any delete.
        const QString link = CurrentRowText(events, "LINK_TO_TVXEVNPER").trimmed();
        const QString key = CurrentRowText(events, "UNIQUEKEY");
        // An approved incident report the delete would change refuses it, as the incident window
        // refuses to delete the report.
        QString refusal;
        bool declined = false;
        try {
            // A copy goes without a question. For an owning event the refusal is looked up first,
            // so the officer isn't asked to confirm a delete that can't be done; only a Yes
            // reaches DeleteOwningEvent.
            if (!link.isEmpty()) {
                // A copy: its person leaves the owning event and its incident report, and the copy goes.
                refusal = t->DeleteEventCopy(link, CurrentRowText(events, "KORVID"), key);
            } else if (!(refusal = t->OwningEventDeleteRefusal(key)).isEmpty()) {
                // Refused before the question.
            } else if (ui::MessageBox::confirm(
                           QStringLiteral("Deleting the original inmate event will result in all "
                                          "inmates events \r\nbeing deleted.  Do you want to "
                                          "continue? "))) {
                // The delete can still answer with a refusal of its own, so its result is kept and
                // tested below.
                refusal = t->DeleteOwningEvent(key);
            } else {
                declined = true;
            }
        } catch (const EKvxDBLockError &) {
            // Another workstation holds one of the rows: nothing went.
            writeEventLog(booking(), NotDoneText(action, TransAttempt::Refused), etDelete, eventNo);
            // Passed on to the outer handler, which reopens the events and warns the officer.
            throw;
        }
        // Has to be tested first: after a No the refusal is empty as well, and the last branch
        // would log the event as deleted.
        if (declined) {
            writeEventLog(booking(), NotDoneText(action, TransAttempt::Declined), etDelete, eventNo);
        } else if (!refusal.isEmpty()) {
            writeEventLog(booking(), NotDoneText(action, TransAttempt::Refused), etDelete, eventNo);
            ui::MessageBox::warning(refusal);
        } else {
            writeEventLog(booking(), action, etDelete, eventNo);
        }
        // Reopened after a refused or declined attempt too, so the grid shows what the database
        // holds now.
        ReopenKeepPosition(events);
    } catch (const std::exception &e) {
        try {
            ReopenKeepPosition(events);
        } catch (const std::exception &) {
            // The failure below is what the officer needs to see.
        }
        warn(e, "actDeleteEventExecute");
    }
    // Reached after a failure as well; only the two early returns, for a missing right or no
    // events, skip it.
    UpdateActions();
}

// Repeats the conditions that updateEventActions sets the button by, so a call from elsewhere does
// nothing when there is no viewer or no incident. The report opened is the current row of the
// incidents grid, not the event selected on the Events tab.
void TfrmTvxInmRecView::actViewIncidentExecute() {
    TdtmTarvex *t = dtmTarvex;
    const TEventIncidentLinks &links = EventIncidentLinks();
    if (!links.ViewIncidentFromOutside || !qryMainGridIncidents->isActive() || qryMainGridIncidents->isEmpty())
        return;
    try {
        links.ViewIncidentFromOutside(t->xsTvxUserName, t->xsTvxNO, t->xsTvxMNINO, t->xsFacilityID,
                                      t->xsTvxINSIDAccessLevel, QString(),
                                      CurrentRowText(qryMainGridIncidents, "INCIDENTNO"));
    } catch (const std::exception &e) {
        warn(e, "actViewIncidentExecute");
    }
    UpdateActions();
}
