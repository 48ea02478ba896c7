#pragma once
// Internal to the data layer: the record locks of one site as one backend keeps them. What is
// common to every backend (which locks this process holds, reconnecting) is in RecordLocks.cpp.
#include "RecordLocks.h"
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantList>
#include <optional>

namespace db {

class LockStore {
public:
    virtual ~LockStore() = default;
    // Takes `name`; false, with `holder` filled when it can be read, when another session holds it.
    virtual bool take(const QString &name, const LockHolder &me, LockHolder *holder) = 0;
    virtual void release(const QString &name) = 0;
    virtual std::optional<LockHolder> holder(const QString &name) = 0;
    // Whether the store still holds `name`, which it took: a lock vanishes with the session that
    // holds it.
    virtual bool holds(const QString &name) = 0;
    // Whether the store's own connection still works.
    virtual bool alive() = 0;
};

// The holder columns in their order, as the stores' tables have them.
extern const char *const kLockHolderColumns;
LockHolder lockHolderFrom(const QSqlQuery &q);
// The values of the holder columns, cut to the columns' sizes.
QVariantList lockHolderValues(const LockHolder &me);
void checkLockQuery(QSqlQuery &q, bool ok);
// Opens a store's connection; on failure removes it and raises.
void openLockConnection(QSqlDatabase &db, const QString &qtName);

} // namespace db
