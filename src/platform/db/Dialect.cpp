/*
 * Finds the shared dialect object for a backend value, a Backend name or a whole connection string
 * by walking one list. The connection string lookup goes through the lookup by name and turns its
 * nullptr into an Error, so callers of either dialectOf() get a usable reference or an exception.
 */
#include "Dialect.h"
#include "Connection.h"

namespace db {

const Dialect &sqliteDialect();   // SqliteDialect.cpp
const Dialect &postgresDialect(); // PostgresDialect.cpp

namespace {
// Every backend the layer knows; the first is the one a connection string without a Backend
// pair means.
const QList<const Dialect *> &dialects() {
    // Built on the first lookup, so it does not depend on the order in which static objects of
    // other files are initialized.
    static const QList<const Dialect *> all{&sqliteDialect(), &postgresDialect()};
    return all;
}
} // namespace

bool Dialect::isNamed(const QString &backendValue) const {
    return backendValue.compare(name(), Qt::CaseInsensitive) == 0;
}

const Dialect *dialectNamed(const QString &backendValue) {
    for (const Dialect *d : dialects())
        if (d->isNamed(backendValue)) return d;
    return nullptr;
}

const Dialect &dialectOf(Backend backend) {
    for (const Dialect *d : dialects())
        if (d->backend() == backend) return *d;
    throw Error(QStringLiteral("No dialect for backend %1").arg(int(backend)));
}

const Dialect &dialectOf(const QString &connectionString) {
    const QString b = cstr::value(connectionString, QStringLiteral("Backend"), dialects().first()->name());
    if (const Dialect *d = dialectNamed(b)) return *d;
    throw Error(QStringLiteral("Unknown database backend '%1' in the connection string.").arg(b));
}

} // namespace db
