/*
 * Builds the housing windows' grids, their cell filter button and the SQL and reads behind the
 * dorm and cell lists. A grid gets its own model over the dataset, and a delegate asks the
 * window's rule for colours each time a cell is painted. The cell list flows from the filter's
 * condition through DormCellsSql into the query that ReadDormCells opens for the current dorm.
 * Facility reads take the facility from dtmTarvex, which is shared program state, so TKeepFacility
 * saves and restores it around a window that changes it.
 */
#include "HousingGrid.h"
#include "booking/dtmTarvex.h"
#include "platform/db/DataSet.h"
#include "platform/db/Formats.h"
#include "platform/ui/ContentColumns.h"
#include "platform/ui/FlagCells.h"
#include "platform/ui/GridHeader.h"
#include <QActionGroup>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {

class THousingGridDelegate : public ui::FlagCellsDelegate {
public:
    THousingGridDelegate(ui::DataSetModel *model, THousingCellRule rule, QObject *parent)
        : ui::FlagCellsDelegate(parent), m_model(model), m_rule(std::move(rule)) {}

protected:
    // Starts from Qt's plain style option and lays the rule's colours over it. While the dataset
    // is closed, or the column has no field, the cell keeps the plain look and the rule is not
    // asked.
    void initStyleOption(QStyleOptionViewItem *opt, const QModelIndex &index) const override {
        QStyledItemDelegate::initStyleOption(opt, index);
        const db::Field *f = m_model->fieldAt(index.column());
        db::DataSet *ds = m_model->dataSet();
        if (!f || !ds || !ds->isActive()) return;
        const int row = index.row();
        // The rule reads its row by number through valueAt, so painting does not depend on which
        // row is current. A field name the dataset lacks gives an invalid QVariant.
        const ui::GridCellColors c = m_rule(f->name(), [ds, row](const QString &name) {
            const db::Field *field = ds->findField(name);
            return field ? ds->valueAt(row, field->index()) : QVariant();
        });
        if (c.Brush.isValid()) {
            // The colour tells the status: it stays on the chosen row too.
            opt->state &= ~QStyle::State_Selected;
            opt->backgroundBrush = c.Brush;
            // A rule may give only a brush; the text colour is then chosen to be readable on it.
            opt->palette.setColor(QPalette::Text, c.Font.isValid() ? c.Font : ui::readableOn(c.Brush));
        } else if (c.Font.isValid()) {
            opt->palette.setColor(QPalette::Text, c.Font);
        }
        // StyleSet tells a rule that asks for plain type from one that says nothing about type,
        // since Bold false alone could mean either.
        if (c.StyleSet) {
            opt->font.setBold(c.Bold);
            opt->font.setItalic(c.Italic);
        }
    }

private:
    ui::DataSetModel *m_model;
    THousingCellRule m_rule;
};

} // namespace

QTableView *NewHousingGrid(QWidget *parent, const char *name, db::DataSet *dataSet,
                           const QList<ui::DataSetModel::Column> &columns, THousingCellRule rule,
                           bool followCurrentRow) {
    auto *grid = new QTableView(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setHorizontalHeader(new ui::GridHeader(grid));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    // Model and delegate are children of the grid and go with it, but the dataset is only pointed
    // to and must outlive the grid's use.
    auto *model = new ui::DataSetModel(dataSet, grid);
    model->setColumns(columns);
    if (rule)
        grid->setItemDelegate(new THousingGridDelegate(model, std::move(rule), grid));
    else
        grid->setItemDelegate(new ui::FlagCellsDelegate(grid));
    if (followCurrentRow) {
        ui::linkView(grid, model);
    } else {
        grid->setModel(model);
        // Widths are set after the model, because the header has no columns to resize before that.
        // A width of 0 leaves the column at its default.
        for (int c = 0; c < columns.size(); ++c)
            if (columns[c].width > 0) grid->setColumnWidth(c, columns[c].width);
    }
    // Columns as wide as their titles and what they show, the last taking the room left.
    new ui::ContentColumns(grid);
    return grid;
}

QTableView *NewHousingGridInChars(QWidget *parent, const char *name, db::DataSet *dataSet,
                                  const QList<THousingColumn> &columns) {
    // Measured in the parent's font, as the grid does not exist yet. With an average character of
    // 7 pixels, a column of 10 characters becomes 10 * 7 + 12 = 82 pixels wide.
    const QFontMetrics fm(parent ? parent->font() : QFont());
    QList<ui::DataSetModel::Column> cols;
    for (const THousingColumn &c : columns)
        cols.append({QString::fromLatin1(c.field), QString::fromLatin1(c.title),
                     c.chars * fm.averageCharWidth() + 12, QString::fromLatin1(c.group)});
    return NewHousingGrid(parent, name, dataSet, cols);
}

ui::GridCellColors HousingStatusColors(const QColor &brush) {
    ui::GridCellColors c;
    c.Brush = brush;
    c.StyleSet = true;
    c.Bold = true;
    return c;
}

QPushButton *NewCellFilterButton(QWidget *parent, std::function<void(const QString &condition)> apply) {
    auto *button = new QPushButton(QStringLiteral("Filter"), parent);
    button->setObjectName(QStringLiteral("btnFilter"));
    auto *menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("pmFilter"));
    auto *group = new QActionGroup(menu);
    // A cell holding 2 of 4 counts as available and one holding 4 of 4 as full. With ALLOWMANY = 1
    // the 4 of 4 cell is in both lists, and a cell without ONCELL is in neither unless ALLOWMANY
    // is 1.
    const struct {
        const char *name, *caption, *condition;
    } items[] = {
        {"miShowAllowMany", "Show Allow Many", "C.ALLOWMANY = 1"},
        {"miShowAvailableCells", "Show Available Cells",
         "(C.ALLOW IS NOT NULL AND C.ONCELL IS NOT NULL AND C.ALLOWMANY IS NOT NULL AND C.ONCELL < C.ALLOW) "
         "OR "
         "C.ALLOWMANY = 1"},
        {"miShowFullCells", "Show Full Cells",
         "C.ONCELL IS NOT NULL AND C.ALLOW IS NOT NULL AND C.ONCELL >= C.ALLOW"},
        {"miShowAllCells", "Show All Cells", ""},
    };
    for (const auto &i : items) {
        QAction *a = menu->addAction(QLatin1String(i.caption));
        a->setObjectName(QLatin1String(i.name));
        a->setCheckable(true);
        group->addAction(a);
        const QString condition = QLatin1String(i.condition);
        // The condition is captured by value, so it outlives the loop and the table. Being tied to
        // triggered, `apply` runs on a user's choice, also when the checked item is chosen again.
        QObject::connect(a, &QAction::triggered, button, [apply, condition] { apply(condition); });
    }
    // The last item must stay "Show All Cells", the unfiltered start. setChecked does not emit
    // triggered, so `apply` is not called here and the caller loads the first list itself.
    menu->actions().constLast()->setChecked(true);
    button->setMenu(menu);
    return button;
}

