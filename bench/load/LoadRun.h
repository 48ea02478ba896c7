#pragma once
// A load run: workstation processes, each the program started headless and signed in as its own
// officer, working an officer's day on one site for a bounded time; then their logs summed up per
// operation and the site's invariants checked.
//
// A workstation writes one line per operation and one per action it saw committed to its log:
//   COST <tab> operation <tab> ms in database statements <tab> ms of the process's CPU <tab> statements
//   OP <tab> operation <tab> milliseconds <tab> outcome [<tab> text]
//   COMMIT <tab> kind keys...            (sitecheck::Committed::line())
// The outcome is "ok" or an error kind: "lock" (refused by a lock or by another user's change,
// with the text the officer read), "deadlock", "serialisation", "timeout", "other". An error that
// reached the officer as the database's own text (not a retry, not the program's own words)
// is marked raw: "raw-deadlock" and so on.
#include "SiteInvariants.h"
#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

class QTextStream;

namespace load {

// The officers the workstations sign in as: LOAD01, LOAD02, ...
QString userName(int workstation);
QString password();

struct SiteSpec {
    QString siteDir;
    QString pg; // PostgreSQL server fragment with its Server Database; empty: SQLite
    int current = 2000;
    int released = 250000;
    int workstations = 50;
};

// Builds the site when it is missing (generated bookings, the load run's cells and beds), brings
// an existing one up to the schema, and makes sure each workstation's officer can sign in.
void prepareSite(const SiteSpec &spec, QTextStream *log = nullptr);

struct WorkstationOptions {
    QString siteDir;
    int index = 1;       // 1-based; also the officer
    int workstations = 1; // how many work at once (each books its own share of the index's people)
    int seconds = 60;    // the working time, after start-up
    int thinkMs = 300;   // the officer's pause between operations (0..2x, random)
    quint64 seed = 1;
    QString logPath;
    // When set: the workstation logs READY once signed in, and its day begins when this file
    // exists (every workstation signed in), so that the day's figures are not those of the
    // others' start-ups.
    QString startSignal;
};

// The body of a workstation process: runs the program's start-up with a scripted sign-in, works
// until its time is up, frees everything. Answers the process's exit code (0 when it could work).
int runWorkstation(const WorkstationOptions &options);

// The figures of one operation over all workstations.
struct OperationFigures {
    std::vector<double> ms; // successful ones
    // Of the same ones, over the whole operation: the time spent in database statements (the
    // server's work and the wait for it) and the workstation's own CPU time. What is left of
    // the time is the wait for a CPU: with many workstations on one machine, that is the machine.
    std::vector<double> dbMs, cpuMs;
    // The successful ones after each workstation's first of this operation: the first pays for
    // what a workstation sets up once (sessions opened, windows built for the first time).
    std::vector<double> laterMs;
    QMap<QString, int> errors; // kind -> count
    QMap<QString, QString> firstText; // kind -> the first text seen
};

struct Summary {
    QMap<QString, OperationFigures> operations;
    QList<sitecheck::Committed> committed;
    QStringList problems; // unreadable logs, workstations that did not start
    int rawErrors() const; // deadlocks, serialisation failures and time-outs that reached an officer
    // The table: operation, count, median, p95, p99, errors by kind; budgets marked.
    QString table() const;
    // Operations whose p95 is over their budget.
    QStringList overBudget() const;
};

Summary readLogs(const QStringList &paths);
double percentile(std::vector<double> v, double p);
// The budget of an operation's p95 in milliseconds.
double budgetOf(const QString &operation);

} // namespace load
