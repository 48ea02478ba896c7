#pragma once
// The case record's grid behaviours kept apart from the frame: the dispositions' sorter with its
// named sorts and "Sort" drop-down, and the charge grid's live-scan column.
#include <QObject>
#include <functional>

class QMenu;
class QPushButton;
class QTableView;
class TKvxGridSorter;
class TKvxSortMenuItems;

// The dispositions grid sorts on its titles and by the drop-down of `sortButton`, starting by the
// next disposition, earliest first.
struct TDispositionSort {
    TKvxGridSorter *Sorter = nullptr;
    QMenu *Menu = nullptr;
    TKvxSortMenuItems *Items = nullptr;
};
TDispositionSort SetUpDispositionSort(QObject *owner, QTableView *grid, QPushButton *sortButton);

// A click on the "Exclude From LiveScan" column of the charge grid flips the charge's flag when
// `mayChange` allows it (the booking module keeps the case in step); a double click there does not
// open the charge. `onError` reports a failure of the change.
class TChargeLiveScanColumn : public QObject {
    Q_OBJECT
public:
    TChargeLiveScanColumn(QTableView *grid, std::function<bool()> mayChange,
                          std::function<void(const std::exception &)> onError);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool inColumn(const QPoint &at) const;
    QTableView *m_grid;
    std::function<bool()> m_mayChange;
    std::function<void(const std::exception &)> m_onError;
};