bool FullAccess(const QString &level) {
    return level.trimmed().compare(QLatin1String("FA"), Qt::CaseInsensitive) == 0;
}

// `status` and `condition` go into the SQL as text, so they must be fixed SQL; facility and dorm
// are bound. The parentheses round `condition` matter: without them the OR of "Show Available
// Cells" would bring in ALLOWMANY cells of other dorms. The left join keeps cells that have no
// custody level.
QString DormCellsSql(const QString &status, bool withCustodyLevel, const QString &condition) {
    return QStringLiteral(
               "SELECT C.CELLKEY, C.FACILITYID, C.FACILITY, C.DORMCODE, C.ALLOWMANY, C.ALLOW, C.ONCELL, "
               "C.PHASE, "
               "C.TOWER, C.FLOOR, C.POD, C.CELLNO, C.CELLTYPE, C.AVAILABLE, C.UNIQUEKEY, C.MaintenanceHold, "
               "C.MaintenanceHoldBy, C.MaintenanceHoldComment, C.MaintenanceHoldDateTime, %1%2 AS Status "
               "FROM "
               "CFGCELL C %3WHERE C.FACILITYID = :FACILITYID AND C.DORMCODE = :DORMCODE%4 ORDER BY C.CELLNO")
        .arg(withCustodyLevel ? QStringLiteral("C.CfgCustodyLevelsFKey, L.LevelName, ") : QString(), status,
             withCustodyLevel
                 ? QStringLiteral("LEFT JOIN CfgCustodyLevels L ON L.UniqueKey = C.CfgCustodyLevelsFKey ")
                 : QString(),
             condition.isEmpty() ? QString() : QStringLiteral(" AND (") + condition + QLatin1Char(')'));
}

void OpenFacilityDorms(db::DataSet *dorms, QLabel *label) {
    dorms->close();
    dorms->setParam(QStringLiteral("FACILITYID"), dtmTarvex->xsFacilityID.trimmed());
    dorms->open();
    dorms->first();
    label->setText(QStringLiteral("Dorms On Facility [ ") + dtmTarvex->xsFacilityDesc + QStringLiteral(" ]"));
}

void ReadDormCells(db::DataSet *dorms, db::DataSet *cells, QLabel *label) {
    cells->close();
    cells->setParam(QStringLiteral("FACILITYID"), dtmTarvex->xsFacilityID.trimmed());
    // Without a dorm the parameter is null, and DORMCODE = NULL matches no row, so the cell list
    // opens empty and the label is cleared.
    cells->setParam(QStringLiteral("DORMCODE"),
                    dorms->isEmpty() ? QVariant() : dorms->value(QStringLiteral("DORMCODE")));
    cells->open();
    cells->first();
    if (dorms->isEmpty())
        label->clear();
    else
        label->setText(QStringLiteral("Cells On Dorm [ ") +
                       dorms->value(QStringLiteral("DORMCODE")).toString() + QStringLiteral(" - ") +
                       dorms->value(QStringLiteral("DORMDESC")).toString() + QStringLiteral(" ]"));
}

// dtmTarvex must exist here; the destructor alone allows for it being gone.
TKeepFacility::TKeepFacility() : m_id(dtmTarvex->xsFacilityID), m_desc(dtmTarvex->xsFacilityDesc) {}

TKeepFacility::~TKeepFacility() {
    if (!dtmTarvex) return;
    dtmTarvex->xsFacilityID = m_id;
    dtmTarvex->xsFacilityDesc = m_desc;
}

void ShowDateAndShortTime(db::DataSet *dataSet, const QStringList &fields) {
    // The field names are copied into the handler, which outlives this call. The formats are read
    // at each opening, so a dataset already open shows them only after it is opened again.
    db::chainEvent(dataSet->afterOpen, [fields](db::DataSet &d) {
        for (const QString &f : fields)
            d.fieldByName(f)->displayFormat = db::displayFormats().shortDateFormat + QLatin1Char(' ') +
                                              db::displayFormats().shortTimeFormat;
    });
}
