#pragma once
// The listing by cell, with or without inmate pictures: all cells or a range, by name or by bed,
// optionally with the facility's empty beds.
#include "KvxReportModule.h"
#include <memory>

class TKvxMSQuery;
namespace report {
class Pipeline;
class Report;
} // namespace report

class TdtmInmListByCell : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TdtmInmListByCell(bool withPictures, QObject *owner = nullptr);
    ~TdtmInmListByCell() override;

    const bool xbWithPictures;
    bool xbSortAlpha = false; // by name within the cell (without its bed); else by cell and bed

    TKvxMSQuery *qryInmList;
    std::unique_ptr<report::Pipeline> ppInmList;
    std::unique_ptr<report::Report> rptInmList;

    // Asks the cell range, then prints.
    void Run();
    // The roster of the cells from `CellFrom` to `CellTo` (all cells: both ignored); asks about
    // checked-out inmates and, sorting by bed, empty cells.
    void PrintRange(bool AllCells, const QString &CellFrom, const QString &CellTo);

private:
    void buildLayout(bool allCells, bool emptyBeds, const QString &from, const QString &to);
};

// The menu's routines: create the module, run it, free it.
void PrintInmListByCellWithPictures(const QString &UserName, const QString &FacilityID, bool SortAlpha);
void PrintInmListByCellWithoutPictures(const QString &UserName, const QString &FacilityID, bool SortAlpha);
