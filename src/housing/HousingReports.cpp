/*
 * Keeps one set of housing printouts for the program and runs a printout over a dataset after
 * logging it.
 */
#include "HousingReports.h"
#include "booking/dtmTarvex.h"
#include "platform/db/DataSet.h"
#include "platform/ui/MessageBox.h"

namespace {
// Built at the first call, so it exists whenever start-up registers.
THousingReports &housingReportsRegistry() {
    static THousingReports r;
    return r;
}
} // namespace

void SetHousingReports(THousingReports reports) {
    housingReportsRegistry() = std::move(reports);
}

const THousingReports &HousingReports() {
    return housingReportsRegistry();
}

void PrintHousingRows(const std::function<void(db::DataSet &)> &print, db::DataSet &rows,
                      const QString &emptyText, const QString &table, const QString &action) {
    if (!rows.isActive() || rows.isEmpty()) {
        ui::MessageBox::message(emptyText);
        return;
    }
    // An unregistered printout ends here, before the audit row is written.
    if (!print) return;
    rows.first();
    dtmTarvex->WriteTarvexTransLog({}, {}, {}, action, table, etPrint);
    print(rows);
}
