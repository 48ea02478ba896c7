// The watches of the Classification tab's "Confinement Watch" box: add, change the kind, suspend
// and unsuspend (each noted in the officer log), complete, and print.
#include "RecordViewPrintouts.h"
#include "booking/OfficerLog.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/TransLog.h"
#include "foundation/signin/dtmAccess.h"
#include "fraTvxGenericGrid.h"
#include "fraTvxInmRecView.h"
#include "frmTvxInmRecView.h"
#include "frmWatchType.h"
#include "platform/db/DataSet.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/MessageBox.h"
#include <QAction>
#include <QPushButton>

namespace {

// Used both as the table the query updates and as the table name in the transaction log, so the
// two stay in step.
const char *const kWatchTable = "TvxWatchLog";

bool haveWatches(db::DataSet *d) {
    return d->isActive() && !d->isEmpty();
}

// Turns the signed-in user name into a personnel number; without the access module the result is
// an empty string, which callers store as it is.
QString watchOfficer() {
    return dtmAccess ? dtmAccess->GetLoginPERNO(dtmTarvex->xsTvxUserName) : QString();
}

// Reads the current row, so callers test for watches first or have just appended one.
QString watchKey() {
    return dtmTarvex->qryTvxWatchLog->fieldByName(QStringLiteral("UniqueKey"))->asString();
}

// The booking number and person come from the dataset passed in, while the key names the watch
// itself.
void logWatch(db::DataSet *booking, const QString &key, const char *action, TkvxTransEventType event) {
    dtmTarvex->WriteTarvexTransLog(CurrentRowText(booking, "BOOKNO"), CurrentRowText(booking, "KORVID"), key,
                                   QLatin1String(action), QLatin1String(kWatchTable), event);
}

// Reopening fetches the rows again but loses the position, so the key must be read before this
// call and is used to find the same watch afterwards. An empty key leaves the cursor where the
// open put it.
void refreshWatches(const QString &key) {
    db::DataSet *list = dtmTarvex->qryTvxWatchLog;
    list->close();
    list->open();
    if (!key.isEmpty()) list->locate(QStringLiteral("UniqueKey"), key);
}

} // namespace

QString WatchStatusText(const QVariant &statusFlag) {
    // A null or non-numeric flag converts to 0 and so reads "Active", as does an unknown number
    // such as 3.
    switch (statusFlag.toInt()) {
    case 2: return QStringLiteral("Complete");
    case 1: return QStringLiteral("Suspended");
    default: return QStringLiteral("Active");
    }
}

// Works from its arguments alone and changes nothing. With full access, a booking not released,
// and a current watch that is suspended but not complete, a user holding only the suspend right
// gets Add, Edit, Suspend, Unsuspend and Print, but not Complete.
TWatchCommands WatchCommandsEnabled(const TdtmTarvex &t, const TRecordViewWindowRights &w, bool viewOnly,
                                    bool released) {
    TWatchCommands c;
    db::DataSet *list = t.qryTvxWatchLog;
    const bool any = haveWatches(list);
    const bool open = IsFull(t.xsTvxAccessLevel) && !released && !viewOnly;
    // The row test stands before the field read, so the Complete flag is read only when there is a
    // current watch.
    const bool changeable = open && any && !list->fieldByName(QStringLiteral("Complete"))->asBoolean();
    c.Add = open;
    c.Edit = changeable;
    c.Suspend = changeable && IsFull(w.xsSuspendWatchAccess);
    // Unsuspend implies Suspend: the same action serves both, and this flag only picks its
    // caption.
    c.Unsuspend = c.Suspend && list->fieldByName(QStringLiteral("Suspend"))->asBoolean();
    c.Complete = changeable && IsFull(w.xsCompleteWatchAccess);
    // Printing needs a watch but no editing right, so it stays possible for released and view-only
    // bookings.
    c.Print = any;
    return c;
}

