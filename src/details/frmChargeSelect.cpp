/*
 * Lets the user mark charges of one case in a grid and hands back their keys. The grid reads the
 * booking module's shared qrySelectedCharges through a model, and that query is open just while
 * the window is up: showEvent() fills it from the stored case and booking numbers, and done()
 * closes it. submit() therefore has to collect the keys into ChargeKeys before it calls done().
 * The caller reads ChargeKeys after the window has ended.
 */
#include "frmChargeSelect.h"
#include "booking/dtmTarvex.h"
#include "foundation/data/KvxMSQuery.h"
#include "platform/ui/DataSetModel.h"
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// Builds the window without fetching any rows; the model is tied to the query here and gets its
// data once showEvent() opens it. dtmTarvex must already exist.
TfrmChargeSelect::TfrmChargeSelect(QWidget *owner, const QString &sCaseNo, const QString &sBookNo)
    : QDialog(owner), m_caseNo(sCaseNo), m_bookNo(sBookNo) {
    setObjectName(QStringLiteral("frmChargeSelect"));
    setWindowTitle(QStringLiteral("Select Charges to print"));
    resize(1000, 420);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("Select the charges you wish to display on the report"), this);
    label->setObjectName(QStringLiteral("lblSelect"));
    layout->addWidget(label);
    m_model = new ui::DataSetModel(dtmTarvex->qrySelectedCharges, this);
    const int ch = fontMetrics().averageCharWidth();
    m_model->setColumns({{QStringLiteral("CHARGENO"), QStringLiteral("Charge #"), 10 * ch},
                         {QStringLiteral("PublicRecord"), QStringLiteral("Public"), 7 * ch},
                         {QStringLiteral("FSN"), QStringLiteral("Statute"), 12 * ch},
                         {QStringLiteral("BONDCHARGEAMOUNT"), QStringLiteral("Bond Amount"), 11 * ch},
                         {QStringLiteral("CHARGECATNUM"), QStringLiteral("Charge Code"), 10 * ch},
                         {QStringLiteral("FSDESC"), QStringLiteral("Description"), 30 * ch},
                         {QStringLiteral("DV"), QStringLiteral("DV"), 6 * ch},
                         {QStringLiteral("HC"), QStringLiteral("HC"), 6 * ch},
                         {QStringLiteral("COUNTS"), QStringLiteral("Counts"), 6 * ch},
                         {QStringLiteral("STATUSDESC"), QStringLiteral("Status"), 14 * ch}});
    grdCharges = new QTableView(this);
    grdCharges->setObjectName(QStringLiteral("grdCharges"));
    grdCharges->setModel(m_model);
    grdCharges->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdCharges->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdCharges->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list: moving through its cells would select another row in place of the marked ones.
    grdCharges->setTabKeyNavigation(false);
    grdCharges->verticalHeader()->hide();
    grdCharges->setWordWrap(false);
    layout->addWidget(grdCharges, 1);
    auto *buttons = new QHBoxLayout;
    auto button = [this, buttons](const char *name, const char *caption) {
        auto *b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        // With auto-default off on each button, Enter in the grid does not press one of them by
        // accident.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton *all = button("btnSelectAll", "Select All");
    QPushButton *none = button("btnDeselectAll", "Deselect All");
    buttons->addStretch();
    QPushButton *submitButton = button("btnSubmit", "Submit");
    QPushButton *cancel = button("btnCancel", "Cancel");
    layout->addLayout(buttons);
    connect(all, &QPushButton::clicked, grdCharges, &QTableView::selectAll);
    connect(none, &QPushButton::clicked, grdCharges, &QTableView::clearSelection);
    connect(submitButton, &QPushButton::clicked, this, &TfrmChargeSelect::submit);
    connect(cancel, &QPushButton::clicked, this, [this] {
        ChargeKeys.clear();
        done(Rejected);
    });
}

TfrmChargeSelect::~TfrmChargeSelect() = default;

// Starts each showing from nothing: keys dropped, query reopened for this case and booking, no row
// marked. The close comes before the new parameters so that open() runs the query again with them.
void TfrmChargeSelect::showEvent(QShowEvent *event) {
    ChargeKeys.clear();
    TKvxMSQuery *q = dtmTarvex->qrySelectedCharges;
    q->close();
    q->setParam(QStringLiteral("BookNo"), m_bookNo);
    q->setParam(QStringLiteral("CaseNo"), m_caseNo);
    q->open();
    // Every value and caption whole (the captions print bold).
    grdCharges->resizeColumnsToContents();
    QFont bold = grdCharges->horizontalHeader()->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    // The fit to contents is widened where the bold caption needs more room. A column fitted to 60
    // pixels whose caption measures 70 becomes max(60, 70 + 16) = 86; one fitted to 120 stays at
    // 120.
    for (int i = 0; i < m_model->columnCount(); ++i) {
        const QString title = m_model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        grdCharges->setColumnWidth(i, std::max(grdCharges->columnWidth(i), fm.horizontalAdvance(title) + 16));
    }
    grdCharges->clearSelection();
    QDialog::showEvent(event);
}

// Submitting with no row marked still ends as Accepted, with ChargeKeys empty, so a caller should
// check the list as well as the result.
void TfrmChargeSelect::submit() {
    ChargeKeys.clear();
    const db::DataSet *q = dtmTarvex->qrySelectedCharges;
    const db::Field *key = q->findField(QStringLiteral("UNIQUEKEY"));
    QList<int> rows;
    for (const QModelIndex &i : grdCharges->selectionModel()->selectedRows())
        rows << i.row();
    // The selection model gives no promise of row order, so the rows are sorted first: rows marked
    // as 4, 1, 2 yield the keys of 1, 2, 4. A grid row number is used directly as the row number
    // in the query.
    std::sort(rows.begin(), rows.end());
    if (key)
        for (int row : rows)
            ChargeKeys << q->valueAt(row, key->index()).toString().trimmed();
    done(Accepted);
}

// Common exit for the buttons and for Escape, which Qt routes here as Rejected; that is why the
// keys are cleared here too and not just in the Cancel handler. Rows can no longer be read from
// the query after this.
void TfrmChargeSelect::done(int r) {
    if (r != Accepted) ChargeKeys.clear();
    grdCharges->clearSelection();
    dtmTarvex->qrySelectedCharges->close();
    QDialog::done(r);
}
