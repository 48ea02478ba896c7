/*
 * Datasets that take a named record lock before a row is edited or deleted and give it back when
 * the work on that row ends. CreateRecordLock builds the name from database, table and the row's
 * UniqueKey value and keeps it in FLockTableName, which the post, cancel, close and delete steps
 * share to find what to release. An edit holds its lock across calls until post, cancel or close,
 * while a delete takes and frees its lock within one call. A refusal leaves as EKvxDBLockError
 * before the base class edits or deletes. The search query instead rewrites its own SELECT and
 * ORDER BY from a table name and a chosen index.
 */
#include "foundation/data/KvxMSQuery.h"
#include "platform/db/Dialect.h"
#include "platform/db/Formats.h"
#include "platform/db/RecordLocks.h"
#include "platform/db/Sql.h"
#include "platform/os/LoginName.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

QString KvxComputerName() { return QSysInfo::machineHostName(); }

// The account from the operating system: the environment's USER can be empty or say anything.
QString KvxUserName() { return os::processLoginName(); }

QString KvxProgramName() { return QFileInfo(QCoreApplication::applicationFilePath()).fileName(); }

EKvxDBLockError::EKvxDBLockError(const QString &message, const QString &databaseName, const QString &tableName,
                                 const QString &uniqueKey, const QString &computerName, const QString &userName,
                                 const QString &programName, const QDateTime &timeLocked)
    : db::Error(message), DatabaseName(databaseName), TableName(tableName), UniqueKey(uniqueKey),
      ComputerName(computerName), UserName(userName), ProgramName(programName), TimeLocked(timeLocked) {}

TKvxCustomMSQuery::TKvxCustomMSQuery(QObject *owner, db::Connection *connection) : db::DataSet(connection, owner) {}

// Exceptions stop here because one leaving a destructor would end the program. Closing normally
// frees the lock through doClose already; the second drop then finds an empty name and does
// nothing.
TKvxCustomMSQuery::~TKvxCustomMSQuery() {
    try {
        close();
        DropRecordLock();
    } catch (...) {
    }
}

// The row's own names, whatever the statement's spelling: "FROM jail.dbo.tarvex" and "FROM TARVEX"
// on the jail's connection, or "FROM Jail..TARVEX" on another one, lock one row alike.
QString TKvxCustomMSQuery::LockName(const QString &key) const {
    const db::TableRef t =
        db::tableReference(updateTableReference(), connection() ? connection()->databaseName() : QString());
    // Database and table are upper-cased but the key goes in as given: table tarvex in database
    // jail with key a1 gives [tempdb].[dbo].[##LOCK-JAIL.TARVEX.a1].
    return QStringLiteral("[tempdb].[dbo].[##LOCK-") + t.database.toUpper() + '.' + t.table.toUpper() + '.' + key +
           ']';
}

// Takes the lock on the current row or throws. With locking switched off, no connection, a closed
// dataset or no UniqueKey field, it returns without a lock, and the edit or delete goes on
// unlocked.
void TKvxCustomMSQuery::CreateRecordLock() {
    db::Field *key = isActive() ? findField(QStringLiteral("UniqueKey")) : nullptr;
    if (!RecordLocksMake || !key || !connection()) {
        FLockTableName.clear();
        return;
    }
    const QString keyText = key->asString();
    const QString name = LockName(keyText);
    // The row this dataset is editing: its own lock, never a refusal.
    if (name == FLockTableName && db::recordLockHeld(*connection(), name)) return;
    // The holder's details travel with the lock request, so that another workstation that is
    // refused can be told who has the row and since when.
    db::LockHolder me;
    me.databaseName = connection()->databaseName();
    me.tableName = updateTable();
    me.uniqueKey = keyText;
    me.computerName = KvxComputerName();
    me.userName = KvxUserName();
    me.programName = KvxProgramName();
    me.timeLocked = QDateTime::currentDateTime();
    db::LockHolder holder;
    // A refusal takes nothing and keeps the name of a lock the dataset holds, which its own post,
    // cancel or close frees.
    if (!db::tryRecordLock(*connection(), name, me, &holder)) throw BuildLockError(name);
    // Recorded only once the lock is granted, since a non-empty name is what later steps take as
    // proof that there is something to release.
    FLockTableName = name;
}

