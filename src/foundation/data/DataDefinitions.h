#pragma once
// What the data layer relies on before the first statement runs: the table definitions compiled
// into the program (declared column names, types, sizes and defaults: PostgreSQL answers names in
// lower case and its column types do not tell a bit from a smallint or money from a number), the
// server functions and the procedures of sign-in and numbering. The program's start-up loads them
// first; the site set-up and the test fixtures load them through this same routine.
#include <QStringList>

// Loads and registers them once per process; later calls do nothing. Throws db::Error when a
// compiled-in definition is faulty, registering none of them.
void LoadDataDefinitions();

// The logical databases that the compiled-in definitions describe (after LoadDataDefinitions).
QStringList ShippedDatabaseNames();
