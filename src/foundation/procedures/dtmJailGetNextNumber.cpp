/*
 * Draws the number of a child record, such as a case or a charge, as the highest stored integer
 * under its parent keys plus one, and formats it as text. One table describes the kinds, and the
 * SQL, parameters and formats derive from it. The data module's TvxGetNext methods read the
 * maximum without a lock and report errors to the user. InsertWithNextNumber instead locks, draws,
 * inserts and commits in one step and draws again if the number was taken; NumberNewRows hooks
 * this second way into a data set's storing of new rows.
 */
#include "foundation/procedures/dtmJailGetNextNumber.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include <atomic>

TdtmJailGetNextNumber *dtmJailGetNextNumber = nullptr;

namespace {

// Looked up by position: the index of a row must equal the integer value of its kind, so a new
// kind goes to the same place here as in the enumeration. The scope columns run from the outermost
// parent inwards, and callers pass their keys in that order. Rows without a last entry have no
// text column that NumberNewRows could fill.
const QList<TvxNumberKindInfo> &kinds() {
    static const QList<TvxNumberKindInfo> k{
        {TvxNumberKind::Case, "TvxGetNextCaseNo", "TVXCASE", "CaseInt", {"BookNo"}, "CASE%.4d", "CaseNo"},
        {TvxNumberKind::Charge,
         "TvxGetNextChargeNo",
         "TVXCHARGE",
         "ChargeInt",
         {"BookNo", "CaseNo"},
         "CHRG%.4d",
         "ChargeNo"},
        {TvxNumberKind::Event, "TvxGetNextEventNo", "TVXEVENT", "EventInt", {"BookNo"}, "EVN%.4d", "EventNo"},
        {TvxNumberKind::Ticket,
         "TvxGetNextTicketNo",
         "TVXTICKET",
         "TicketInt",
         {"BookNo", "EventNo"},
         "TCK%.3d",
         "TicketNo"},
        {TvxNumberKind::Medical,
         "TvxGetNextMedicalNo",
         "TVXMEDI",
         "MedicalInt",
         {"BookNo"},
         "MED%.4d",
         "MedicalNo"},
        {TvxNumberKind::Move, "TvxGetNextMoveNo", "TVXMOVE", "MoveInt", {"BookNo"}, "MOV%.4d", "MoveNo"},
        {TvxNumberKind::Property,
         "TvxGetNextPropertyNo",
         "TVXIPROP",
         "PropertyInt",
         {"BookNo"},
         "PROP%.4d",
         "PropertyNo"},
        {TvxNumberKind::PropItem,
         "TvxGetNextPropItemNo",
         "TVXPITEMS",
         "PropItemInt",
         {"BookNo", "PropertyNo"},
         "PROPITEM%.4d",
         "PropItemNo"},
        {TvxNumberKind::MedSvc,
         "TvxGetNextMedSvcNo",
         "TVXMEDSVC",
         "MedSvcInt",
         {"BookNo", "MedVisitNo"},
         "MSVC%.3d"},
        {TvxNumberKind::FollowUp,
         "TvxGetNextFollowUpNo",
         "TVXMEDAPT",
         "FollowUpInt",
         {"BookNo", "MedVisitNo"},
         "FWUP%.3d"},
        {TvxNumberKind::LabTest,
         "TvxGetNextLabTestNo",
         "TVXMEDLAB",
         "LabTestInt",
         {"BookNo", "MedVisitNo"},
         "LABT%.3d"},
        {TvxNumberKind::PresItem,
         "TvxGetNextPresItemNo",
         "TVXPMITEM",
         "PresItemInt",
         {"BookNo", "MedVisitNo", "PrescrptNo"},
         "PRSI%.3d"},
        {TvxNumberKind::Dispense,
         "TvxGetNextDispenseNo",
         "TVXMDLOG",
         "DispenseInt",
         {"BookNo", "MedVisitNo", "PrescrptNo", "PresItem_No"},
         "DISP%.3d"},
    };
    return k;
}

// The parent condition: each scope column equal to the parameter of the same name.
QString scopeCondition(const TvxNumberKindInfo &k) {
    QStringList parts;
    for (const QString &c : k.scope)
        parts.append(c + QStringLiteral(" = :") + c);
    return parts.join(QLatin1String(" AND "));
}

// For Charge this gives SELECT MAX(ChargeInt) AS MaxChargeInt FROM TVXCHARGE WHERE BookNo =
// :BookNo AND CaseNo = :CaseNo.
QString maxSql(const TvxNumberKindInfo &k) {
    return QStringLiteral("SELECT MAX(%1) AS Max%1 FROM %2 WHERE %3")
        .arg(QLatin1String(k.intColumn), QLatin1String(k.table), scopeCondition(k));
}

// Pairs keys and columns by position. The check catches a wrong number of keys but not a wrong
// order, which would silently search under another parent.
db::Params scopeParams(const TvxNumberKindInfo &k, const QStringList &scope) {
    if (scope.size() != k.scope.size())
        throw db::Error(QStringLiteral("%1 takes %2 parent keys, not %3.")
                            .arg(QLatin1String(k.operation))
                            .arg(k.scope.size())
                            .arg(scope.size()));
    db::Params p;
    for (int i = 0; i < scope.size(); ++i)
        p.set(k.scope[i], scope[i]);
    return p;
}

} // namespace

