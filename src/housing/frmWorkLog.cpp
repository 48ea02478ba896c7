/*
 * Shows a modal list of the work credit days logged for the booking in use, and lets a user with
 * the right add or delete them. ShowWorkLog builds the form, showEvent opens the list for the
 * booking number, and done closes it. The insert buttons ask for dates, run the date rules, ask
 * for a trusty status and only then write; the delete buttons confirm first. Changes go through
 * the list data set, get an entry in the transaction log and end in a reread. Range inserts and
 * the delete of all days run inside one transaction. Faults are caught in the handlers and shown
 * with the procedure's name.
 */
#include "frmWorkLog.h"
#include "HandlerFault.h"
#include "HousingGrid.h"
#include "booking/dtmTarvex.h"
#include "dtmWorkLog.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/UniqueKey.h"
#include "foundation/forms/frmDateEntry.h"
#include "foundation/forms/frmDateRangeEntry.h"
#include "foundation/signin/dtmAccess.h"
#include "platform/db/Formats.h"
#include "platform/ui/LookupDialog.h"
#include "platform/ui/MessageBox.h"
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <stdexcept>

// ShowWorkLog sets this for as long as the dialog runs and puts it back to null afterwards.
TfrmWorkLog *frmWorkLog = nullptr;

namespace {

// Builds the label a fault is shown with, so "FormShow" becomes "TfrmWorkLog.FormShow".
QString workLogProcedure(const char *name) {
    return QStringLiteral("TfrmWorkLog.") + QLatin1String(name);
}

// Blanks around the level and its letter case don't matter: " fa " passes, while an empty level or
// any other text does not.
bool workLogFull(const QString &level) {
    return level.trimmed().toUpper() == QLatin1String("FA");
}

QString workDayText(const QDate &d) {
    return db::formatDateTime(db::displayFormats().shortDateFormat, QDateTime(d, QTime(0, 0)));
}

// Days are stored and compared as midnight of the date, so a one-day check passes the same value
// for both bounds.
QDateTime workDayValue(const QDate &d) {
    return QDateTime(d, QTime(0, 0));
}

// A scratch count of the booking module.
int workLogCount(const QString &sql, const db::Params &params) {
    // A query without a row counts as 0, which DaysMayBeAdded reads as nothing standing in the
    // way.
    return dtmTarvex->ScratchFirstRow(sql, params, "Counted").value_or(0).toInt();
}

} // namespace

