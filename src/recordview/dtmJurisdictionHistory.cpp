/*
 * Stores the billing periods of a booking in JurisdictionHistory and offers them as a query for
 * display. A period is open while its EndDate is null; closing fills in its end, and inserting
 * adds a new open one. Both write on the connection the caller passes, or on the module's own when
 * none is given. CloseBillingRecord is the short way to close a period: inside a transaction it
 * runs just the update there, otherwise it uses the module and then deletes it.
 */
#include "dtmJurisdictionHistory.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/UniqueKey.h"
#include "platform/db/DataSource.h"
#include "platform/db/Formats.h"
#include "platform/ui/MessageBox.h"

// Filled by CloseBillingRecord for the length of one call and cleared by the destructor, so test
// it for null before use.
TdtmJurisdictionHistory *dtmJurisdictionHistory = nullptr;

namespace {
// The caller's connection wins, so that a write can join its transaction; the cast gives both
// branches the same type.
db::Connection &on(db::Connection *given, TKvxSQLDatabase *own) {
    return given ? *given : *static_cast<db::Connection *>(own);
}
} // namespace

TdtmJurisdictionHistory::TdtmJurisdictionHistory(QObject *owner) : QObject(owner) {
    setObjectName(QStringLiteral("dtmJurisdictionHistory"));
    // The order matters: the database is created with this configuration object, and the query
    // with that database.
    KvxConfigInfo = new TKvxConfigInfo(this);
    dbJAIL = TKvxSQLDatabase::Create(this, QStringLiteral("dbJAIL"), QStringLiteral("JAIL"), KvxConfigInfo);
    qryJurisdictionHistory_Select =
        NewModuleQuery(this, "qryJurisdictionHistory_Select", dbJAIL,
                       QStringLiteral("SELECT * FROM JurisdictionHistory WHERE BookNo = :BookNo ORDER BY "
                                      "StartDate, StartTime"));
    qryJurisdictionHistory_Select->setUpdateTable(QStringLiteral("JurisdictionHistory"));
    // Runs after each open and is chained, so handlers already attached stay in place. Columns the
    // result lacks are skipped, since findField gives null for them.
    db::chainEvent(qryJurisdictionHistory_Select->afterOpen, [](db::DataSet &d) {
        const struct {
            const char *field, *label;
        } labels[] = {{"JurisdictionCode", "Jurisdiction Code"},
                      {"StartDate", "Start Date"},
                      {"StartTime", "Start Time"},
                      {"EndDate", "End Date"},
                      {"EndTime", "End Time"},
                      {"Comments", "Comments (double-click to view)"}};
        for (const auto &l : labels)
            if (db::Field *f = d.findField(QLatin1String(l.field))) f->displayLabel = QLatin1String(l.label);
        const db::DisplayFormats &formats = db::displayFormats();
        // The start of a period in the long form; its end as every other date.
        if (db::Field *f = d.findField(QStringLiteral("StartDate")))
            f->displayFormat = formats.longDateFormat;
        if (db::Field *f = d.findField(QStringLiteral("EndDate"))) f->displayFormat = formats.shortDateFormat;
        for (const char *time : {"StartTime", "EndTime"})
            if (db::Field *f = d.findField(QLatin1String(time))) f->displayFormat = formats.longTimeFormat;
    });
    dsJurisdictionHistory_Select = new db::DataSource(this, qryJurisdictionHistory_Select);
    dsJurisdictionHistory_Select->setObjectName(QStringLiteral("dsJurisdictionHistory_Select"));
}

TdtmJurisdictionHistory::~TdtmJurisdictionHistory() {
    // Clears the global only when it points here, so destroying another instance leaves it valid.
    if (dtmJurisdictionHistory == this) dtmJurisdictionHistory = nullptr;
}

