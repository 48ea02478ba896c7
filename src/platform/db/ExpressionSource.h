#pragma once
// Internal to the data layer: what an expression column of a SELECT takes its values from, for a
// backend that declares no type for an expression (SQLite), so that a date computed by the
// statement is typed as PostgreSQL types it.
#include <QString>
#include <functional>

namespace db {

// The declared type shared by every value result column `column` (of `columnCount`) of `sql` can
// take; "" when the statement does not say. The statement is read for the column's expression:
//   MIN(x) MAX(x) COALESCE(x, y) IFNULL(x, y) NULLIF(x, ...)      the operands
//   CASE ... THEN x ... ELSE y END                                the results
//   (x)   (SELECT x ...)                                          x
//   q.c   (a column of a derived table "(SELECT ...) q")          that table's expression for c
//   f(...)                                                        functionType("f")
//   NULL and parameters                                           any type: left out
// down to plain columns, whose type `declaredType` answers for the statement with the column put
// in place of the expression ("" where the backend declares none). Operands of different types,
// a literal or any other expression (arithmetic, other functions) answer "".
QString expressionSourceType(const QString &sql, int column, int columnCount,
                             const std::function<QString(const QString &statement)> &declaredType,
                             const std::function<QString(const QString &function)> &functionType);

} // namespace db
