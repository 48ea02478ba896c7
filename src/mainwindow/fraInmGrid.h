#pragma once
// The inmate list's grid: the main list's rows coloured by the inmate's status flags, check boxes
// and pictures for the flag columns, column titles that sort the list, and a menu of fixed orders.
#include "InmGridColors.h"
#include <QFrame>
#include <QStyledItemDelegate>
#include <functional>

class QAction;
class QMenu;
class QTableView;
class TKvxGridSorter;
class TKvxSortMenuItems;
namespace db {
class DataSet;
}
namespace ui {
class DataSetModel;
}

// Paints the inmate grid's cells by the colour rules; flag columns as check boxes, the picture and
// juvenile columns as images.
class TInmGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TInmGridDelegate(ui::DataSetModel *model, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // The colours of a cell (also what a test reads).
    TInmCellColors CellColors(const QModelIndex &index, bool selected) const;

private:
    QVariant rowValue(int row, const QString &name) const;
    ui::DataSetModel *m_model;
};

// A column width of a grid, widened so that its title fits.
int TitleFittingWidth(const QTableView *grid, const QString &title, int width);
// The width of a column `chars` characters wide in the font its cells are drawn in, margins
// included: a value of that many digits, or of capitals of average width, shows whole.
int CharColumnWidth(const QFont &cellFont, int chars);
// A grid column laid out in characters.
struct TCharColumn {
    QString field, title;
    int chars = 0;
};
// Gives the grid's model these columns, each `chars` characters of the cell font wide and widened
// to fit its title.
void SetCharColumns(QTableView *grid, ui::DataSetModel *model, const QFont &cellFont,
                    const QList<TCharColumn> &columns);

class TfraInmGrid : public QFrame {
    Q_OBJECT
public:
    // The grid shows `list` (the booking module's main list).
    TfraInmGrid(QWidget *owner, db::DataSet *list);
    ~TfraInmGrid() override;

    QTableView *wwdbgrdInmates = nullptr;
    ui::DataSetModel *Model() const { return m_model; }
    TInmGridDelegate *Delegate() const { return m_delegate; }
    TKvxGridSorter *GridSorter() const { return FGridSorter; }

    QMenu *pmSort = nullptr;
    QAction *miSortByBookNo = nullptr, *miSortByMNINo = nullptr, *miSortByName = nullptr,
            *miSortBylastname = nullptr, *miSortByFirstName = nullptr, *miSortByMiddleName = nullptr,
            *miSortByBookDate = nullptr, *miSortByBookTime = nullptr, *miSortByDOB = nullptr,
            *miSortBySSN = nullptr, *miSortByCellNo = nullptr, *miSortByOCA = nullptr, *miSortByINS = nullptr,
            *miSortCancelSort = nullptr;

    // The grid's columns as the main window shows them, and the release columns per tab.
    void SetMainColumns();
    void RemoveAllReleaseColumns();
    void ShowInmateReleaseTimeColumn();
    void ShowReleaseDateAndReleaseTimeColumns();
    // "COLUMNS" switches the column lines, anything else the row lines.
    void SetInmatesGridOptions(const QString &sWhat, bool sOn);

    // Enter and double-click open the selected booking.
    std::function<void()> OnOpenInmate;

    // Handlers bound by name.
    void wwdbgrdInmatesDblClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyColumns();

    ui::DataSetModel *m_model = nullptr;
    TInmGridDelegate *m_delegate = nullptr;
    TKvxGridSorter *FGridSorter = nullptr;
    TKvxSortMenuItems *m_sortItems = nullptr;
    QList<TCharColumn> m_columns;
};
