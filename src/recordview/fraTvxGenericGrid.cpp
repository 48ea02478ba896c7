/*
 * Shows the rows of a dataset in a read-only table and paints its cells by a colour rule. The
 * frame keeps the full column list and hands the model those whose field the open statement has,
 * again after each opening of the dataset. The delegate asks the rule for colours while a cell is
 * painted, giving it a reader for the other fields of the same row, and then draws a check mark or
 * the cell itself. Masked juvenile rows are decided row by row through the model, and a double
 * click on a row goes to the owner's callback.
 */
#include "fraTvxGenericGrid.h"
#include "foundation/data/JailLib.h"
#include "foundation/signin/JuvenilePersons.h"
#include "platform/ui/ContentColumns.h"
#include "platform/ui/FlagCells.h"
#include "platform/ui/GridCellColors.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WholeColumns.h"
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>
#include <QVBoxLayout>

TRecGridDelegate::TRecGridDelegate(ui::DataSetModel *model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model) {}

TRecCellColors TRecGridDelegate::CellColors(const QModelIndex &index, bool selected) const {
    // Without a rule (a Plain grid) the empty answer leaves the style's own colours.
    if (!m_rule) return {};
    const db::Field *f = m_model->fieldAt(index.column());
    db::DataSet *ds = m_model->dataSet();
    if (!f || !ds->isActive()) return {};
    const int row = index.row();
    // Reads by row number and field name, so a rule can judge a cell by columns the grid does not
    // show. A name the statement lacks gives an invalid QVariant, which the rule must accept.
    const TRowValue value = [ds, row](const QString &name) -> QVariant {
        const db::Field *x = ds->findField(name);
        return x ? ds->valueAt(row, x->index()) : QVariant();
    };
    // An exception must not leave through Qt's paint code, so a failing rule ends here and the
    // cell gets the default colours.
    try {
        return m_rule(f->name(), value, selected);
    } catch (const std::exception &e) {
        const QString m = QString::fromUtf8(e.what());
        LogError(QString(), m + QStringLiteral(" / procedure : TfraTvxGenericGrid.wwDBGrid1CalcCellColors"));
        ui::MessageBox::warning(m +
                                QStringLiteral(" / procedure: TfraTvxGenericGrid.wwDBGrid1CalcCellColors"));
        return {};
    }
}

void TRecGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (ui::paintCutCellBlank(painter, opt)) return;
    const bool selected = opt.state.testFlag(QStyle::State_Selected);
    const TRecCellColors c = CellColors(index, selected);
    if (c.Brush.isValid()) {
        // A rule's background wins over the selection: with State_Selected cleared, the style
        // draws this brush and the Text colour instead of the highlight. The text is black when
        // the rule names no font colour.
        opt.backgroundBrush = c.Brush;
        opt.state &= ~QStyle::State_Selected;
        opt.palette.setColor(QPalette::Text, c.Font.isValid() ? c.Font : QColor(Qt::black));
    } else if (c.Font.isValid()) {
        opt.palette.setColor(QPalette::Text, c.Font);
        // Set as well as Text, so that a rule giving just a font colour keeps it in the selected
        // row, whose highlight stays.
        opt.palette.setColor(QPalette::HighlightedText, c.Font);
    }
    if (c.StrikeOut) opt.font.setStrikeOut(true);
    // A check mark in place of "True"/"False" (a masked cell has none: the box would tell).
    if (ui::paintFlagCell(painter, opt)) return;
    // Drawn through the style and not by QStyledItemDelegate::paint, which would run
    // initStyleOption again and reset the background brush set above.
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
}