namespace {
int closeOpenPeriodOn(db::Connection &c, const QString &bookNo, const QDateTime &end) {
    // Date and time go into separate columns. An end at 14:30 on 5 May is stored as EndDate 5 May
    // 00:00 and EndTime 30 December 1899 14:30, that day being the zero date of Delphi date-times.
    const int n = c.execute(QStringLiteral("UPDATE JurisdictionHistory SET EndDate = :EndDate, EndTime = "
                                           ":EndTime WHERE BOOKNO = :BookingNumber AND EndDate IS NULL"),
                            {{QStringLiteral("EndDate"), QDateTime(end.date(), QTime(0, 0))},
                             {QStringLiteral("EndTime"), QDateTime(QDate(1899, 12, 30), end.time())},
                             {QStringLiteral("BookingNumber"), bookNo}});
    // No open period is accepted and returns 0; two or more are an error. The update has already
    // run by then, so taking it back is up to the transaction around it.
    if (n > 1)
        throw db::Error(
            QStringLiteral("Failed to close the open jurisdiction billing period. [RowsAffected = %1]")
                .arg(n));
    return n;
}
} // namespace

int TdtmJurisdictionHistory::CloseOpenPeriod(const QString &bookNo, const QDateTime &end,
                                             db::Connection *connection) {
    return closeOpenPeriodOn(on(connection, dbJAIL), bookNo, end);
}

// Sets no end, so the new period is open. Close the previous one first: with two open periods, the
// next close would count 2 rows and throw.
void TdtmJurisdictionHistory::InsertPeriod(const QString &bookNo, const QString &mniNo,
                                           const QDateTime &start, const QString &code, const QString &name,
                                           const QString &comments, db::Connection *connection) {
    const int n =
        on(connection, dbJAIL)
            .execute(
                QStringLiteral("INSERT INTO JurisdictionHistory (BookNo, MNINo, StartDate, StartTime, "
                               "JurisdictionCode, Jurisdiction, Comments, UniqueKey) VALUES (:BookingNumber, "
                               ":MNINumber, :StartDate, :StartTime, :JurisdictionCode, :Jurisdiction, "
                               ":Comments, :UniqueKey)"),
                {{QStringLiteral("BookingNumber"), bookNo},
                 {QStringLiteral("MNINumber"), mniNo},
                 {QStringLiteral("StartDate"), QDateTime(start.date(), QTime(0, 0))},
                 {QStringLiteral("StartTime"), QDateTime(QDate(1899, 12, 30), start.time())},
                 {QStringLiteral("JurisdictionCode"), code},
                 {QStringLiteral("Jurisdiction"), name},
                 {QStringLiteral("Comments"), comments},
                 {QStringLiteral("UniqueKey"), NewUniqueKey()}});
    // Exactly one row must have been added; a count of 0 is treated as a failure too.
    if (n != 1)
        throw db::Error(
            QStringLiteral("Failed to add the jurisdiction billing period. [RowsAffected = %1]").arg(n));
}

// The release moment of the booking in use, or the present when there is none. A release date of 5
// May without a time gives 5 May 00:00; a time without a date is ignored and the clock is used.
QDateTime BillingEndMoment() {
    db::DataSet *b = dtmTarvex ? dtmTarvex->xsJailTableInUse : nullptr;
    if (b && b->isActive()) {
        const db::Field *relDate = b->findField(QStringLiteral("RELDATE"));
        const db::Field *relTime = b->findField(QStringLiteral("RELTIME"));
        if (relDate && !relDate->isNull())
            return QDateTime(relDate->asDate(),
                             relTime && !relTime->isNull() ? relTime->asTime() : QTime(0, 0));
    }
    return TdtmTarvex::Now();
}

void CloseBillingRecord(const QString &bookNo, db::Connection *connection) {
    // Inside the caller's transaction the one statement runs there, without making the module.
    if (connection && connection->inTransaction()) {
        // Errors pass straight to the caller, who owns the transaction and must decide whether to
        // roll back; no message box holds it open.
        closeOpenPeriodOn(*connection, bookNo, BillingEndMoment());
        return;
    }
    if (!dtmJurisdictionHistory) dtmJurisdictionHistory = new TdtmJurisdictionHistory();
    try {
        dtmJurisdictionHistory->CloseOpenPeriod(bookNo, BillingEndMoment(), connection);
    } catch (const std::exception &e) {
        // The global is set to null before the object is destroyed, so it never points at a module
        // being deleted.
        delete std::exchange(dtmJurisdictionHistory, nullptr);
        if (connection && connection->inTransaction()) throw;
        // Outside a transaction the failure ends as a message and the function returns normally,
        // so the caller can't tell that the period wasn't closed.
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" / procedure: TfrmChangeJurisdiction.CloseBillingRecord"));
        return;
    }
    delete std::exchange(dtmJurisdictionHistory, nullptr);
}
