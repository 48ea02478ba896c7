#pragma once
// The state corrections inspection statistics: the population by the status of each booking's
// highest case, adults / other / juveniles, sex and race. Counted either from the daily snapshots
// the statistics service stores in TVXDOCTOTALS (over a range) or from the facility's inmates of
// now. Everything is counted in memory from one read: no work table is shared with another
// workstation printing the same report at the same time.
#include "KvxReportModule.h"
#include <QDateTime>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace report {
class Report;
}

// One person-snapshot (or one person of now) as the report counts it.
struct TDocPerson {
    QVariant Status, StatusDesc, Adult, Juvenile, Sex, Race;
    int Count = 1;         // alike rows read as one
    bool Withheld = false; // its status is a sealed case's this user may not see
};

// One line of the report: a case status within a section, with its counts.
struct TDocGroup {
    enum Section { Adults, Other, Juveniles };
    QVariant Status, StatusDesc, Adult, Juvenile;
    bool Withheld = false; // the "Unknown" line: statuses withheld from this user
    Section section = Adults;
    bool heading = false; // the section's heading prints above this line
    int total = 0, female = 0, male = 0, unknownSex = 0;
    std::vector<int> races; // one per race column
};

class TDocStatisticsReport : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TDocStatisticsReport(QObject *owner = nullptr);
    ~TDocStatisticsReport() override;

    QString xsFacilityDesc;
    // The audit row of a print (the booking module's writer); unset: the module's own.
    std::function<void(const QString &Note2)> WriteAudit;

    // "Specify Date Range": asks the range, then counts the snapshots in it (or today's
    // population when there are none yet).
    void DateRangeReport();
    void DateRangeReport(const QDateTime &Start, const QDateTime &End);
    // "As of Now".
    void AsOfNowReport();

    // The counting, for the layout and for callers that want the figures.
    // The lines are the distinct status/adult/juvenile of `groupRows` in the report's order; their
    // counts come from `countRows` (the same rows but for the as-of-now report over snapshots).
    static std::vector<TDocGroup> CountGroups(std::vector<TDocPerson> groupRows,
                                              const std::vector<TDocPerson> &countRows,
                                              const QStringList &raceCodes);
    std::vector<TDocPerson> ReadSnapshots(const QDateTime *start, const QDateTime &end);
    std::vector<TDocPerson> ReadCurrentPopulation();
    QStringList RaceCodes();
    int SnapshotCount();

    std::unique_ptr<report::Report> rptDOC;

private:
    bool run(bool asOfNow, const QDateTime &start, const QDateTime &end);
    void buildLayout(bool asOfNow, bool fromSnapshots, const QDateTime &start, const QDateTime &end,
                     const std::vector<TDocGroup> &groups, const QStringList &races);
};
