#pragma once
// Server functions and stored procedures that statements call, provided by the data layer for
// both backends: scalar functions are registered on every SQLite session and created in
// PostgreSQL by installFunctions(); procedures run in C++ inside a transaction.
#include "Params.h"
#include "Sql.h"
#include <QVariant>
#include <functional>

namespace db {

class Connection;

// What a SQLite function implementation may use: statements on the calling session.
class FunctionContext {
public:
    virtual ~FunctionContext() = default;
    virtual QVariant scalar(const QString &portableSql, const QVariantList &args) = 0;
};

struct ScalarFunction {
    QString name; // as called, without owner: JustTheDate
    int argCount = 0;
    bool deterministic = true;
    std::function<QVariant(FunctionContext &, const QVariantList &)> sqlite;
    QString postgresDefinition; // full CREATE OR REPLACE FUNCTION ... text (schema public)
};

void registerFunction(const ScalarFunction &f);
QList<const ScalarFunction *> registeredFunctions();
// Grows with every registration: SQLite sessions opened before one take it up at their next
// statement.
int functionRegistrations();

// Creates (or replaces) every registered function in the server database of `c`; false when the
// backend keeps no functions in the server (they are registered on each session as it opens).
bool installFunctions(Connection &c);

using Procedure = std::function<void(Connection &, Params &)>;
// Whether calling the procedure opens a transaction around it (a savepoint inside the caller's),
// or the procedure opens its own where it needs one, so that slow work before that (a password
// hash) holds no lock.
enum class ProcedureTransaction { Around, Own };
void registerProcedure(const QString &name, Procedure p,
                       ProcedureTransaction transaction = ProcedureTransaction::Around);
struct RegisteredProcedure {
    Procedure run; // empty when not registered
    ProcedureTransaction transaction = ProcedureTransaction::Around;
};
RegisteredProcedure findProcedure(const QString &name);

} // namespace db
