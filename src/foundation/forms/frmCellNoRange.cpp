#include "foundation/forms/frmCellNoRange.h"
#include "foundation/data/JailLib.h"
#include "platform/db/DataSet.h"
#include "platform/db/Registry.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/LookupCombo.h"
#include "platform/ui/MessageBox.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TfrmCellNoRange::TfrmCellNoRange(QWidget *owner)
    : TVtxThemeForm(owner,
                    Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmCellNoRange"));
    setWindowTitle(QStringLiteral("Cell Print Range"));
    qryCell = new db::DataSet(nullptr, this);
    qryCell->setObjectName(QStringLiteral("qryCell"));
    // One line per cell and bed: the cell's text, then "*" and the bed's when it has one.
    qryCell->setSql(QStringLiteral("SELECT a.CellKey, Jail.DBO.fnkvx_GetCellDescription(a.CellKey) || CASE "
                                   "WHEN COALESCE(b.BedDesc, '') = '' "
                                   "THEN '' ELSE '*' || b.BedDesc END AS CellDescription\n"
                                   "FROM CfgCell a (READUNCOMMITTED) LEFT OUTER JOIN CfgBed b "
                                   "(READUNCOMMITTED) ON a.CellKey = b.CellKey\n"
                                   "WHERE FacilityID = :FacilityID\n"
                                   "ORDER BY CellDescription"));
    qryCell->readOnly = true;

    lblCellFrom = new QLabel(QStringLiteral("From Cell No:"), this);
    lblCellFrom->setObjectName(QStringLiteral("lblCellFrom"));
    edCellFrom = new ui::LookupCombo(this);
    edCellFrom->setObjectName(QStringLiteral("edCellFrom"));
    edCellFrom->setListSource(qryCell, QStringLiteral("CellKey"), QStringLiteral("CellDescription"));
    lblCellFrom->setBuddy(edCellFrom);
    lblCellTo = new QLabel(QStringLiteral("To Cell No:"), this);
    lblCellTo->setObjectName(QStringLiteral("lblCellTo"));
    edCellTo = new ui::LookupCombo(this);
    edCellTo->setObjectName(QStringLiteral("edCellTo"));
    edCellTo->setListSource(qryCell, QStringLiteral("CellKey"), QStringLiteral("CellDescription"));
    lblCellTo->setBuddy(edCellTo);
    chkPrintAllCells = new QCheckBox(QStringLiteral("Print All Cells"), this);
    chkPrintAllCells->setObjectName(QStringLiteral("chkPrintAllCells"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->addWidget(lblCellFrom, 0, 0);
    grid->addWidget(edCellFrom, 0, 1);
    grid->addWidget(lblCellTo, 1, 0);
    grid->addWidget(edCellTo, 1, 1);
    grid->addWidget(chkPrintAllCells, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    setFixedWidth(340);

    connect(chkPrintAllCells, &QCheckBox::clicked, this, &TfrmCellNoRange::chkPrintAllCellsClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmCellNoRange::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmCellNoRange::btnCancelClick);
}

TfrmCellNoRange::~TfrmCellNoRange() {
    try {
        qryCell->close();
    } catch (...) {
    }
}

void TfrmCellNoRange::reportError(const std::exception &e, const char *handler) {
    const QString msg = QString::fromUtf8(e.what()) + QStringLiteral(" / procedure: TfrmCellNoRange.") +
                        QLatin1String(handler);
    LogError(QStringLiteral("N/A"), msg);
    ui::setScreenCursor(Qt::ArrowCursor);
    ui::MessageBox::warning(msg);
}

void TfrmCellNoRange::showEvent(QShowEvent *e) {
    TVtxThemeForm::showEvent(e);
    FormShow();
}

void TfrmCellNoRange::FormShow() {
    try {
        if (!dbJail) dbJail = OpenProgramConnection(QStringLiteral("JAIL"));
        qryCell->setConnection(dbJail.get());
        qryCell->close();
        qryCell->setParam(QStringLiteral("FacilityID"), xsFacilityID.trimmed());
        qryCell->open();
        edCellFrom->clearChoice();
        edCellTo->clearChoice();
    } catch (const std::exception &e) {
        reportError(e, "FormShow");
    }
}

void TfrmCellNoRange::chkPrintAllCellsClick() {
    try {
        const bool all = chkPrintAllCells->isChecked();
        if (all) {
            edCellFrom->clearChoice();
            edCellTo->clearChoice();
            xsCellNORangeStart.clear();
            xsCellNORangeEnd.clear();
        }
        edCellFrom->setEnabled(!all);
        edCellTo->setEnabled(!all);
    } catch (const std::exception &e) {
        reportError(e, "chkPrintAllCellsClick");
    }
}

void TfrmCellNoRange::btnOKClick() {
    try {
        xsCellNORangeStart = edCellFrom->currentText();
        xsCellNORangeEnd = edCellTo->currentText();
        xbAllCells = chkPrintAllCells->isChecked();
        if (xbAllCells || (!xsCellNORangeStart.isEmpty() && !xsCellNORangeEnd.isEmpty())) {
            xbPressok = true;
            done(1);
            return;
        }
        ui::MessageBox::message(QStringLiteral("From and To Cell must be entered."));
    } catch (const std::exception &e) {
        reportError(e, "btnOKClick");
    }
}

void TfrmCellNoRange::btnCancelClick() {
    xbPressok = false;
    done(2);
}

void RegisterCellDescriptionFunction() {
    db::ScalarFunction f;
    f.name = QStringLiteral("fnkvx_GetCellDescription");
    f.argCount = 1;
    f.deterministic = false; // reads the cell table
    f.sqlite = [](db::FunctionContext &fc, const QVariantList &a) -> QVariant {
        if (a.value(0).isNull()) return {};
        const QVariant parts =
            fc.scalar(QStringLiteral("SELECT COALESCE(DormCode, '') || '|' || COALESCE(Pod, '') || '|' || "
                                     "COALESCE(CellNo, '') FROM CfgCell WHERE CellKey = :CellKey"),
                      {a.value(0)});
        if (parts.isNull()) return {};
        QStringList shown;
        for (const QString &p : parts.toString().split(QLatin1Char('|')))
            if (!p.trimmed().isEmpty()) shown << p.trimmed();
        return shown.join(QLatin1Char('-'));
    };
    f.postgresDefinition =
        QStringLiteral("CREATE OR REPLACE FUNCTION public.fnkvx_getcelldescription(k bigint) RETURNS text "
                       "LANGUAGE sql STABLE AS $$ SELECT concat_ws('-', NULLIF(trim(DormCode::text), ''), "
                       "NULLIF(trim(Pod::text), ''), NULLIF(trim(CellNo::text), '')) FROM jail.cfgcell WHERE "
                       "CellKey = k $$");
    db::registerFunction(f);
}