void TfrmTvxInmRecView::buildWatchActions() {
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    // The action pointer is taken by reference, because the lambda fills in the form's own member.
    // updateWatchActions tests such a member to learn whether this has run.
    auto action = [this](QAction *&a, const char *name, const char *caption, void (TfrmTvxInmRecView::*run)(),
                         QPushButton *button) {
        a = new QAction(QLatin1String(caption), this);
        a->setObjectName(QLatin1String(name));
        // Starts disabled, so nothing can be run until updateWatchActions has judged the rights
        // and the row.
        a->setEnabled(false);
        connect(a, &QAction::triggered, this, run);
        // The button triggers the action instead of calling the handler, so both ways in share one
        // path.
        connect(button, &QPushButton::clicked, a, &QAction::trigger);
    };
    action(actAddWatch, "actAddWatch", "Add &Watch", &TfrmTvxInmRecView::actAddWatchExecute, f->btnAddWatch);
    action(actEditWatch, "actEditWatch", "&Edit Watch", &TfrmTvxInmRecView::actEditWatchExecute, f->btnEditWatch);
    action(actSuspendWatch, "actSuspendWatch", "S&uspend", &TfrmTvxInmRecView::actSuspendWatchExecute,
           f->btnSuspendWatch);
    action(actWatchComplete, "actWatchComplete", "Set Comple&te", &TfrmTvxInmRecView::actWatchCompleteExecute,
           f->btnWatchComplete);
    action(actPrintWatch, "actPrintWatch", "&Print Watch", &TfrmTvxInmRecView::actPrintWatchExecute,
           f->btnPrintWatch);
    dtmTarvex->qryTvxWatchLog->setUpdateTable(QLatin1String(kWatchTable));
    // The status column reads as words.
    f->fraWatches->Model()->setTextHook([](int, const db::Field &field, const QVariant &v) -> QString {
        // Only the displayed text changes; the field keeps its number, and other columns get their
        // usual text.
        if (field.name().compare(QLatin1String("StatusFlag"), Qt::CaseInsensitive) == 0) return WatchStatusText(v);
        return ui::fieldText(field, v);
    });
}

void TfrmTvxInmRecView::updateWatchActions() {
    if (!actAddWatch) return; // not built yet
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    const TRecordEditRules r = EditRules();
    const TWatchCommands c = WatchCommandsEnabled(*dtmTarvex, Rights, r.Modes.ViewOnly, r.Modes.Released);
    // Each action and its button get the same state from one table. Print also needs the WatchLog
    // printout to be present, which WatchCommandsEnabled doesn't look at.
    for (const auto &[a, b, on] : {std::tuple{actAddWatch, f->btnAddWatch, c.Add},
                                   {actEditWatch, f->btnEditWatch, c.Edit},
                                   {actSuspendWatch, f->btnSuspendWatch, c.Suspend},
                                   {actWatchComplete, f->btnWatchComplete, c.Complete},
                                   {actPrintWatch, f->btnPrintWatch, c.Print && RecordViewPrintouts().WatchLog}}) {
        a->setEnabled(on);
        b->setEnabled(on);
    }
    // Both captions must change with the current row, since a click on a suspended watch lifts the
    // suspension.
    const QString caption = c.Unsuspend ? QStringLiteral("UnS&uspend") : QStringLiteral("S&uspend");
    actSuspendWatch->setText(caption);
    f->btnSuspendWatch->setText(caption);
}

void TfrmTvxInmRecView::actAddWatchExecute() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *list = t->qryTvxWatchLog;
    db::DataSet *b = booking();
    try {
        if (!list->isActive()) list->open();
        list->append();
        // These values go into the appended row before the kind is chosen, so the new watch starts
        // neither suspended nor complete.
        auto set = [list](const char *name, const QVariant &v) { list->fieldByName(QLatin1String(name))->setValue(v); };
        set("BookNo", CurrentRowText(b, "BOOKNO"));
        set("KorvId", CurrentRowText(b, "KORVID"));
        set("WatchStart", TdtmTarvex::Now());
        set("WatchStartPerNo", watchOfficer());
        set("Suspend", false);
        set("Complete", false);
        // Read while the new row is current; refreshWatches needs it to find the watch again.
        const QString key = watchKey();
        // The list is closed and reopened only after a true result, so SelectWatchType must have
        // finished with the row by then. On false there is neither a refresh nor a log entry.
        if (SelectWatchType()) {
            refreshWatches(key);
            logWatch(b, key, "Add Watch", etAdd);
        }
    } catch (const std::exception &e) {
        // The unfinished row is dropped before the warning, so the list doesn't stay in edit mode.
        if (list->isEditing()) list->cancel();
        warn(e, "actAddWatchExecute");
    }
    UpdateActions();
}

