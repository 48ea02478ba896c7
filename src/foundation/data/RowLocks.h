#pragma once
// The record locks of every row a multi-row delete or rewrite touches, taken before it touches any:
// a row that another workstation (or another dataset of this one) holds refuses the whole change
// with the lock's message (EKvxDBLockError). The locks are let go by their keys when the holder
// goes, so the rows the change deleted are let go as well.
#include "platform/db/Params.h"
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}
class TKvxCustomMSQuery;

class TRowLocks {
public:
    // `ours`: datasets of the caller whose lock on a row counts as taken here (the row the caller
    // is editing itself).
    explicit TRowLocks(db::Connection *connection, QList<const TKvxCustomMSQuery *> ours = {});
    ~TRowLocks();
    TRowLocks(const TRowLocks &) = delete;
    TRowLocks &operator=(const TRowLocks &) = delete;

    // Locks every row of `table` (a plain table name) matching `condition`, SQL that our own code
    // builds from fixed column names with its values in `params`. A row held here already is
    // skipped. Raises EKvxDBLockError at the first row held elsewhere; what was taken stays held
    // until the holder goes.
    void take(const QString &table, const QString &condition, const db::Params &params = {});
    // Gives every lock back, the last taken first.
    void releaseAll();

private:
    bool heldByOurs(const QString &key) const;

    struct Held {
        QString table, key;
    };
    db::Connection *m_connection;
    QList<const TKvxCustomMSQuery *> m_ours;
    QList<Held> m_held;
    QSet<QString> m_names; // table and key, upper case
};
