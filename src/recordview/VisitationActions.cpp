// The record view's special requirements, visit restrictions and the visitor's scheduled visits.
#include "RecordViewDataSets.h"
#include "booking/ScheduledVisits.h"
#include "booking/dtmTarvex.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/TransLog.h"
#include "foundation/signin/dtmAccess.h"
#include "fraTvxGenericGrid.h"
#include "fraTvxInmRecView.h"
#include "frmScheduledVisits.h"
#include "frmSpecialRequirement.h"
#include "frmTvxInmRecView.h"
#include "frmVisitRestriction.h"
#include "platform/db/DataSet.h"
#include "platform/ui/MessageBox.h"
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

namespace {

const char *const kSpecReqTable = "TvxSpecReq";

QString loginOfficer() {
    // Without the access module the officer number is empty, and the record being stamped gets
    // that empty value.
    return dtmAccess ? dtmAccess->GetLoginPERNO(dtmTarvex->xsTvxUserName) : QString();
}

// The active test comes first so that a closed dataset is not asked whether it is empty.
bool rows(db::DataSet *d) {
    return d->isActive() && !d->isEmpty();
}

// `key` is passed as text and not read from the list, since callers log after the list has been
// saved, reopened or had the row removed. `booking` must stand on a row, because its fields are
// read without a test.
void logRequirement(db::DataSet *booking, const QString &key, const char *action, TkvxTransEventType event) {
    dtmTarvex->WriteTarvexTransLog(booking->fieldByName(QStringLiteral("BOOKNO"))->asString(),
                                   booking->fieldByName(QStringLiteral("KORVID"))->asString(), key,
                                   QLatin1String(action), QLatin1String(kSpecReqTable), event);
}

} // namespace

void TfrmTvxInmRecView::buildVisitationActions() {
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    // Creates the action, stores it in the window's member through the reference and lets the
    // button trigger it, so menu and button share one slot. Actions start disabled and wait for
    // updateVisitationActions. The window is their parent and deletes them.
    auto action = [this](QAction *&a, const char *name, const char *caption, void (TfrmTvxInmRecView::*run)(),
                         QPushButton *button) {
        a = new QAction(QLatin1String(caption), this);
        a->setObjectName(QLatin1String(name));
        a->setEnabled(false);
        connect(a, &QAction::triggered, this, run);
        // QAction::trigger does nothing while the action is disabled, so a click cannot run the
        // slot then. The button's own look does not follow the action and has to be set
        // separately.
        connect(button, &QPushButton::clicked, a, &QAction::trigger);
    };
    action(actAddSpecialRequirements, "actAddSpecialRequirements", "&Add Record",
           &TfrmTvxInmRecView::actAddSpecialRequirementsExecute, f->btnAddSpecialRequirement);
    action(actEditSpecialRequirement, "actEditSpecialRequirement", "&Edit Record",
           &TfrmTvxInmRecView::actEditSpecialRequirementExecute, f->btnEditSpecialRequirement);
    action(actDeleteSpecialRequirements, "actDeleteSpecialRequirements", "&Delete Record",
           &TfrmTvxInmRecView::actDeleteSpecialRequirementsExecute, f->btnDeleteSpecialRequirement);
    action(actAddVisitRestriction, "actAddVisitRestriction", "Add &Restriction",
           &TfrmTvxInmRecView::actAddVisitRestrictionExecute, f->btnAddVisitRestriction);
    action(actEditVisitRestriction, "actEditVisitRestriction", "&Edit Restriction",
           &TfrmTvxInmRecView::actEditVisitRestrictionExecute, f->btnEditVisitRestriction);
    action(actCancelVisitRestriction, "actCancelVisitRestriction", "Ca&ncel Restriction",
           &TfrmTvxInmRecView::actCancelVisitRestrictionExecute, f->btnCancelVisitRestriction);
    action(actScheduleVisits, "actScheduleVisits", "Sch&edule Visits", &TfrmTvxInmRecView::actScheduleVisitsExecute,
           f->btnScheduleVisits);
    // The comment of a restriction is long: a double click shows it whole.
    f->fraVisitRestrictions->OnDblClick = [] {
        db::DataSet *list = dtmTarvex->qryTvxVisitRestrictionLog;
        if (rows(list))
            ui::MessageBox::information(list->fieldByName(QStringLiteral("Comment"))->asString(),
                                        QStringLiteral("Comment"));
    };
}