void TfrmTvxInmRecView::actEditWatchExecute() {
    db::DataSet *list = dtmTarvex->qryTvxWatchLog;
    try {
        if (!haveWatches(list)) return;
        // Taken before the dialog and the reopening, so the log entry and the position both refer
        // to the watch that was chosen.
        const QString key = watchKey();
        if (SelectWatchType()) {
            refreshWatches(key);
            logWatch(booking(), key, "Edit Watch", etView);
        }
    } catch (const std::exception &e) {
        if (list->isEditing()) list->cancel();
        warn(e, "actEditWatchExecute");
    }
    UpdateActions();
}

void TfrmTvxInmRecView::actSuspendWatchExecute() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *list = t->qryTvxWatchLog;
    db::DataSet *log = t->qryOfficerLog;
    try {
        if (!haveWatches(list)) return;
        // This one reading decides the whole run: which log code is used, whether a reason is
        // asked, and the value stored at the end.
        const bool suspended = list->fieldByName(QStringLiteral("Suspend"))->asBoolean();
        const QString setting =
            suspended ? QStringLiteral("WatchUnsuspendLogCodeKey") : QStringLiteral("WatchSuspendLogCodeKey");
        // Without the shared settings the key is empty, which ends in the message below.
        const QString codeKey =
            dtmSharedINI ? dtmSharedINI->GetStringValue(QStringLiteral("Tarvex"), setting, QString()) : QString();
        db::DataSet *b = booking();
        db::Connection &c = *t->dbJAIL;
        // The READUNCOMMITTED hint lets the lookup read without waiting for locks held by other
        // transactions.
        const auto code = c.rows(QStringLiteral("SELECT LogCode, CodeDesc FROM CfgLog (READUNCOMMITTED) WHERE "
                                                "UniqueKey = :KEY"),
                                 {{QStringLiteral("KEY"), codeKey}});
        // A setting left blank and a key with no matching CfgLog row end the same way, before
        // anything is written.
        if (codeKey.isEmpty() || code.isEmpty()) {
            ui::MessageBox::information(QStringLiteral(
                "The watch suspension status cannot be changed.  The log code to use for "
                "suspension/unsuspension has not been set in Jail Configuration.  "));
            return;
        }
        // The reason is asked before anything is written, so that no transaction waits on it.
        QString reason;
        // Only suspending asks for a reason; giving up the memo leaves the watch as it was.
        // Unsuspending goes straight on.
        if (!suspended && !EnterMemo(QStringLiteral("Suspend Watch Log Reason"), reason)) return;

        const QString key = watchKey();
        const QString bookNo = CurrentRowText(b, "BOOKNO");
        const QString perNo = watchOfficer();
        TOfficerLogDorm dorm;
        // A booking without a cell keeps the default dorm, whose code and description are then
        // written to the entry.
        if (!CurrentRowText(b, "CellKey").isEmpty()) dorm = BookingCellDorm(c, bookNo);
        // The entry, its number and the watch's new state are stored together or not at all.
        QList<db::Connection *> databases{t->dbJAIL};
        // The log number is drawn through dtmMastCfg, so its connection joins the unit along with
        // the jail database.
        if (dtmMastCfg) databases << dtmMastCfg->dbCFG;
        db::UnitOfWork unit(databases);
        try {
            QString number;
            // Without a number the method leaves before the commit, with neither the log nor the
            // watch touched.
            if (!dtmMastCfg || !dtmMastCfg->GetNextNumber(QStringLiteral("JLG"), QString(), number)) return;
            if (!log->isActive()) log->open();
            log->append();
            auto set = [log](const char *name, const QVariant &v) { log->fieldByName(QLatin1String(name))->setValue(v); };
            // One reading of the clock feeds DATE, TIME and OccurrenceDateTime, so they can't
            // disagree. At 14:35 on 3 March, DATE holds 3 March 00:00 and the other two the full
            // moment.
            const QDateTime now = TdtmTarvex::Now();
            set("JailLogNo", number);
            set("DATE", QDateTime(now.date(), QTime(0, 0)));
            set("TIME", now);
            // When unsuspending, no reason was asked, so LogEntry isn't set.
            if (!suspended) set("LogEntry", reason);
            set("Officer", dtmAccess ? dtmAccess->GetEmployeeNameByPerNo(perNo) : QString());
            set("PerNo", perNo);
            set("UserName", t->xsTvxUserName);
            set("Priority", false);
            set("LogCode", code.first().value(0));
            set("CodeDesc", code.first().value(1));
            set("FaciCode", t->xsFacilityID);
            set("Facility", t->xsFacilityDesc);
            set("DoormsCode", dorm.Code);
            set("DoormsDesc", dorm.Desc);
            set("OccurrenceDateTime", now);
            set("WatchLogFKey", key);
            // A null cell number leaves CellNo unset instead of storing an empty text.
            if (!b->fieldByName(QStringLiteral("CellNo"))->isNull()) set("CellNo", CurrentRowText(b, "CellNo"));
            log->post();
            if (!list->isEditing()) list->edit();
            // Flips the state read at the start: false becomes true, and true becomes false.
            list->fieldByName(QStringLiteral("Suspend"))->setValue(!suspended);
            list->post();
            // Must follow both posts, or the entry and the new state would not be part of what is
            // committed.
            unit.commit();
        } catch (...) {
            // Both datasets leave edit mode before the error goes on to the outer handler, which
            // shows it. Otherwise a later append or edit would meet a half-filled row.
            if (log->isEditing()) log->cancel();
            if (list->isEditing()) list->cancel();
            throw;
        }
        // Runs only after the commit. StatusFlag isn't set here, so the list is read again to show
        // its stored value.
        refreshWatches(key);
    } catch (const std::exception &e) {
        warn(e, "actSuspendWatchExecute");
    }
    UpdateActions();
}

