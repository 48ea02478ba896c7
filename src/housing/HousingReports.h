#pragma once
// The printouts of the housing windows come from the report modules above this library; start-up
// registers them. A print button whose printout is not registered stays greyed.
#include <QString>
#include <functional>

namespace db {
class DataSet;
}

struct THousingReports {
    // Previews the layout over the rows of the dataset, from its first row.
    std::function<void(db::DataSet &)> HeadCountDiscrep; // booking rows of the head count check
    std::function<void(db::DataSet &)> LocationHistory;  // rows of qryTrackingHist
};

void SetHousingReports(THousingReports reports);
const THousingReports &HousingReports();

// A print button of the housing windows: the empty-list message, or the audit row (table and
// action) and the printout from the first row.
void PrintHousingRows(const std::function<void(db::DataSet &)> &print, db::DataSet &rows,
                      const QString &emptyText, const QString &table, const QString &action);
