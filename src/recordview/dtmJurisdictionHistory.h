#pragma once
// The jurisdiction billing module: the billing periods of a booking held for another agency (rows
// of JurisdictionHistory), on its own jail connection. Created by the jurisdiction dialog or by
// CloseBillingRecord and freed by them.
#include <QDateTime>
#include <QObject>

class TKvxConfigInfo;
class TKvxSQLDatabase;
class TKvxMSQuery;
namespace db {
class Connection;
class DataSource;
} // namespace db

class TdtmJurisdictionHistory : public QObject {
    Q_OBJECT
public:
    explicit TdtmJurisdictionHistory(QObject *owner = nullptr);
    ~TdtmJurisdictionHistory() override;

    TKvxConfigInfo *KvxConfigInfo = nullptr;
    TKvxSQLDatabase *dbJAIL = nullptr;                    // "JAIL"
    TKvxMSQuery *qryJurisdictionHistory_Select = nullptr; // the periods of :BookNo by start
    db::DataSource *dsJurisdictionHistory_Select = nullptr;

    // Ends the open period of the booking at that moment, on `connection` (none: the module's
    // own). A booking has at most one open period: more than one row changed is refused (and the
    // caller's transaction rolls back). Answers the rows changed (0 or 1).
    int CloseOpenPeriod(const QString &bookNo, const QDateTime &end, db::Connection *connection = nullptr);
    // A new open period; exactly one row must be written.
    void InsertPeriod(const QString &bookNo, const QString &mniNo, const QDateTime &start,
                      const QString &code, const QString &name, const QString &comments,
                      db::Connection *connection = nullptr);
};

extern TdtmJurisdictionHistory *dtmJurisdictionHistory;

// The end of a billing period closed now: the release date and time of the booking in use, else
// the present moment.
QDateTime BillingEndMoment();
// Ends the booking's open billing period at the release moment of the booking in use (now when it
// has no release date). Joins the caller's transaction when a connection is given. A failure is
// shown as a warning, unless it ran inside the caller's transaction: then it is raised so that the
// caller rolls back. The module is freed in every case.
void CloseBillingRecord(const QString &bookNo, db::Connection *connection = nullptr);
