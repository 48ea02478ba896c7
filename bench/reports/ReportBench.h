// What the report benches share: their console, medians, the generated site they build once and
// reuse, and their command line.
#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <vector>

namespace reportbench {

QTextStream &out();
double median(std::vector<double> v);

// Builds the generated site into dir (and the PostgreSQL database dbName when pg is given) the
// first time or with rebuild; afterwards brings it up to the current schema.
void ensureSite(const QString &dir, const QString &pg, const QString &dbName, int current, int released,
                bool rebuild);

struct Options {
    QString dir;
    QString pg;
    int runs = 5;
    int current = 2000;
    int released = 2000;
    bool rebuild = false;
};

// An option of one bench alone: its name, whether it takes a value, and what it does with it.
struct Extra {
    QString name;
    bool takesValue = true;
    std::function<void(const QString &)> apply;
};

// Reads the shared options (defaults in o) and the bench's own; prints usage and returns false on
// anything else.
bool parseArguments(const QStringList &args, const QString &usage, Options &o, const std::vector<Extra> &extra = {});

} // namespace reportbench