void TfrmTvxInmRecView::updateVisitationActions() {
    // The action pointers are null until buildVisitationActions has run, and an earlier update
    // would dereference them.
    if (!actAddVisitRestriction) return; // not built yet
    TdtmTarvex *t = dtmTarvex;
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    const TRecordEditRules r = EditRules();
    const bool open = !r.Modes.Released && !r.Modes.ViewOnly;
    const bool program = IsFull(t->xsTvxAccessLevel);
    // There is no separate right for editing: the add right covers both adding and editing special
    // requirements.
    const bool addRight = IsFull(t->xsAddSpecialRequirementsAccess);
    // One row per action with its button, so that the two get the same state from a single
    // expression.
    const struct {
        QAction *action;
        QPushButton *button;
        bool on;
    } rules[] = {
        {actAddSpecialRequirements, f->btnAddSpecialRequirement, addRight && program && open},
        {actDeleteSpecialRequirements, f->btnDeleteSpecialRequirement,
         IsFull(t->xsDeleteSpecialRequirementsAccess) && program && open && rows(t->qrySpecialRequirements)},
        {actEditSpecialRequirement, f->btnEditSpecialRequirement,
         addRight && program && !r.Modes.Released && rows(t->qrySpecialRequirements)},
    };
    for (const auto &rule : rules) {
        rule.action->setEnabled(rule.on);
        rule.button->setEnabled(rule.on);
    }
    db::DataSet *list = t->qryTvxVisitRestrictionLog;
    // Either the classification access or the visit restriction right is enough, but only together
    // with full program access on a booking that is neither released nor view-only.
    const bool restrict = open && program &&
                          (IsFull(t->xsTvxCLASSIAccessLevel) || IsFull(Rights.xsEditInmateVisitRestrictionAccess));
    // Editing and cancelling need a selected restriction whose Status is 0. The row test must come
    // first, as the field has no current row to read otherwise.
    const bool activeRow = rows(list) && list->fieldByName(QStringLiteral("Status"))->asInteger() == 0;
    // Only the first entry spells out std::tuple; the other two are converted to its type, so each
    // entry must keep the shape action, button, bool.
    for (const auto &[a, b, on] : {std::tuple{actAddVisitRestriction, f->btnAddVisitRestriction, restrict},
                                   {actEditVisitRestriction, f->btnEditVisitRestriction, restrict && activeRow},
                                   {actCancelVisitRestriction, f->btnCancelVisitRestriction, restrict && activeRow}}) {
        a->setEnabled(on);
        b->setEnabled(on);
    }
    db::DataSet *b = booking();
    // The comparison with tblTarvex limits scheduling to the current bookings' table. It and
    // isActive() come before ALLOWVISIT is read, and the evaluation stops at the first false part.
    const bool schedule = IsFull(t->xsAddVisitorsAccess) && program && open && b == t->tblTarvex &&
                          b->isActive() && b->fieldByName(QStringLiteral("ALLOWVISIT"))->asBoolean() &&
                          rows(t->qryVisit);
    actScheduleVisits->setEnabled(schedule);
    f->btnScheduleVisits->setEnabled(schedule);
    UpdateVisitationStatus();
}