void TfrmTvxInmRecView::actWatchCompleteExecute() {
    db::DataSet *list = dtmTarvex->qryTvxWatchLog;
    try {
        if (!haveWatches(list)) return;
        const QString key = watchKey();
        list->edit();
        // End time, officer and flag are posted in one edit, so a watch isn't marked complete
        // without them. Once Complete is set, WatchCommandsEnabled turns off Edit, Suspend and
        // Complete for it.
        list->fieldByName(QStringLiteral("WatchEnd"))->setValue(TdtmTarvex::Now());
        list->fieldByName(QStringLiteral("WatchEndPerNo"))->setValue(watchOfficer());
        list->fieldByName(QStringLiteral("Complete"))->setValue(true);
        list->post();
        refreshWatches(key);
    } catch (const std::exception &e) {
        if (list->isEditing()) list->cancel();
        warn(e, "actWatchCompleteExecute");
    }
    UpdateActions();
}

void TfrmTvxInmRecView::actPrintWatchExecute() {
    TdtmTarvex *t = dtmTarvex;
    try {
        // The printout is tested here as well as in updateWatchActions, because the next line
        // calls it directly.
        if (!haveWatches(t->qryTvxWatchLog) || !RecordViewPrintouts().WatchLog) return;
        RecordViewPrintouts().WatchLog(t->xsFacilityID, QString(), watchKey(), t->xsTvxUserName, false);
    } catch (const std::exception &e) {
        warn(e, "actPrintWatchExecute");
    }
}
