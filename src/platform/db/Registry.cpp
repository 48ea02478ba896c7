#include "Registry.h"
#include "Connection.h"
#include <QDateTime>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <deque>

namespace db {
namespace {

std::deque<ScalarFunction> &functions() {
    static std::deque<ScalarFunction> f;
    return f;
}

QHash<QString, Procedure> &procedures() {
    static QHash<QString, Procedure> p;
    return p;
}

// The server's own functions that portable statements may call.
void registerBuiltins() {
    static bool done = false;
    if (done) return;
    done = true;
    ScalarFunction getdate;
    getdate.name = QStringLiteral("GETDATE");
    getdate.argCount = 0;
    getdate.deterministic = false;
    getdate.sqlite = [](FunctionContext &, const QVariantList &) { return QVariant(QDateTime::currentDateTime()); };
    getdate.postgresDefinition = QStringLiteral(
        "CREATE OR REPLACE FUNCTION public.getdate() RETURNS timestamp(3) LANGUAGE sql VOLATILE AS "
        "$$ SELECT localtimestamp(3) $$");
    functions().push_back(getdate);

    ScalarFunction newid;
    newid.name = QStringLiteral("NEWID");
    newid.argCount = 0;
    newid.deterministic = false;
    newid.sqlite = [](FunctionContext &, const QVariantList &) {
        return QVariant(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    };
    newid.postgresDefinition = QStringLiteral(
        "CREATE OR REPLACE FUNCTION public.newid() RETURNS text LANGUAGE sql VOLATILE AS "
        "$$ SELECT upper(gen_random_uuid()::text) $$");
    functions().push_back(newid);
}

} // namespace

void registerFunction(const ScalarFunction &f) {
    registerBuiltins();
    for (auto &existing : functions()) {
        if (existing.name.compare(f.name, Qt::CaseInsensitive) == 0 && existing.argCount == f.argCount) {
            existing = f;
            return;
        }
    }
    functions().push_back(f);
}

QList<const ScalarFunction *> registeredFunctions() {
    registerBuiltins();
    QList<const ScalarFunction *> out;
    for (const auto &f : functions()) out.append(&f);
    return out;
}

void installFunctions(Connection &c) {
    if (c.backend() != Backend::PostgreSQL) return;
    if (!c.isOpen()) c.open();
    for (const ScalarFunction *f : registeredFunctions()) {
        if (f->postgresDefinition.isEmpty()) continue;
        // Definitions are our own fixed text: run as written, not through the statement mapper.
        QSqlQuery q(c.sqlDatabase());
        if (!q.exec(f->postgresDefinition))
            throw Error(QStringLiteral("Cannot create function %1: %2").arg(f->name, q.lastError().text()));
    }
}

void registerProcedure(const QString &name, Procedure p) { procedures().insert(name.toLower(), std::move(p)); }

Procedure findProcedure(const QString &name) {
    QString n = name;
    // Accept owner and database prefixes: KvxAdmin.dbo.kvxsp_Login
    const int dot = int(n.lastIndexOf('.'));
    if (dot >= 0) n = n.mid(dot + 1);
    return procedures().value(n.toLower());
}

} // namespace db
