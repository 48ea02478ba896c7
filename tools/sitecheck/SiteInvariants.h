#pragma once
// The invariants of a whole site that no mix of officers' actions may break, checked from the
// stored rows: each booking in exactly one of the current and the released tables, the name
// index's in-jail flags, cell counters and bed flags against the inmates housed, property
// containers against their items, the numbers drawn highest-plus-one unique and without gaps,
// no record lock left behind (to be checked once every workstation has ended), and every action
// a workstation saw committed still found.
#include <QList>
#include <QString>
#include <QStringList>

namespace sitecheck {

// One action a workstation saw committed, as it logs it: a kind and the keys that find its rows.
//   booking BOOKNO | release BOOKNO | case BOOKNO CASENO | charge BOOKNO CASENO CHARGENO
//   property BOOKNO PROPERTYNO | item BOOKNO PROPERTYNO PROPITEMNO | cell BOOKNO CELLKEY
//   checkout BOOKNO | checkin BOOKNO
struct Committed {
    QString kind;
    QStringList keys;
    QString line() const { return kind + QLatin1Char(' ') + keys.join(QLatin1Char(' ')); }
    static Committed fromLine(const QString &line); // the inverse of line()
};

struct Finding {
    QString rule; // one of the rule names below
    QString detail;
};

struct Result {
    QStringList rules; // the rules checked, in order
    QList<Finding> findings;
    bool ok() const { return findings.isEmpty(); }
    int count(const QString &rule) const;
    // One line per rule: "ok" or the number of findings and the first few of them.
    QString text() const;
};

struct Options {
    bool locks = true; // only when no workstation of the site runs any more
    QList<Committed> committed;
};

// Rule names.
inline constexpr const char *kOneTable = "booking in exactly one of current and history";
inline constexpr const char *kIndexFlags = "name-index flags";
inline constexpr const char *kCellCounts = "cell counters";
inline constexpr const char *kBedFlags = "bed flags";
inline constexpr const char *kContainers = "container statuses";
inline constexpr const char *kNumbers = "numbers unique and without gaps";
inline constexpr const char *kLocks = "no record lock left";
inline constexpr const char *kNothingLost = "nothing lost";

// Checks the site in `siteDir` (its configuration file names the databases). Throws db::Error
// when the site cannot be read.
Result checkSite(const QString &siteDir, const Options &options = {});

} // namespace sitecheck
