#pragma once
// Numbers of a booking's child records, unique within their parent: the highest stored integer of
// that kind within the parent plus one (1 for the first), written with the kind's prefix and at
// least three or four digits ("CASE%.4d": CASE0001, CASE10000).
//
// A number is computed from the rows already stored, not reserved. Two rules keep two
// workstations from storing the same number:
// - each child table has a unique index on the parent keys and the integer, so a second row with
//   a number already stored is refused by the database, whoever writes it;
// - every new row takes its number in the transaction that stores it, through InsertWithNextNumber:
//   the draw and the caller's insert form one step that no other workstation can interleave (one
//   transaction, serialised per parent: on SQLite the write lock that BEGIN IMMEDIATE takes, on
//   PostgreSQL a transaction-scoped advisory lock on the kind and parent), drawn again when the
//   insert still meets a number stored meanwhile by a writer outside this rule.
// The TvxGetNext... routines answer the number a new row would take now, to show while the officer
// fills it in; it is provisional. A dataset given NumberNewRows draws again as it posts the row.
// A new kind is one row in the kinds table and an enumerator here.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class TKvxConfigInfo;
class TKvxSQLDatabase;
class TKvxMSQuery;

namespace db {
class Connection;
class DataSet;
} // namespace db

enum class TvxNumberKind {
    Case,
    Charge,
    Event,
    Ticket,
    Medical,
    Move,
    Property,
    PropItem,
    MedSvc,
    FollowUp,
    LabTest,
    PresItem,
    Dispense,
};

// What a kind reads and writes.
struct TvxNumberKindInfo {
    TvxNumberKind kind;
    const char *operation; // TvxGetNextCaseNo
    const char *table;     // TVXCASE
    const char *intColumn; // CASEINT
    QStringList scope;     // the parent columns, in the order the operation takes them
    const char *format;    // "CASE%.4d"
    const char *numberColumn = nullptr; // CASENO: the number text, where the table keeps it
};
const TvxNumberKindInfo &NumberKindInfo(TvxNumberKind kind);
// The number text of an integer in the kind's format.
QString FormatChildNumber(TvxNumberKind kind, int value);

class TdtmJailGetNextNumber : public QObject {
    Q_OBJECT
public:
    explicit TdtmJailGetNextNumber(QObject *owner = nullptr);
    ~TdtmJailGetNextNumber() override;

    TKvxConfigInfo *KvxConfigInfo = nullptr;
    TKvxSQLDatabase *dbJAIL = nullptr; // program ID "JAIL"
    bool xbBuiltWithDBConnected = false;

    // One query per kind, named "qry" + "Max" + the integer column (qryMaxCaseInt).
    TKvxMSQuery *Query(TvxNumberKind kind) const;

    // Each answers the next number and sets the out parameter to its integer; on a failure it
    // shows the error and answers an empty text, leaving the out parameter as it was.
    QString TvxGetNextCaseNo(const QString &BookNo, int &NextCaseInt);
    QString TvxGetNextChargeNo(const QString &BookNo, const QString &CaseNo, int &NextChargeInt);
    QString TvxGetNextEventNo(const QString &BookNo, int &NextEventInt);
    QString TvxGetNextTicketNo(const QString &BookNo, const QString &EventNo, int &NextTicketInt);
    QString TvxGetNextMedicalNo(const QString &BookNo, int &NextMedicalInt);
    QString TvxGetNextMoveNo(const QString &BookNo, int &NextMoveInt);
    QString TvxGetNextPropertyNo(const QString &BookNo, int &NextPropertyInt);
    QString TvxGetNextPropItemNo(const QString &BookNo, const QString &PropertyNo, int &NextPropItemInt);
    QString TvxGetNextMedSvcNo(const QString &BookNo, const QString &MedVisitNo, int &NextMedSvcInt);
    QString TvxGetNextFollowUpNo(const QString &BookNo, const QString &MedVisitNo, int &NextFollowUpInt);
    QString TvxGetNextLabTestNo(const QString &BookNo, const QString &MedVisitNo, int &NextLabTestInt);
    QString TvxGetNextPresItemNo(const QString &BookNo, const QString &MedVisitNo, const QString &PrescrptNo,
                                 int &NextPresItemInt);
    QString TvxGetNextDispenseNo(const QString &BookNo, const QString &MedVisitNo, const QString &PrescrptNo,
                                 const QString &PresItemNo, int &NextDispenseInt);

    // The same for any kind; `scope` holds the parent keys in the kind's order. Throws db::Error
    // (nothing shown) on a failure.
    QString NextNumber(TvxNumberKind kind, const QStringList &scope, int &next);

    // Draws the next number and calls `insert` with it, which must store the child row on
    // `connection` (by default this module's: the same session as every jail connection of the
    // program). Runs in its own transaction, or in a savepoint of the caller's. Answers the number
    // stored and sets `next` to its integer. Throws db::Error when the draw or the insert fails
    // (after undoing both); the caller then refuses the new row.
    QString InsertWithNextNumber(TvxNumberKind kind, const QStringList &scope,
                                 const std::function<void(const QString &number, int value)> &insert,
                                 int *next = nullptr, db::Connection *connection = nullptr);

private:
    QString reported(TvxNumberKind kind, const QStringList &scope, int &next);
    QList<TKvxMSQuery *> m_queries;
};

extern TdtmJailGetNextNumber *dtmJailGetNextNumber;

// Draws the kind's next number within the parent `scope` (the parent keys in the kind's order) and
// calls `insert` with its text and integer, which must store the row on `connection`; the two run
// as one step in a transaction of their own, or in a savepoint of the caller's. Answers the number
// stored. Throws db::Error when the draw or the insert fails (after undoing both).
QString InsertWithNextNumber(db::Connection &connection, TvxNumberKind kind, const QStringList &scope,
                             const std::function<void(const QString &number, int value)> &insert,
                             int *next = nullptr);

// Every new row that `dataSet` posts takes the kind's next number as it is stored: its number and
// integer fields are set by InsertWithNextNumber, the parent keys read from its own fields. When
// the stored number differs from the one the row showed, `renumbered` hears both (the row shows the
// stored one by then), so a module can follow it.
void NumberNewRows(db::DataSet &dataSet, TvxNumberKind kind,
                   const std::function<void(const QString &shown, const QString &stored)> &renumbered = {});