const TvxNumberKindInfo &NumberKindInfo(TvxNumberKind kind) {
    return kinds()[int(kind)];
}

// The precision in the format is a minimum: case 7 gives CASE0007, and 12345 gives CASE12345
// uncut. Ticket numbers pad to three digits, so 7 gives TCK007.
QString FormatChildNumber(TvxNumberKind kind, int value) {
    return QString::asprintf(NumberKindInfo(kind).format, value);
}

TdtmJailGetNextNumber::TdtmJailGetNextNumber(QObject *owner) : QObject(owner) {
    setObjectName(QStringLiteral("dtmJailGetNextNumber"));
    KvxConfigInfo = new TKvxConfigInfo(this);
    KvxConfigInfo->setObjectName(QStringLiteral("KvxConfigInfo"));
    dbJAIL = TKvxSQLDatabase::Create(this, QStringLiteral("dbJAIL"), QStringLiteral("JAIL"), KvxConfigInfo);
    xbBuiltWithDBConnected = dbJAIL->isOpen();
    // One query per kind, appended in the order of the table, because Query() finds them by the
    // same index.
    for (const TvxNumberKindInfo &k : kinds()) {
        auto *q = new TKvxMSQuery(this, dbJAIL);
        q->setObjectName(QStringLiteral("qryMax") + QLatin1String(k.intColumn));
        q->RecordLocksMake = false;
        q->readOnly = true;
        q->setSql(maxSql(k));
        m_queries.append(q);
    }
    GuardBuiltWithDBConnected(Query(TvxNumberKind::Case), &xbBuiltWithDBConnected);
}

TdtmJailGetNextNumber::~TdtmJailGetNextNumber() {
    // Cleared only when it points to this object, so destroying a second instance leaves the
    // global one in place.
    if (dtmJailGetNextNumber == this) dtmJailGetNextNumber = nullptr;
}

TKvxMSQuery *TdtmJailGetNextNumber::Query(TvxNumberKind kind) const {
    return m_queries[int(kind)];
}

// Reserves nothing: two calls with no row stored in between answer the same number. It suits
// showing a likely number; to draw and store without a clash, use InsertWithNextNumber. Throws on
// failure and then leaves next untouched.
QString TdtmJailGetNextNumber::NextNumber(TvxNumberKind kind, const QStringList &scope, int &next) {
    const TvxNumberKindInfo &k = NumberKindInfo(kind);
    const db::Params p = scopeParams(k, scope);
    TKvxMSQuery *q = Query(kind);
    // The query object is reused from call to call, so a result left open is closed before the new
    // keys are set.
    q->close();
    for (const db::Param &x : p.items())
        q->setParam(x.name, x.value);
    q->open();
    // No rows of the kind yet: a null maximum, read as 0.
    const int value = int(q->field(0)->asInteger()) + 1;
    q->close();
    // With 1, 2 and 5 stored the answer is 6: gaps are not filled, but the number of a deleted
    // last row is given out again.
    next = value;
    return FormatChildNumber(kind, value);
}

// The common body of the TvxGetNext methods. An exception is logged and shown, not passed on: the
// caller sees an empty text and an unchanged next, so it has to test the text before using the
// integer.
QString TdtmJailGetNextNumber::reported(TvxNumberKind kind, const QStringList &scope, int &next) {
    const QString operation = QLatin1String(NumberKindInfo(kind).operation);
    try {
        int value = 0;
        const QString number = NextNumber(kind, scope, value);
        next = value;
        return number;
    } catch (const std::exception &e) {
        // Closing may fail as well, for instance on a lost connection; that second error is
        // dropped so that the first one is reported.
        try {
            Query(kind)->close();
        } catch (...) {
        }
        LogError(QStringLiteral("N/A"),
                 messageOf(e) + QStringLiteral(" / Procedure : TdtmJailGetNextNumber.") + operation);
        // Callers may have set a wait cursor, which should not stay while the user has a message
        // to answer.
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / procedure: TdtmJailGetNextNumber.") +
                                operation);
        return QString();
    }
}

