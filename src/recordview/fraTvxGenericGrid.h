#pragma once
// The grid frame of the record view's list tabs: a read-only grid over one of the booking
// module's datasets, painted by the colour rules of its list, with a footer line and a legend
// panel that each tab shows, hides or relabels.
#include "RecordViewGridColors.h"
#include "platform/ui/DataSetModel.h"
#include <QFrame>
#include <QStyledItemDelegate>

class QLabel;
class QTableView;
namespace ui {
class ContentColumns;
}

// Paints the cells of a record-view grid: colours by a rule, Boolean columns as check marks.
class TRecGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using Rule = std::function<TRecCellColors(const QString &column, const TRowValue &value, bool selected)>;
    TRecGridDelegate(ui::DataSetModel *model, QObject *parent);
    void setRule(Rule rule) { m_rule = std::move(rule); }
    // The colours of one cell, as painted.
    TRecCellColors CellColors(const QModelIndex &index, bool selected) const;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    ui::DataSetModel *m_model;
    Rule m_rule;
};

class TfraTvxGenericGrid : public QFrame {
    Q_OBJECT
public:
    TfraTvxGenericGrid(QWidget *parent, const char *name, db::DataSet *dataSet,
                       const QList<ui::DataSetModel::Column> &columns,
                       TRecGridKind kind = TRecGridKind::Plain);

    QTableView *wwDBGrid1 = nullptr;
    ui::DataSetModel *Model() const { return m_model; }
    TRecGridDelegate *Delegate() const { return m_delegate; }
    QWidget *pnlLegend = nullptr;
    QList<QLabel *> LegendLabels;
    QLabel *lblFooter = nullptr; // footer totals; hidden unless a tab writes it

    // The grid's columns: those whose field the open statement has are shown, each at least its
    // set width and as wide as what it shows while the grid has room (ui::ContentColumns).
    void SetColumns(const QList<ui::DataSetModel::Column> &columns);
    ui::ContentColumns *ColumnFit() const { return m_fit; }
    QList<ui::DataSetModel::Column> Columns() const { return m_columns; }

    // The colour rules of the window replace the generic ones (cases, events, incidents).
    void SetRule(TRecGridDelegate::Rule rule);
    void ShowLegend(bool show);
    // Rows the statement masked for this user (its juvenile mask column set): every cell shows
    // "[JUVENILE]", those of `emptyFields` nothing, and none a box or a picture.
    void MaskJuvenileRows(const QStringList &emptyFields = {});
    // Whether that row (-1: the current one) is such a row.
    bool JuvenileRowMasked(int row = -1) const;
    // A double click on a row (view action of the tab).
    std::function<void()> OnDblClick;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showColumns();
    QList<ui::DataSetModel::Column> m_columns;
    ui::DataSetModel *m_model = nullptr;
    TRecGridDelegate *m_delegate = nullptr;
    ui::ContentColumns *m_fit = nullptr;
};