void TKvxCustomMSQuery::InsertLockRow(const QString &) {
    // The holder row is written together with the lock itself (CreateRecordLock).
}

// Can be called repeatedly and without a lock. A failed release is swallowed and the name cleared
// all the same, so cleanup after a post, cancel or close does not raise an error of its own.
void TKvxCustomMSQuery::DropRecordLock() {
    if (RecordLocksMake && connection() && !FLockTableName.isEmpty()) {
        try {
            db::releaseRecordLock(*connection(), FLockTableName);
        } catch (...) {
        }
    }
    FLockTableName.clear();
}

QString TKvxCustomMSQuery::LockLostMessage() {
    return QStringLiteral("The record lock was lost: the connection that held it ended, and another workstation "
                          "may have changed the record since. Your changes were not saved; cancel them and edit "
                          "the record again.");
}

// Returns the error for the caller to throw. The holder is looked up afresh; if none is found or
// the lookup fails, the error carries the bare refusal text and empty details.
EKvxDBLockError TKvxCustomMSQuery::BuildLockError(const QString &lockName) {
    QString msg = QStringLiteral("The requested lock could not be granted.");
    EKvxDBLockError e(msg, {}, {}, {}, {}, {}, {}, {});
    try {
        if (auto h = db::recordLockHolder(*connection(), lockName)) {
            const QString crlf = QStringLiteral("\r\n");
            const db::DisplayFormats &df = db::displayFormats();
            msg += crlf + crlf + QStringLiteral("The record is already being edited.") + crlf +
                   QStringLiteral("     User Name: ") + h->userName + crlf + QStringLiteral("     Computer Name: ") +
                   h->computerName + crlf + QStringLiteral("     Program Name: ") + h->programName + crlf +
                   QStringLiteral("     Time Locked: ") +
                   db::formatDateTime(df.shortDateFormat + ' ' + df.longTimeFormat, h->timeLocked) + crlf +
                   QStringLiteral("     Table Name: ") + h->tableName;
            e = EKvxDBLockError(msg, h->databaseName, h->tableName, h->uniqueKey, h->computerName, h->userName,
                                h->programName, h->timeLocked);
        }
    } catch (...) {
        // the refusal keeps what it has
    }
    return e;
}

// Finds out by trying: it starts an edit, which takes the lock, and cancels it at once, which
// gives it back. A dataset that is already editing answers true without the trial, as the cancel
// would discard its changes. Any failure to start the edit counts as locked, not just a refused
// lock.
bool TKvxCustomMSQuery::IsLocked() {
    if (!RecordLocksMake) return false;
    if (!isActive() || isEmpty()) return false;
    if (isEditing()) return true;
    try {
        edit();
        cancel();
        return false;
    } catch (...) {
        return true;
    }
}

void TKvxCustomMSQuery::doEdit() {
    // Must be read before CreateRecordLock, which fills the name in.
    const bool held = !FLockTableName.isEmpty();
    CreateRecordLock();
    try {
        db::DataSet::doEdit();
    } catch (...) {
        // Only a lock this edit took: one held before belongs to the edit that took it.
        if (!held) DropRecordLock();
        throw;
    }
}

void TKvxCustomMSQuery::doDelete() {
    // Stays outside the try: a refusal took nothing, so it must not run into the drop below and
    // free a lock the dataset held before.
    CreateRecordLock();
    try {
        db::DataSet::doDelete();
    } catch (...) {
        DropRecordLock();
        throw;
    }
    DropRecordLock();
}

