/*
 * Gives the dispositions grid its named sort orders and turns clicks in one column of the charge
 * grid into flag changes. SetUpDispositionSort creates the sorter, registers the orders, builds
 * menu items that refer to them by name, and finally applies the starting order, so a name has to
 * be registered before it is used. TChargeLiveScanColumn sits as an event filter on the charge
 * grid's viewport and finds the clicked column through the model before it passes the click on to
 * the booking module.
 */
#include "CaseGrids.h"
#include "booking/dtmTarvex.h"
#include "foundation/data/KvxGridSortLib.h"
#include "platform/db/DataSet.h"
#include "platform/ui/DataSetModel.h"
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>

namespace {

// A next disposition without day or time sorts before every dated one, on both backends.
const char *const kNextDisposition =
    "CASE WHEN NEXTDISPODAY IS NULL THEN 0 ELSE 1 END, dbo.JustTheDate(NEXTDISPODAY), "
    "CASE WHEN NEXTDISPOTIME IS NULL THEN 0 ELSE 1 END, dbo.JustTheTime(NEXTDISPOTIME)";

} // namespace

TDispositionSort SetUpDispositionSort(QObject *owner, QTableView *grid, QPushButton *sortButton) {
    TDispositionSort s;
    s.Sorter = new TKvxGridSorter(owner, grid);
    // The entry moment is kept as texts in the site's formats: they sort by their date parts.
    const QString entry = TextMomentOrderBy(QStringLiteral("ENTRYDATE"), QStringLiteral("ENTRYTIME"));
    // The text before the equals sign is the key that the menu table and SetSortOrder below use,
    // so renaming a key means changing it there too.
    s.Sorter->AltSortDefs() << QStringLiteral("Next Disposition=") + QLatin1String(kNextDisposition)
                            << QStringLiteral("Entry=") + entry
                            << QStringLiteral("Entry by=EntryByOff, OFFICERNO")
                            // the titles of those columns sort the same way
                            << QStringLiteral("NEXTDISPODAY=") + QLatin1String(kNextDisposition)
                            << QStringLiteral("ENTRYDATE=") + entry;
    s.Menu = new QMenu(sortButton);
    s.Menu->setObjectName(QStringLiteral("pmDispoSort"));
    s.Items = new TKvxSortMenuItems(s.Sorter, s.Menu);
    const struct {
        const char *name, *caption, *sort, *alsoChecked;
    } items[] = {
        {"miDispoSortByDescription", "By Description", "DISPODESC", nullptr},
        {"miDispoSortByEntry", "By Entry Date / Time", "Entry", "ENTRYDATE"},
        {"miDispoSortByNextDispo", "By Next Disposition Date / Time", "Next Disposition", "NEXTDISPODAY"},
        {"miDispoSortByOfficer", "By Officer", "ENTRYBYOFF", nullptr},
        {"miDispoSortByOfficerNo", "By Officer No.", "OFFICERNO", nullptr},
        {"miDispoSortByCode", "By Code", "DISPOCODE", nullptr},
        {"miDispoSortByCodeDesc", "By Code Description", "DISPOCODEDESC", nullptr},
    };
    for (const auto &i : items)
        s.Items->Add(i.name, QLatin1String(i.caption), QLatin1String(i.sort), true,
                     i.alsoChecked ? QStringList{QLatin1String(i.alsoChecked)} : QStringList{});
    sortButton->setMenu(s.Menu);
    s.Sorter->SetSortOrder(QStringLiteral("Next Disposition"), false);
    return s;
}

TChargeLiveScanColumn::TChargeLiveScanColumn(QTableView *grid, std::function<bool()> mayChange,
                                             std::function<void(const std::exception &)> onError)
    : QObject(grid), m_grid(grid), m_mayChange(std::move(mayChange)), m_onError(std::move(onError)) {
    // Installed after the grid frame's own filter, so it sees the clicks first.
    grid->viewport()->installEventFilter(this);
}

// Takes viewport coordinates and compares the field's name, not a column number, so reordered
// columns still match. A point outside the cells or a model of another kind gives false.
bool TChargeLiveScanColumn::inColumn(const QPoint &at) const {
    const auto *model = qobject_cast<const ui::DataSetModel *>(m_grid->model());
    const QModelIndex index = m_grid->indexAt(at);
    const db::Field *f = model && index.isValid() ? model->fieldAt(index.column()) : nullptr;
    return f && f->name().compare(QLatin1String("ExcludeFromLiveScan"), Qt::CaseInsensitive) == 0;
}

// Acts on the release because the view has by then handled the press and moved its current row;
// the toggle takes no row argument. A double click arrives as press, release, double click,
// release, so both of its releases can reach the toggle.
bool TChargeLiveScanColumn::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_grid->viewport()) return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick) return false;
    const auto *me = static_cast<QMouseEvent *>(event);
    if (me->button() != Qt::LeftButton || !inColumn(me->position().toPoint())) return false;
    if (type == QEvent::MouseButtonDblClick) return true; // a click on the box, not "View Charge"
    // inColumn has just succeeded with this same cast, so the model can't be null here.
    const auto *model = qobject_cast<const ui::DataSetModel *>(m_grid->model());
    db::DataSet *charges = model->dataSet();
    if (!m_grid->hasFocus() || !charges->isActive() || charges->isEmpty() || !m_mayChange()) return false;
    try {
        dtmTarvex->ToggleChargeLiveScan();
    } catch (const std::exception &e) {
        // Qt does not support exceptions that leave an event handler, so the failure is handed
        // over here.
        m_onError(e);
    }
    // The release is passed on even after a toggle, so that the view can finish its own mouse
    // handling.
    return false;
}
