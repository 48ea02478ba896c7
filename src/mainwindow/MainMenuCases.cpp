// The two grids under the inmate list: the selected booking's charges with its bond footer, and
// the person's previous bookings.
#include "booking/CaseBondTotals.h"
#include "booking/dtmTarvex.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/signin/JailPermissionsReader.h"
#include "frmTvxMainMenu.h"
#include "platform/db/DataSource.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/GridCellColors.h"
#include "platform/ui/GridFooter.h"
#include "platform/ui/WholeColumns.h"
#include <QAbstractItemView>
#include <QLayout>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {

// The charges of an active case are drawn bold.
class ActiveCaseDelegate : public ui::WholeColumnsDelegate {
public:
    ActiveCaseDelegate(ui::DataSetModel *model, QObject *parent)
        : ui::WholeColumnsDelegate(parent), m_model(model) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        db::DataSet *ds = m_model->dataSet();
        const db::Field *active = ds->isActive() ? ds->findField(QStringLiteral("ACTIVE")) : nullptr;
        option->font.setBold(active && ui::gridFlag(ds->valueAt(index.row(), active->index())));
    }

private:
    ui::DataSetModel *m_model;
};

void readOnlyRows(QTableView *grid, const QString &hint) {
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setToolTip(hint);
}

} // namespace

void TfrmTvxMainMenu::buildCasesPanel(QWidget *chargesBox) {
    readOnlyRows(dgrCurrentCasesAndCharges,
                 QStringLiteral("Displays summarized details of the selected inmate's charges"));
    readOnlyRows(dgrPreviousBookingInfo,
                 QStringLiteral("Displays details of the selected inmate's previous bookings"));
    auto *model = qobject_cast<ui::DataSetModel *>(dgrCurrentCasesAndCharges->model());
    dgrCurrentCasesAndCharges->setItemDelegate(new ActiveCaseDelegate(model, dgrCurrentCasesAndCharges));
    dgrCurrentCasesAndChargesFooter = new ui::GridFooter(dgrCurrentCasesAndCharges, chargesBox);
    chargesBox->layout()->addWidget(dgrCurrentCasesAndChargesFooter);
    // The footer follows every reading of the charges.
    connect(model, &QAbstractItemModel::modelReset, this,
            [this] { dgrCurrentCasesAndChargesUpdateFooter(); });
    connect(dgrPreviousBookingInfo, &QAbstractItemView::doubleClicked, this,
            [this] { dgrPreviousBookingInfoDblClick(); });
}

void TfrmTvxMainMenu::dgrCurrentCasesAndChargesUpdateFooter() {
    TdtmTarvex *t = dtmTarvex;
    ui::GridFooter *footer = dgrCurrentCasesAndChargesFooter;
    if (!t || !footer) return;
    auto *model = qobject_cast<ui::DataSetModel *>(dgrCurrentCasesAndCharges->model());
    // The totals of the booking whose charges the grid shows: the list's selected one, also while
    // a booking is being added or opened.
    db::DataSet *row = t->qryTarvex_MainGrid;
    footer->clearTexts();
    footer->setColour(QColor());
    // The charges are read by closing and opening them again: the totals follow the opening, not
    // the closing just before it.
    if (!model->dataSet() || !model->dataSet()->isActive()) return;
    if (!row || !row->isActive() || row->isEmpty()) return;
    const QString bookNo = CurrentRowText(row, "BOOKNO");
    const QString korvid = CurrentRowText(row, "KORVID");
    const bool noJuvenileRight =
        t->xsTvxViewJuvenileInfoAccessLevel.trimmed().toUpper() == QLatin1String("XX");
    const bool hidden =
        (t->InmateHasSealedCases(bookNo) && !JailPermissionsReader::HasViewSealedFullAccess()) ||
        (noJuvenileRight && selectedIsJuvenile());
    const TCasesBondFooter f = CasesBondFooter(bookNo, korvid, hidden);
    footer->setColour(f.Colour);
    // A black footer says that not every case may be seen; it shows no totals then.
    if (hidden) return;
    footer->setText(model->columnOf(QStringLiteral("FCICCODEV")), f.BondText);
    footer->setText(model->columnOf(QStringLiteral("FSDESC")), f.StateText);
}