void TKvxCustomMSQuery::doPost() {
    // A lock that vanished with its session (a server restart, a dropped connection) may have let
    // another workstation change the row meanwhile: the post is refused rather than written over it.
    if (!wasInserting() && RecordLocksMake && connection() && !FLockTableName.isEmpty() &&
        !db::recordLockHeld(*connection(), FLockTableName))
        throw db::Error(LockLostMessage());
    // The lock is kept until the write has succeeded. If the base post throws, the row stays
    // locked for another attempt or a cancel.
    db::DataSet::doPost();
    if (!wasInserting()) DropRecordLock();
}

void TKvxCustomMSQuery::doCancel() {
    db::DataSet::doCancel();
    if (!wasInserting()) DropRecordLock();
}

void TKvxCustomMSQuery::doClose() {
    db::DataSet::doClose();
    DropRecordLock();
}

void TKvxMSStoredProc::ExecProc() {
    if (!connection()) throw db::Error(QStringLiteral("%1: no connection").arg(objectName()));
    connection()->callProcedure(StoredProcName, params());
}

// Closing first also keeps LoadIndexDefs from reopening the query, so it is left closed for the
// caller to open. An empty name stops here with SQL and index definitions unchanged.
void TKvxMSSearchQuery::SetTableName(const QString &tableIn) {
    close();
    const QString table = tableIn.trimmed();
    m_table = table;
    if (table.isEmpty()) return;
    // A statement that already addresses this table, in whatever letter case, is kept with its own
    // columns and conditions; otherwise a plain SELECT * replaces it.
    if (!sql().trimmed().isEmpty() && db::updateTableOf(sql()).compare(table, Qt::CaseInsensitive) == 0) {
        LoadIndexDefs();
        return;
    }
    setSqlLines({QStringLiteral("SELECT *"), QStringLiteral("FROM ") + table});
    LoadIndexDefs();
}

// Replaces the definitions with the table's indexes as the connection reports them, opening the
// connection if needed and reopening the dataset if it was open. A name that is not a plain
// identifier, such as dbo.TARVEX, ends with an empty list.
void TKvxMSSearchQuery::LoadIndexDefs() {
    if (!connection() || m_table.isEmpty()) return;
    const bool wasOpen = isActive();
    close();
    if (!connection()->isOpen()) connection()->open();
    QList<TKvxIndexDef> defs;
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (plain.match(m_table).hasMatch()) {
        for (const db::IndexInfo &i : connection()->indexes(m_table))
            defs << TKvxIndexDef{i.name, i.columns.join(';'), true, false};
    }
    m_indexDefs = defs;
    if (wasOpen) open();
}

// Orders the query by the columns of the named index; an empty name passes an empty order instead.
// The name must match exactly, and one that differs only in letter case is refused with its own
// message.
void TKvxMSSearchQuery::SetIndexName(const QString &name) {
    m_indexName = name;
    const bool wasOpen = isActive();
    if (name.isEmpty()) {
        setSql(db::withOrderBy(sql(), QString()));
    } else {
        const TKvxIndexDef *def = nullptr;
        for (const TKvxIndexDef &d : m_indexDefs)
            if (d.Name == name) def = &d;
        if (!def) {
            for (const TKvxIndexDef &d : m_indexDefs)
                if (d.Name.compare(name, Qt::CaseInsensitive) == 0)
                    throw db::Error(QStringLiteral("IndexName entered is not in IndexDefs."));
            throw db::Error(QStringLiteral("Index '%1' not found").arg(name));
        }
        QStringList cols = def->Fields.split(';', Qt::SkipEmptyParts);
        // DESC applies to one column in SQL, so it is added to each: "A;B" becomes "A DESC, B
        // DESC".
        if (def->Descending) {
            for (QString &c : cols) {
                c.remove('"');
                c += QStringLiteral(" DESC");
            }
        }
        setSql(db::withOrderBy(sql(), cols.join(QStringLiteral(", "))));
    }
    if (wasOpen) open();
}
