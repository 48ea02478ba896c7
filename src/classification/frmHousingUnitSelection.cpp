/*
 * Shows a facility's housing as a tree of dorms, pods, floors, cells and beds, and leaves the
 * chosen node's record in the booking module's xsHousingUnit. The constructor fills the tree once
 * through buildTree, which gives each node a pointer to a THousingInfo held by the dialog. OK
 * copies that record out before closing, and Cancel empties it, so the caller reads the choice
 * from the booking module and not from the dialog.
 */
#include "frmHousingUnitSelection.h"
#include "CustodyScoring.h"
#include "booking/dtmTarvex.h"
#include "dtmCustodyAssessReport.h"
#include "foundation/data/KvxMSQuery.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Lets a QVariant carry the plain pointer, which the nodes' user data needs in both buildTree and
// InfoOf.
Q_DECLARE_METATYPE(THousingInfo *)

namespace {

// Used for captions only; the record is built from the row's own values, so "Unassigned" does not
// get into it.
QString orUnassigned(const QString &v) {
    return v.isEmpty() ? QStringLiteral("Unassigned") : v;
}

} // namespace

TfrmHousingUnitSelection::TfrmHousingUnitSelection(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmHousingUnitSelection"));
    setWindowTitle(QStringLiteral("Housing Unit Selection"));
    auto *layout = new QVBoxLayout(this);
    tvHousingUnit = new QTreeWidget(this);
    tvHousingUnit->setObjectName(QStringLiteral("tvHousingUnit"));
    tvHousingUnit->setHeaderHidden(true);
    layout->addWidget(tvHousingUnit, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(360, 480);
    // OK needs a chosen node: without one it would keep an earlier pick.
    btnOK->setEnabled(false);
    connect(tvHousingUnit, &QTreeWidget::itemSelectionChanged, this,
            [this] { btnOK->setEnabled(!tvHousingUnit->selectedItems().isEmpty()); });
    // A node of any level may be chosen, a whole dorm as well as a single bed. InfoOf gives a
    // pointer here because buildTree attaches an info to each node it makes.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        const QList<QTreeWidgetItem *> chosen = tvHousingUnit->selectedItems();
        if (chosen.isEmpty()) return;
        QTreeWidgetItem *node = chosen.first();
        dtmTarvex->xsHousingUnit = InfoOf(node)->HousingRecord();
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        dtmTarvex->xsHousingUnit.clear();
        reject();
    });
    buildTree();
}

TfrmHousingUnitSelection::~TfrmHousingUnitSelection() = default;

// The pointer is borrowed: m_infos owns the object, so it must not be deleted or kept beyond the
// dialog.
THousingInfo *TfrmHousingUnitSelection::InfoOf(QTreeWidgetItem *node) const {
    return node ? node->data(0, Qt::UserRole).value<THousingInfo *>() : nullptr;
}

// Makes the tree in one pass by comparing each row with the one before. Rows of the same dorm,
// pod, floor and cell must therefore come together; a dorm that returns after another would get a
// second node. On an error the message is shown and the nodes made so far remain.
void TfrmHousingUnitSelection::buildTree() {
    // The housing query is the report module's; one made here goes with the tree.
    std::unique_ptr<TdtmCustodyAssessReport> own;
    try {
        TdtmCustodyAssessReport *module = dtmCustodyAssessReport;
        if (!module) {
            own = std::make_unique<TdtmCustodyAssessReport>();
            module = own.get();
        }
        TKvxMSQuery *q = module->qryHousingUnit;
        // The query may be the shared module's and still open for another facility, so it is
        // closed before the parameter is set and it is opened again.
        q->close();
        q->setParam(QStringLiteral("FACILITYID"), dtmTarvex->xsFacilityID);
        q->open();
        auto text = [q](const char *f) { return q->fieldByName(QLatin1String(f))->asString(); };
        auto node = [this](QTreeWidgetItem *parent, const QString &caption, const QString &record) {
            auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvHousingUnit);
            item->setText(0, caption);
            // Holding each info by unique_ptr keeps its address fixed when the vector grows, so
            // the pointers already stored in nodes stay valid.
            m_infos.push_back(std::make_unique<THousingInfo>());
            m_infos.back()->SetHousingRecord(record);
            item->setData(0, Qt::UserRole, QVariant::fromValue(m_infos.back().get()));
            return item;
        };
        const QString facility = dtmTarvex->xsFacilityID;
        QString dorm, pod, floor, cell;
        QTreeWidgetItem *dormNode = nullptr, *podNode = nullptr, *floorNode = nullptr, *cellNode = nullptr;
        for (q->first(); !q->eof(); q->next()) {
            const custody::HousingRow row{text("DORMCODE"), text("TOWER"), text("POD"),
                                          text("FLOOR"),    text("CELLNO"), text("BEDDESC")};
            auto record = [&](const char *kind) { return custody::HousingRecord(facility, row, QLatin1String(kind)); };
            // The null test makes the first row start a dorm even when its code is empty and so
            // equals the initial value of dorm.
            const bool newDorm = !dormNode || row.dorm != dorm;
            if (newDorm) {
                dorm = row.dorm;
                dormNode = node(nullptr, QStringLiteral("Dorm: ") + orUnassigned(row.dorm), record("Dorm"));
            }
            // A new pod always starts a new floor, and a new floor a new cell.
            bool started = newDorm;
            // If D1/P1/F1/C1 is followed by D1/P2/F1/C1, the dorm is kept but the pod differs.
            // Setting started then makes a new F1 and C1 under P2, though their codes did not
            // change; without it the bed would land under P1.
            if (started || row.pod != pod) {
                pod = row.pod;
                podNode = node(dormNode, QStringLiteral("Pod: ") + orUnassigned(row.pod), record("Pod"));
                started = true;
            }
            if (started || row.floor != floor) {
                floor = row.floor;
                floorNode = node(podNode, QStringLiteral("Floor: ") + orUnassigned(row.floor), record("Floor"));
                started = true;
            }
            if (started || row.cell != cell) {
                cell = row.cell;
                cellNode = node(floorNode, QStringLiteral("Cell: ") + orUnassigned(row.cell), record("Cell"));
            }
            // Each row adds one bed, with no comparison and no prefix, so a blank description
            // gives a blank caption.
            node(cellNode, row.bed, record("Bed"));
        }
        q->close();
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" / procedure: TfrmHousingUnitSelection.FormCreate"));
    }
}

// The result tells only whether OK closed the dialog; the chosen record is in xsHousingUnit.
int ViewHousingUnitSelection() {
    TfrmHousingUnitSelection dlg;
    return dlg.exec();
}