TfrmWorkLog::TfrmWorkLog(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmWorkLog"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setMinimumSize(438, 480);
    resize(560, 560);
    // FormCreate: the data module and the right.
    dtmWorkLog = new TdtmWorkLog(this);
    TdtmTarvex *t = dtmTarvex;
    // The level is kept on the shared booking module, where actFormCaptionUpdate reads it, so it
    // has to be set before the first caption update at the end of this constructor.
    t->xsEditWorkLogAccess =
        dtmAccess->GetAccessLevel(t->xsTvxUserName, QStringLiteral("JAIL"), QStringLiteral("TARVEX"),
                                  QStringLiteral("EditWorkRecords"));

    auto *top = new QVBoxLayout(this);
    dbgWorkLog = NewHousingGridInChars(this, "dbgWorkLog", dtmWorkLog->qryWorkLog_Select,
                                {{"WorkLogDate", "Days of Work Credit", 15},
                                 {"TrustyType", "Trusty Status", 5},
                                 {"TrustyTypeDescription", "Trusty Description", 30}});
    dbgWorkLog->setSelectionMode(QAbstractItemView::SingleSelection);
    top->addWidget(dbgWorkLog, 1);
    auto button = [this](const char *name, const char *caption) {
        auto *b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    bbInsert = button("bbInsert", "&Insert Date");
    bbInsertRange = button("bbInsertRange", "Insert Date &Range");
    bbDelete = button("bbDelete", "&Delete Selected Date");
    bbDeleteAll = button("bbDeleteAll", "Delete &All");
    bbClose = button("bbClose", "&Close");
    // Two rows: the adding and deleting buttons side by side fit the narrowest window.
    auto *adds = new QHBoxLayout;
    adds->addWidget(bbInsert);
    adds->addWidget(bbInsertRange);
    adds->addStretch();
    auto *deletes = new QHBoxLayout;
    deletes->addWidget(bbDelete);
    deletes->addWidget(bbDeleteAll);
    deletes->addStretch();
    deletes->addWidget(bbClose);
    top->addLayout(adds);
    top->addLayout(deletes);
    connect(bbInsert, &QPushButton::clicked, this, &TfrmWorkLog::bbInsertClick);
    connect(bbInsertRange, &QPushButton::clicked, this, &TfrmWorkLog::bbInsertRangeClick);
    connect(bbDelete, &QPushButton::clicked, this, &TfrmWorkLog::bbDeleteClick);
    connect(bbDeleteAll, &QPushButton::clicked, this, &TfrmWorkLog::bbDeleteAllClick);
    connect(bbClose, &QPushButton::clicked, this, [this] { done(ui::Close); });
    // Title and buttons follow the list through its signals, so a row added or removed in the
    // middle of a transaction already changes the count in the title.
    db::DataSet *list = dtmWorkLog->qryWorkLog_Select;
    for (auto signal : {&db::DataSet::dataReset, &db::DataSet::opened, &db::DataSet::closed})
        connect(list, signal, this, &TfrmWorkLog::actFormCaptionUpdate);
    connect(list, &db::DataSet::rowInserted, this, &TfrmWorkLog::actFormCaptionUpdate);
    connect(list, &db::DataSet::rowRemoved, this, &TfrmWorkLog::actFormCaptionUpdate);
    // The list isn't opened by this constructor but by showEvent, so this first call is there
    // mainly for the button states and the inmate's name.
    actFormCaptionUpdate();
}

// The data module was given this form as its owner, so it can outlive this body and go with the
// base class. Cutting the connections here keeps a late signal from the list from calling a slot
// on a form that is already half destroyed.
TfrmWorkLog::~TfrmWorkLog() {
    if (dtmWorkLog) dtmWorkLog->qryWorkLog_Select->disconnect(this);
}

// Read afresh from the booking row on each call, not remembered. The list's parameter, the date
// rules and new rows all take their number from here, so they agree as long as the booking in use
// stays the same.
QString TfrmWorkLog::BookNo() const {
    return dtmTarvex->xsJailTableInUse->fieldByName(QStringLiteral("BookNo"))->asString();
}

// The list is closed before its parameter changes and then opened again, so each show reads the
// rows of the current booking. If that fails, the fault is shown and the form stays up, with the
// title counting 0 rows when the list isn't active.
void TfrmWorkLog::showEvent(QShowEvent *e) {
    TVtxThemeForm::showEvent(e);
    try {
        db::DataSet *list = dtmWorkLog->qryWorkLog_Select;
        list->close();
        list->setParam(QStringLiteral("BookNo"), BookNo());
        list->open();
    } catch (const std::exception &ex) {
        ShowHandlerFault(ex, workLogProcedure("FormShow"));
    }
    actFormCaptionUpdate();
}

// The Close button comes through here, and so do Escape and the window's close box, because
// QDialog routes them to done. A fault while closing the list is shown but doesn't keep the dialog
// open.
void TfrmWorkLog::done(int r) {
    try {
        if (dtmWorkLog) dtmWorkLog->qryWorkLog_Select->close();
    } catch (const std::exception &e) {
        ShowHandlerFault(e, workLogProcedure("FormClose"));
    }
    TVtxThemeForm::done(r);
}

// Runs as a slot as well as by direct call, so it catches its own faults: an exception must not
// travel back through the signal that called it. An inactive list counts as 0 rows.
void TfrmWorkLog::actFormCaptionUpdate() {
    try {
        TdtmTarvex *t = dtmTarvex;
        const db::DataSet *b = t->xsJailTableInUse;
        const db::DataSet *list = dtmWorkLog ? dtmWorkLog->qryWorkLog_Select : nullptr;
        const int rows = list && list->isActive() ? list->recordCount() : 0;
        setWindowTitle(QStringLiteral("Work Log for ") + b->fieldByName(QStringLiteral("FName"))->asString() +
                       QLatin1Char(' ') + b->fieldByName(QStringLiteral("LName"))->asString() +
                       QStringLiteral(" - ") + QString::number(rows) + QStringLiteral(" record(s)."));
        // Both levels must be full, the one for work records and the user's general one. With
        // either missing, the four buttons that change data are disabled and the list can only be
        // viewed.
        const bool edit = workLogFull(t->xsEditWorkLogAccess) && workLogFull(t->xsTvxAccessLevel);
        for (QPushButton *btn : {bbInsert, bbInsertRange, bbDelete, bbDeleteAll})
            btn->setEnabled(edit);
    } catch (const std::exception &e) {
        ShowHandlerFault(e, workLogProcedure("actFormCaptionUpdate"));
    }
}

// --- the rules --------------------------------------------------------------------------------

bool TfrmWorkLog::DaysMayBeAdded(const QDate &start, const QDate &end, bool range) {
    // Both bounds count, and a single logged day refuses the whole range: with 3 May logged, 1 to
    // 5 May is turned down, while 4 to 5 May passes. The range flag only picks the wording of the
    // message. READUNCOMMITTED lets the count include rows that another connection has written but
    // not yet committed.
    const QString bookNo = BookNo();
    const int logged =
        workLogCount(QStringLiteral("SELECT COUNT(*) AS Counted FROM WorkLog (READUNCOMMITTED) WHERE "
                                    "BookNo = :BookNo AND dbo.JustTheDate(WorkLogDate) BETWEEN :StartDate "
                                    "AND :EndDate"),
                     {{QStringLiteral("BookNo"), bookNo},
                      {QStringLiteral("StartDate"), workDayValue(start)},
                      {QStringLiteral("EndDate"), workDayValue(end)}});
    if (logged > 0) {
        ui::MessageBox::information(
            range ? QStringLiteral(
                        "The inmate has already been assigned a work log record between the selected "
                        "dates.  Please select another date range.")
                  : QStringLiteral("The inmate has already been assigned a work log record for the selected "
                                   "date.  Please select another date."));
        return false;
    }
    // Only a current booking has its book date checked.
    const int early =
        workLogCount(QStringLiteral("SELECT COUNT(*) AS Counted FROM TARVEX (READUNCOMMITTED) WHERE "
                                    "BookNo = :BookNo AND ((:StartDate < dbo.JustTheDate(BookDate)) OR "
                                    "(:EndDate < dbo.JustTheDate(BookDate)))"),
                     {{QStringLiteral("BookNo"), bookNo},
                      {QStringLiteral("StartDate"), workDayValue(start)},
                      {QStringLiteral("EndDate"), workDayValue(end)}});
    // The comparison is strict, so the book date itself is allowed: for a booking of 10 May, a
    // start on 10 May passes and one on 9 May is refused. A booking with no row in the queried
    // table counts 0 and passes.
    if (early > 0) {
        ui::MessageBox::information(
            QStringLiteral("A work log entry cannot be added before the inmate's book "
                           "date.  Please ensure this is the correct inmate."));
        return false;
    }
    return true;
}

// The lookup works on the shared status table itself, and the choice is read from that table's
// current row once the dialog is accepted. On false the two output strings are left untouched, and
// callers stop before anything is written.
bool TfrmWorkLog::ChooseTrustyStatus(QString &status, QString &description) {
    db::DataSet *statuses = dtmJAILCFG->qryCFGTRUSTYSTATUS;
    if (!statuses->isActive()) statuses->open();
    ui::LookupDialog dlg(statuses, QStringLiteral("Select Trusty Status"),
                         {{QStringLiteral("TRUSTY_STATUS"), QStringLiteral("Status"), 7},
                          {QStringLiteral("TRUSTY_STATUS_DESC"), QStringLiteral("Description"), 50}},
                         false, this);
    if (dlg.exec() != QDialog::Accepted || statuses->isEmpty()) return false;
    status = statuses->fieldByName(QStringLiteral("TRUSTY_STATUS"))->asString().trimmed();
    description = statuses->fieldByName(QStringLiteral("TRUSTY_STATUS_DESC"))->asString().trimmed();
    return true;
}

// Adds one row to the list and posts it; checking the day and writing the log entry are left to
// the caller. The two key fields each get a key of their own.
void TfrmWorkLog::AddDay(const QDate &day, const QString &status, const QString &description) {
    db::DataSet *list = dtmWorkLog->qryWorkLog_Select;
    list->append();
    try {
        list->fieldByName(QStringLiteral("BookNo"))->setValue(BookNo());
        list->fieldByName(QStringLiteral("WorkLogDate"))->setValue(workDayValue(day));
        list->fieldByName(QStringLiteral("TrustyType"))->setValue(status);
        list->fieldByName(QStringLiteral("TrustyTypeDescription"))->setValue(description);
        list->fieldByName(QStringLiteral("WorkLogId"))->setValue(NewUniqueKey());
        list->fieldByName(QStringLiteral("UniqueKey"))->setValue(NewUniqueKey());
        list->post();
    } catch (...) {
        // Any failure, whether in a field or in the post, takes the list out of its unfinished
        // insert before the error goes on. Without this the reread that follows a rollback would
        // meet a half-filled row.
        list->cancel();
        throw;
    }
}

// Runs the work as a unit and passes a failure on to the button handler, which shows it. Callers
// reread the list themselves after success; here that happens only on failure.
void TfrmWorkLog::InOneTransaction(const std::function<void()> &work) {
    try {
        db::inTransaction(*dtmWorkLog->dbJAIL, work);
    } catch (...) {
        Reread(); // rows rolled back leave the list
        throw;
    }
}

void TfrmWorkLog::Reread() {
    dtmWorkLog->qryWorkLog_Select->refresh();
    actFormCaptionUpdate();
}

// --- the buttons ------------------------------------------------------------------------------

void TfrmWorkLog::bbInsertClick() {
    try {
        const QDate day = EnterDate(QStringLiteral("Work Log"), QStringLiteral("Set date for Work Credit."),
                                    QDate::currentDate());
        // An invalid date ends the action quietly, with no message. Nothing has been written up to
        // the choice of status, so each of these early returns leaves the log as it was.
        if (!day.isValid()) return;
        if (!DaysMayBeAdded(day, day, false)) return;
        QString status, description;
        if (!ChooseTrustyStatus(status, description)) return;
        AddDay(day, status, description);
        Reread();
        dtmTarvex->WriteTarvexTransLog(BookNo(), workDayText(day), {},
                                       QStringLiteral("Insert Date (Work Log)"), QStringLiteral("WORKLOG"),
                                       etAdd);
        // The lookup moved the shared status table to the chosen row; this puts it back at the
        // start for its next user.
        dtmJAILCFG->qryCFGTRUSTYSTATUS->first();
    } catch (const std::exception &e) {
        ShowHandlerFault(e, workLogProcedure("bbInsertClick"));
    }
}

void TfrmWorkLog::bbInsertRangeClick() {
    try {
        // Both dates start as today and are passed to the entry dialog, which hands the user's
        // choice back in the same variables.
        QDate start = QDate::currentDate(), end = start;
        if (EnterDateRange(QStringLiteral("Work Log"), QStringLiteral("Set date range for Work Credit."),
                           start, end) != ui::Ok)
            return;
        if (!start.isValid() || !end.isValid()) return;
        // Thrown, not shown here, so that the handler below reports it like any other fault. The
        // check must come before the day count and the loop, which both rely on start not being
        // after end.
        if (end < start) throw std::runtime_error("Starting Date must be less than Ending Date.");
        if (!DaysMayBeAdded(start, end, true)) return;
        QString status, description;
        if (!ChooseTrustyStatus(status, description)) return;
        // daysTo leaves out the first day, hence the 1: 3 to 5 May gives 2 + 1 = 3 records.
        const qint64 days = start.daysTo(end) + 1;
        // One or two days go in without a question; from three on the user must answer Yes. Status
        // and description are filled in by one arg call, so a percent sign in either text isn't
        // taken for another placeholder.
        if (days > 2 &&
            ui::MessageBox::ask(
                ui::BoxIcon::Warning,
                QStringLiteral("You are about to give this inmate %1 new Work Log records and they "
                               "all will be of type \"%2 - %3\".\r\n\r\nContinue?")
                    .arg(days)
                    .arg(status, description),
                {ui::Yes, ui::Cancel}) != ui::Yes)
            return;
        // The days of a range are added together or not at all.
        InOneTransaction([&] {
            // If the third of five days fails, AddDay cancels that row and the error leaves the
            // loop, so the remaining days are not tried. InOneTransaction then rereads the list,
            // and the two days already posted disappear from it.
            for (QDate day = start; day <= end; day = day.addDays(1)) {
                AddDay(day, status, description);
                dtmTarvex->WriteTarvexTransLog(BookNo(), workDayText(day), {},
                                               QStringLiteral("Insert Date Range (Work Log)"),
                                               QStringLiteral("TVXWORKLOG"), etAdd);
            }
        });
        Reread();
        dtmJAILCFG->qryCFGTRUSTYSTATUS->first();
    } catch (const std::exception &e) {
        ShowHandlerFault(e, workLogProcedure("bbInsertRangeClick"));
    }
}

void TfrmWorkLog::bbDeleteClick() {
    db::DataSet *list = dtmWorkLog->qryWorkLog_Select;
    try {
        if (!list->isActive() || list->isEmpty()) return;
        if (!ui::MessageBox::confirm(
                QStringLiteral("Are you sure you want to delete the selected Work Log record?")))
            return;
        // Booking number and day are taken from the row before it is removed, because afterwards
        // the list stands on another row or on none and the log entry would name the wrong day.
        const QString bookNo = list->fieldByName(QStringLiteral("BookNo"))->asString();
        const QString day = workDayText(list->fieldByName(QStringLiteral("WorkLogDate"))->asDate());
        list->remove();
        dtmTarvex->WriteTarvexTransLog(bookNo, day, {}, QStringLiteral("Delete Date (Work Log)"),
                                       QStringLiteral("TVXWORKLOG"), etDelete);
        Reread();
    } catch (const std::exception &e) {
        ShowHandlerFault(e, workLogProcedure("bbDeleteClick"));
    }
}

void TfrmWorkLog::bbDeleteAllClick() {
    db::DataSet *list = dtmWorkLog->qryWorkLog_Select;
    try {
        if (ui::MessageBox::ask(
                ui::BoxIcon::Warning,
                QStringLiteral("You are about to remove ALL Work Log records for the inmate.\r\n"
                               "Continue?"),
                {ui::Yes, ui::Cancel}) != ui::Yes)
            return;
        // The question comes first, so an empty list also asks and then ends here without a
        // change.
        if (!list->isActive() || list->isEmpty()) return;
        // Every day goes, or none.
        InOneTransaction([&] {
            // The loop doesn't step forward: each remove must take the current row out of the list
            // and leave the next one current, and the loop ends when no row is left. A remove that
            // fails has to throw, or the loop would not end. It covers the rows the list holds,
            // which were opened for one booking.
            list->first();
            while (!list->isEmpty()) {
                const QString bookNo = list->fieldByName(QStringLiteral("BookNo"))->asString();
                const QString day = workDayText(list->fieldByName(QStringLiteral("WorkLogDate"))->asDate());
                list->remove();
                dtmTarvex->WriteTarvexTransLog(bookNo, day, {},
                                               QStringLiteral("Delete Date Range (Work Log)"),
                                               QStringLiteral("TVXWORKLOG"), etDelete);
            }
        });
        Reread();
    } catch (const std::exception &e) {
        ShowHandlerFault(e, workLogProcedure("bbDeleteAllClick"));
    }
}

// --- entry ------------------------------------------------------------------------------------

void ShowWorkLog() {
    try {
        frmWorkLog = new TfrmWorkLog(nullptr);
        // The guard frees the form however the block is left, including by an exception, and
        // clears the global pointer before the delete, so nothing can reach the form through it
        // while it is being destroyed.
        struct Free {
            ~Free() { delete std::exchange(frmWorkLog, nullptr); }
        } free;
        frmWorkLog->exec();
    } catch (const std::exception &e) {
        ShowHandlerFault(e, workLogProcedure("ShowWorkLog"));
    }
}