// This and the following methods only name the kind and list the parent keys in the order of its
// scope columns.
QString TdtmJailGetNextNumber::TvxGetNextCaseNo(const QString &BookNo, int &NextCaseInt) {
    return reported(TvxNumberKind::Case, {BookNo}, NextCaseInt);
}
QString TdtmJailGetNextNumber::TvxGetNextChargeNo(const QString &BookNo, const QString &CaseNo,
                                                  int &NextChargeInt) {
    return reported(TvxNumberKind::Charge, {BookNo, CaseNo}, NextChargeInt);
}
QString TdtmJailGetNextNumber::TvxGetNextEventNo(const QString &BookNo, int &NextEventInt) {
    return reported(TvxNumberKind::Event, {BookNo}, NextEventInt);
}
QString TdtmJailGetNextNumber::TvxGetNextTicketNo(const QString &BookNo, const QString &EventNo,
                                                  int &NextTicketInt) {
    return reported(TvxNumberKind::Ticket, {BookNo, EventNo}, NextTicketInt);
}
QString TdtmJailGetNextNumber::TvxGetNextMedicalNo(const QString &BookNo, int &NextMedicalInt) {
    return reported(TvxNumberKind::Medical, {BookNo}, NextMedicalInt);
}
QString TdtmJailGetNextNumber::TvxGetNextMoveNo(const QString &BookNo, int &NextMoveInt) {
    return reported(TvxNumberKind::Move, {BookNo}, NextMoveInt);
}
QString TdtmJailGetNextNumber::TvxGetNextPropertyNo(const QString &BookNo, int &NextPropertyInt) {
    return reported(TvxNumberKind::Property, {BookNo}, NextPropertyInt);
}
QString TdtmJailGetNextNumber::TvxGetNextPropItemNo(const QString &BookNo, const QString &PropertyNo,
                                                    int &NextPropItemInt) {
    return reported(TvxNumberKind::PropItem, {BookNo, PropertyNo}, NextPropItemInt);
}
QString TdtmJailGetNextNumber::TvxGetNextMedSvcNo(const QString &BookNo, const QString &MedVisitNo,
                                                  int &NextMedSvcInt) {
    return reported(TvxNumberKind::MedSvc, {BookNo, MedVisitNo}, NextMedSvcInt);
}
QString TdtmJailGetNextNumber::TvxGetNextFollowUpNo(const QString &BookNo, const QString &MedVisitNo,
                                                    int &NextFollowUpInt) {
    return reported(TvxNumberKind::FollowUp, {BookNo, MedVisitNo}, NextFollowUpInt);
}
QString TdtmJailGetNextNumber::TvxGetNextLabTestNo(const QString &BookNo, const QString &MedVisitNo,
                                                   int &NextLabTestInt) {
    return reported(TvxNumberKind::LabTest, {BookNo, MedVisitNo}, NextLabTestInt);
}
QString TdtmJailGetNextNumber::TvxGetNextPresItemNo(const QString &BookNo, const QString &MedVisitNo,
                                                    const QString &PrescrptNo, int &NextPresItemInt) {
    return reported(TvxNumberKind::PresItem, {BookNo, MedVisitNo, PrescrptNo}, NextPresItemInt);
}
QString TdtmJailGetNextNumber::TvxGetNextDispenseNo(const QString &BookNo, const QString &MedVisitNo,
                                                    const QString &PrescrptNo, const QString &PresItemNo,
                                                    int &NextDispenseInt) {
    // The keys are matched by position, so PresItemNo reaches the column spelled PresItem_No.
    return reported(TvxNumberKind::Dispense, {BookNo, MedVisitNo, PrescrptNo, PresItemNo}, NextDispenseInt);
}

namespace {

// The next number of the kind within the parent, read under a lock that makes every other drawer of
// the same parent wait until this transaction ends, so the maximum is read after the previous
// holder's row was committed. `connection` must be inside a transaction.
int drawLocked(const TvxNumberKindInfo &k, const QStringList &scope, db::Connection &connection) {
    const db::Params p = scopeParams(k, scope);
    // The lock name joins table and parent keys, as in TvxChildNumber|TVXCHARGE|B1|C1, so draws
    // under different parents do not wait for each other. Upper case makes keys that differ only
    // in letter case share one lock.
    QString name = QStringLiteral("TvxChildNumber|") + QLatin1String(k.table);
    for (const QString &s : scope)
        name += QLatin1Char('|') + s.toUpper();
    connection.serialize(name);
    // With no rows the maximum is NULL, which converts to 0, so the first number is 1.
    return int(connection.scalar(maxSql(k), p).toLongLong()) + 1;
}

// Whether a row of the kind with this integer is stored within the parent.
bool numberStored(const TvxNumberKindInfo &k, const QStringList &scope, int value, db::Connection &c) {
    db::Params p = scopeParams(k, scope);
    // The parameter has a name unlike any scope column, so it cannot overwrite a parent key in p.
    p.set(QStringLiteral("TVXNUMBERVALUE"), value);
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 AND %3 = :TVXNUMBERVALUE")
                        .arg(QLatin1String(k.table), scopeCondition(k), QLatin1String(k.intColumn)),
                    p)
               .toInt() > 0;
}

} // namespace