// Keeps the label in step with the ALLOWVISIT field of the current booking. For a booking from
// another table, or with no row, the label stays as it was.
void TfrmTvxInmRecView::UpdateVisitationStatus() {
    db::DataSet *b = dtmTarvex->tblTarvex;
    if (booking() != b || !b->isActive() || b->isEmpty()) return;
    const bool allowed = b->fieldByName(QStringLiteral("ALLOWVISIT"))->asBoolean();
    // The label is touched only when the value changes, so this flag must match what the label
    // shows. Code that sets the label elsewhere has to set the flag too, or the next change may be
    // skipped.
    if (allowed == FVisitationAllowedStatus) return;
    FVisitationAllowedStatus = allowed;
    QLabel *l = fraTvxInmRecView1->lblVisitationStatus;
    l->setText(allowed ? QStringLiteral("Visitation Allowed") : QStringLiteral("Visitation Restricted"));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, allowed ? QColor(0, 128, 0) : QColor(Qt::red));
    l->setPalette(pal);
}

// --- special requirements ----------------------------------------------------------------------

void TfrmTvxInmRecView::actAddSpecialRequirementsExecute() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *list = t->qrySpecialRequirements;
    db::DataSet *b = booking();
    try {
        // The slot checks the right again and does not rely on the greyed button alone. It also
        // needs a booking row, because the new record is linked to that row's UNIQUEKEY.
        if (!IsFull(t->xsAddSpecialRequirementsAccess) || !b->isActive() || b->isEmpty()) return;
        const QString officer = loginOfficer();
        // Taken once so that AddedOn and LastModifiedOn are identical on a new record; two calls
        // could differ slightly.
        const QDateTime now = TdtmTarvex::Now();
        list->append();
        list->fieldByName(QStringLiteral("FK_TvxUniqueKey"))->setValue(b->fieldByName(QStringLiteral("UNIQUEKEY"))->value());
        for (const char *field : {"AddedByPerno", "LastModifiedBy"})
            list->fieldByName(QLatin1String(field))->setValue(officer);
        for (const char *field : {"AddedOn", "LastModifiedOn"})
            list->fieldByName(QLatin1String(field))->setValue(now);
        // The key is read while the new record is still current. It identifies the record in the
        // audit row and finds it again after the list is reopened.
        const QString key = list->fieldByName(QStringLiteral("UniqueKey"))->asString();
        // Only a true result is logged and reloaded. The reopen fetches the saved row and locate
        // then selects it, as its place in the list is not known beforehand.
        if (ShowSpecialRequirement(true, true)) {
            logRequirement(b, key, "Add Special Req Record", etAdd);
            ReopenKeepPosition(list);
            list->locate(QStringLiteral("UniqueKey"), key);
        }
    } catch (const std::exception &e) {
        // Drops the half-filled record before the warning appears, so the list is not left in edit
        // mode behind the message. If the failure came after the save, the list is no longer
        // editing and there is nothing to cancel.
        if (list->isEditing()) list->cancel();
        warn(e, "actAddSpecialRequirementsExecute");
    }
    UpdateActions();
}

void TfrmTvxInmRecView::actEditSpecialRequirementExecute() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *list = t->qrySpecialRequirements;
    try {
        if (!IsFull(t->xsAddSpecialRequirementsAccess) || !rows(list)) return;
        // The Active/inactive choice on the form is passed to the window, whereas adding always
        // passes true.
        const bool active = fraTvxInmRecView1->rbActive->isChecked();
        list->edit();
        // The stamps go with the save; a cancel drops them with the rest.
        list->fieldByName(QStringLiteral("LastModifiedOn"))->setValue(TdtmTarvex::Now());
        list->fieldByName(QStringLiteral("LastModifiedBy"))->setValue(loginOfficer());
        // Read before the window opens, so the audit row names the record that was put into edit
        // mode.
        const QString key = list->fieldByName(QStringLiteral("UniqueKey"))->asString();
        // The audit row is written before the reopen; a true result is needed for both, so a
        // cancelled edit leaves no trace in the log.
        if (ShowSpecialRequirement(false, active)) {
            logRequirement(booking(), key, "Update Special Req Record", etUpdate);
            ReopenKeepPosition(list);
        }
    } catch (const std::exception &e) {
        if (list->isEditing()) list->cancel();
        warn(e, "actEditSpecialRequirementExecute");
    }
    UpdateActions();
}