TfraTvxGenericGrid::TfraTvxGenericGrid(QWidget *parent, const char *name, db::DataSet *dataSet,
                                       const QList<ui::DataSetModel::Column> &columns, TRecGridKind kind)
    : QFrame(parent) {
    setObjectName(QLatin1String(name));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    wwDBGrid1 = new QTableView(this);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setHorizontalHeader(new ui::WholeColumnsHeader(wwDBGrid1));
    wwDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    wwDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    wwDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    wwDBGrid1->verticalHeader()->setDefaultSectionSize(wwDBGrid1->fontMetrics().height() + 6);
    wwDBGrid1->verticalHeader()->setFixedWidth(14);
    wwDBGrid1->setWordWrap(true);
    m_model = new ui::DataSetModel(dataSet, wwDBGrid1);
    ui::linkView(wwDBGrid1, m_model);
    m_fit = new ui::ContentColumns(wwDBGrid1);
    // Runs before the delegate exists; showColumns needs just the table and the model.
    SetColumns(columns);
    connect(dataSet, &db::DataSet::opened, this, &TfraTvxGenericGrid::showColumns);
    m_delegate = new TRecGridDelegate(m_model, wwDBGrid1);
    if (kind != TRecGridKind::Plain)
        m_delegate->setRule([kind](const QString &column, const TRowValue &value, bool) {
            return GenericGridCellColors(kind, column, value);
        });
    wwDBGrid1->setItemDelegate(m_delegate);
    // Mouse events of a table reach its viewport, so the filter sits there and not on the table.
    wwDBGrid1->viewport()->installEventFilter(this);
    layout->addWidget(wwDBGrid1, 1);

    lblFooter = new QLabel(this);
    lblFooter->setObjectName(QStringLiteral("lblFooter"));
    lblFooter->setFrameShape(QFrame::Panel);
    lblFooter->setFrameShadow(QFrame::Sunken);
    lblFooter->hide();
    layout->addWidget(lblFooter);

    pnlLegend = new QWidget(this);
    pnlLegend->setObjectName(QStringLiteral("pnlLegend"));
    // Two lines, each entry whole and as wide as its text: in one line they do not fit the window,
    // and in columns the long note of the second line pushes into its neighbour.
    auto *legend = new QVBoxLayout(pnlLegend);
    legend->setContentsMargins(2, 0, 2, 0);
    legend->setSpacing(2);
    constexpr int kFirstLine = 5;
    const struct {
        const char *text;
        QColor colour;
    } items[] = {{"Legend:", QColor()},
                 {"Med Needed", QColor(0, 255, 255)},
                 {"Drug or Alcohol Abuse", QColor(255, 255, 0)},
                 {"Med Needed / Alcohol / Drug User", QColor(255, 0, 0)},
                 {"First Appearance and EscapeRisk", QColor(255, 255, 0)},
                 {"(From Here On Not In Use On This Tab)", QColor()},
                 {"Pending Cases", QColor(0, 128, 0)},
                 {"Closed Cases", QColor(192, 192, 192)},
                 {"Canceled Cases", QColor(255, 0, 0)}};
    QHBoxLayout *line = nullptr;
    for (const auto &i : items) {
        // A new line starts at 0 and at 5 labels: entries 0 to 4 stand on the first line and 5 to
        // 8 on the second. The second test keeps further entries on that line.
        if (LegendLabels.size() % kFirstLine == 0 && LegendLabels.size() <= kFirstLine) {
            if (line) line->addStretch(1);
            line = new QHBoxLayout;
            line->setSpacing(6);
            legend->addLayout(line);
        }
        auto *l = new QLabel(QLatin1String(i.text), pnlLegend);
        if (i.colour.isValid()) {
            l->setAutoFillBackground(true);
            QPalette p = l->palette();
            p.setColor(QPalette::Window, i.colour);
            // The list's own text rule: white where black would not read (the pending green).
            p.setColor(QPalette::WindowText, ui::readableFont(Qt::black, i.colour));
            l->setPalette(p);
            l->setMargin(2);
        }
        l->setMinimumWidth(l->sizeHint().width());
        line->addWidget(l);
        LegendLabels << l;
    }
    line->addStretch(1);
    pnlLegend->hide();
    layout->addWidget(pnlLegend);
}

void TfraTvxGenericGrid::SetColumns(const QList<ui::DataSetModel::Column> &columns) {
    m_columns = columns;
    showColumns();
}

void TfraTvxGenericGrid::showColumns() {
    db::DataSet *d = m_model->dataSet();
    QList<ui::DataSetModel::Column> shown;
    for (ui::DataSetModel::Column c : m_columns) {
        // A closed dataset has no fields to test, so every column is shown until it opens. c is a
        // copy, so m_columns keeps the set width. A set width of 42 under a title 80 pixels wide
        // becomes 96.
        if (d->isActive() && !d->findField(c.field)) continue;
        c.width = std::max(c.width, wwDBGrid1->fontMetrics().horizontalAdvance(c.title) + 16);
        shown << c;
    }
    m_model->setColumns(shown);
}

void TfraTvxGenericGrid::SetRule(TRecGridDelegate::Rule rule) {
    m_delegate->setRule(std::move(rule));
    // The cells on screen were painted by the old rule, and changing it repaints nothing by
    // itself.
    wwDBGrid1->viewport()->update();
}

void TfraTvxGenericGrid::MaskJuvenileRows(const QStringList &emptyFields) {
    m_model->setRowMask([this](int row) { return JuvenileRowMasked(row); }, {},
                        [emptyFields](const db::Field &f) {
                            return emptyFields.contains(f.name(), Qt::CaseInsensitive)
                                       ? QString()
                                       : QString::fromLatin1(juvenilepersons::kMaskText);
                        });
}

bool TfraTvxGenericGrid::JuvenileRowMasked(int row) const {
    const db::DataSet *d = m_model->dataSet();
    return d && juvenilepersons::RowMasked(*d, row);
}

void TfraTvxGenericGrid::ShowLegend(bool show) {
    pnlLegend->setVisible(show);
}

bool TfraTvxGenericGrid::eventFilter(QObject *watched, QEvent *event) {
    if (watched == wwDBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto *me = static_cast<QMouseEvent *>(event);
        // Double clicks on the empty area, or with no callback set, go on to the normal handling;
        // a handled one stops here.
        if (wwDBGrid1->indexAt(me->position().toPoint()).isValid() && OnDblClick) {
            OnDblClick();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
