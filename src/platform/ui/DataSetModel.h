#pragma once
// A table model over a dataset, and the link that keeps a view's current row and the dataset's
// current row the same.
//
//   auto *model = new ui::DataSetModel(&dtm->qryCases, grid);
//   model->setColumns({{"CASENO", "Case No", 90}, {"COURT", "Court", 120}});
//   ui::linkView(grid, model); // selection follows the dataset and back; header clicks sort
//
// Every row shows its fields' display texts (OnGetText handler, display format, money format),
// read without moving the dataset's current row; a text hook replaces them where a screen draws
// its own. A yes/no (Boolean) field that neither replaces answers a check state and no text, so that
// every grid draws it as a box (centred where the view draws it with ui::FlagCellsDelegate,
// which linkView sets on a view that has no delegate of its own).
// Sorting goes through the dataset: by default its ORDER BY is replaced and the dataset re-read,
// staying on the same row.
#include "platform/db/DataSet.h"
#include <QAbstractTableModel>
#include <QStringList>
#include <functional>

class QAbstractItemView;

namespace ui {

// What a horizontal header asks of a column beside its title: the title of the group it stands
// under (a band above the titles, ui::GridHeader) and whether its values are shown whole
// (numbers, money, dates, yes/no) rather than giving way when the grid lacks room.
inline constexpr int ColumnGroupRole = Qt::UserRole + 0x100;
inline constexpr int WholeValuesRole = Qt::UserRole + 0x101;

// Whether values of this type are shown whole (numbers, money, dates, yes/no) rather than giving way
// to the room a grid has, as texts do.
bool showsWhole(db::FieldType type);

// The text a field shows for a value of any row, by the rules of Field::displayText().
QString fieldText(const db::Field &field, const QVariant &value);

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title; // empty: the field's display label, else its name
        int width = 0; // pixels; 0: the view decides
        QString group = QString(); // the title over this column and its neighbours of the same group
    };
    using SortHook = std::function<bool(db::DataSet &, const db::Field &, Qt::SortOrder)>;
    using TextHook = std::function<QString(int row, const db::Field &, const QVariant &)>;

    explicit DataSetModel(db::DataSet *dataSet, QObject *parent = nullptr);

    db::DataSet *dataSet() const { return m_ds; }
    // Empty: every visible field of the dataset, in its order.
    void setColumns(const QList<Column> &columns);
    QList<Column> columns() const { return m_columns; }
    db::Field *fieldAt(int column) const;
    int columnOf(const QString &fieldName) const;

    // How a header click sorts (answer false when the column cannot be sorted). Default:
    // sortByOrderBy.
    void setSortHook(SortHook hook) { m_sortHook = std::move(hook); }
    void setTextHook(TextHook hook) { m_textHook = std::move(hook); }
    // A picture shown before a cell's text (a QIcon, QPixmap or QColor; an empty value: none).
    using DecorationHook = std::function<QVariant(int row, const db::Field &)>;
    void setDecorationHook(DecorationHook hook) { m_decorationHook = std::move(hook); }
    // Rows whose values the user may not read: a masked row answers only for the fields named in
    // `shown`; its other cells give no value to any view or delegate, and as text and tool tip
    // what `text` says for their field (nothing without it).
    using RowMask = std::function<bool(int row)>;
    using MaskText = std::function<QString(const db::Field &)>;
    void setRowMask(RowMask masked, const QStringList &shown = {}, MaskText text = {});
    bool isMasked(const QModelIndex &index) const;
    static bool sortByOrderBy(db::DataSet &ds, const db::Field &field, Qt::SortOrder order);
    int sortColumn() const { return m_sortColumn; }
    // Records an order applied outside a header click (-1: no column), so that the header shows it.
    void setSortState(int column, Qt::SortOrder order);
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    void sorted(int column, Qt::SortOrder order);
    void sortRefused(int column);

private:
    void reset();
    QList<int> fieldIndexes() const;
    bool flagAt(int row, const db::Field &field) const;

    db::DataSet *m_ds;
    QList<Column> m_columns;   // as set
    QList<Column> m_effective; // what is shown
    int m_rowCount = 0;
    SortHook m_sortHook;
    TextHook m_textHook;
    DecorationHook m_decorationHook;
    RowMask m_rowMask;
    QStringList m_maskShown;
    MaskText m_maskText;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

// Sets the model on the view and keeps the view's current row and the dataset's current row
// together; header clicks sort through the model. The link lives as long as the view. A view
// still on its default delegate gets a ui::FlagCellsDelegate. Tab leaves the view: its current row
// is a choice, which moving through the window by keys must not change.
void linkView(QAbstractItemView *view, DataSetModel *model);
// Shows no row chosen in a linked view (a chooser the officer has not answered yet): no current
// row and nothing highlighted; the dataset stays where it is. The next row reached is chosen.
void clearChoice(QAbstractItemView *view);

} // namespace ui