void TfrmTvxInmRecView::actDeleteSpecialRequirementsExecute() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *list = t->qrySpecialRequirements;
    try {
        if (!IsFull(t->xsDeleteSpecialRequirementsAccess) || !rows(list)) return;
        // Declining returns at once: nothing has changed, so neither a log row nor an update of
        // the buttons is needed.
        if (!ui::MessageBox::confirm(QStringLiteral("Are you sure you want to delete the selected record?"))) return;
        // Must come before remove(), after which the current row is a different one or none. The
        // log call follows the removal, so a removal that throws is not recorded as done.
        const QString key = list->fieldByName(QStringLiteral("UniqueKey"))->asString();
        list->remove();
        logRequirement(booking(), key, "Delete Special Req Record", etDelete);
    } catch (const std::exception &e) {
        warn(e, "actDeleteSpecialRequirementsExecute");
    }
    UpdateActions();
}

// --- visit restrictions --------------------------------------------------------------------------

void TfrmTvxInmRecView::actAddVisitRestrictionExecute() {
    try {
        // Works on tblTarvex directly and not on booking(); updateVisitationActions keeps the
        // entry disabled for released bookings.
        AddVisitRestriction(dtmTarvex->tblTarvex, loginOfficer());
    } catch (const std::exception &e) {
        warn(e, "actAddVisitRestrictionExecute");
    }
    UpdateActions();
}

void TfrmTvxInmRecView::actEditVisitRestrictionExecute() {
    try {
        // Takes no booking or key, so it depends on the state already held elsewhere. The button
        // is enabled only while the selected restriction has Status 0.
        EditVisitRestriction();
    } catch (const std::exception &e) {
        warn(e, "actEditVisitRestrictionExecute");
    }
    UpdateActions();
}

void TfrmTvxInmRecView::actCancelVisitRestrictionExecute() {
    try {
        // Passes the signed-in officer along with the booking table, as adding does; editing
        // passes neither.
        CancelVisitRestriction(dtmTarvex->tblTarvex, loginOfficer());
    } catch (const std::exception &e) {
        warn(e, "actCancelVisitRestrictionExecute");
    }
    UpdateActions();
}

// --- scheduled visits ----------------------------------------------------------------------------

void TfrmTvxInmRecView::actScheduleVisitsExecute() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *visitors = t->qryVisit;
    try {
        // Everything below reads the selected visitor, so an empty list ends here.
        if (!rows(visitors)) return;
        // The two refusals go from wide to narrow: first a ban that holds for the whole jail on
        // today's date, looked up by person, then the ALLOWED flag of this visitor with this
        // inmate. A visitor who fails both sees only the first message.
        if (ScheduledVisitorBanned(*t->dbJAIL, VisitorPersonNo(*t), TdtmTarvex::Now().date())) {
            ui::MessageBox::warning(QStringLiteral(
                "This person is banned from visiting anyone in the Jail and cannot be scheduled for a visit."));
            return;
        }
        if (!visitors->fieldByName(QStringLiteral("ALLOWED"))->asBoolean()) {
            ui::MessageBox::warning(QStringLiteral(
                "This person has been disallowed from visiting this Inmate and cannot be schedule for a visit."));
            return;
        }
        ShowScheduledVisits(visitors->fieldByName(QStringLiteral("UNIQUEKEY"))->asString(), false);
        // The list is reloaded whatever was done in the window, keeping the officer's place in it.
        // Both refusals return earlier, so they cause no reload.
        ReopenKeepPosition(visitors);
    } catch (const std::exception &e) {
        warn(e, "actScheduleVisitsExecute");
    }
    UpdateActions();
}