// The insert callback must write through c, or its row falls outside the lock and the transaction.
// It may run up to five times, each time with a newly drawn number, so its other effects have to
// bear repeating. Returns the stored number; next may be null and is set only on success.
QString InsertWithNextNumber(db::Connection &c, TvxNumberKind kind, const QStringList &scope,
                             const std::function<void(const QString &, int)> &insert, int *next) {
    const TvxNumberKindInfo &k = NumberKindInfo(kind);
    if (!c.isOpen()) c.open();
    // Inside a caller's transaction each attempt gets a savepoint, so a failure undoes this
    // attempt alone and the caller's earlier work stays. Otherwise the attempt owns a whole
    // transaction.
    const bool outer = c.inTransaction();
    static std::atomic<int> counter{0};
    constexpr int kAttempts = 5;
    for (int attempt = 1;; ++attempt) {
        // A fresh name for each attempt keeps savepoints apart when the callback itself inserts a
        // numbered child.
        const QString savepoint = QStringLiteral("tvx_number_%1").arg(++counter);
        if (outer)
            c.execute(QStringLiteral("SAVEPOINT ") + savepoint);
        else
            c.startTransaction();
        // Stays 0 until a number is drawn; the handler below reads that as nothing to compare.
        int value = 0;
        try {
            value = drawLocked(k, scope, c);
            const QString number = FormatChildNumber(kind, value);
            insert(number, value);
            if (outer)
                c.execute(QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
            else
                c.commit();
            if (next) *next = value;
            return number;
        } catch (...) {
            try {
                if (outer) {
                    // Rolling back to a savepoint leaves it defined, so it is released as well;
                    // otherwise each failed attempt would leave one behind.
                    c.execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint);
                    c.execute(QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
                } else if (c.inTransaction()) {
                    c.rollback();
                }
            } catch (...) {
            }
            // Drawn again only when the number was stored meanwhile by a writer that did not take
            // the lock; any other failure goes to the caller.
            bool taken = false;
            // A failure before the draw, or in the fifth attempt, is not retried.
            if (value > 0 && attempt < kAttempts) {
                try {
                    // Asked after the rollback, so a row of this attempt is no longer counted and
                    // PostgreSQL accepts statements again. If the check itself fails, taken stays
                    // false and the original error goes out.
                    taken = numberStored(k, scope, value, c);
                } catch (...) {
                }
            }
            // Rethrows the error of the attempt, since the inner handlers have finished by now.
            // When the number was taken, the loop goes round: if another writer stored 8, the next
            // draw finds 8 as the maximum and gives 9.
            if (!taken) throw;
        }
    }
}

QString TdtmJailGetNextNumber::InsertWithNextNumber(TvxNumberKind kind, const QStringList &scope,
                                                    const std::function<void(const QString &, int)> &insert,
                                                    int *next, db::Connection *connection) {
    // The leading :: selects the free function; without it the call would look for this method.
    // With no connection given, the module's own database is used.
    return ::InsertWithNextNumber(connection ? *connection : *dbJAIL, kind, scope, insert, next);
}

void NumberNewRows(db::DataSet &dataSet, TvxNumberKind kind,
                   const std::function<void(const QString &, const QString &)> &renumbered) {
    // The hook outlives this call, so kind and the callback are captured by value.
    dataSet.storeNewRow = [kind, renumbered](db::DataSet &d, const std::function<void()> &store) {
        const TvxNumberKindInfo &k = NumberKindInfo(kind);
        // The parent keys are read from the row at the time of storing, so they must be filled in
        // by then.
        QStringList scope;
        for (const QString &column : k.scope)
            scope.append(d.fieldByName(column)->asString());
        db::Field *text = k.numberColumn ? d.findField(QLatin1String(k.numberColumn)) : nullptr;
        db::Field *integer = d.fieldByName(QLatin1String(k.intColumn));
        // Kept before the draw overwrites it, to tell afterwards whether the user was shown
        // another number.
        const QString shown = text ? text->asString() : QString();
        if (!d.connection()) throw db::Error(QStringLiteral("%1: no connection").arg(d.objectName()));
        const QString stored =
            ::InsertWithNextNumber(*d.connection(), kind, scope, [&](const QString &n, int v) {
                // Both fields are set before store() so that the saved row carries the drawn
                // number; a further attempt overwrites them with the next one.
                if (text) text->setValue(n);
                integer->setValue(v);
                store();
            });
        // Reached only after the row was stored. If CASE0007 was shown and CASE0008 stored, the
        // callback receives both, in that order; kinds without a text column never report.
        if (renumbered && text && stored != shown) renumbered(shown, stored);
    };
}
