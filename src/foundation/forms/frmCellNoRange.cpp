/*
 * Asks for the first and last cell of a print run, or for all cells. The caller sets xsFacilityID
 * before showing the dialog; FormShow then loads that facility's cells into both combos, and
 * btnOKClick leaves the chosen texts, xbAllCells and xbPressok for the caller. The cell texts come
 * from the SQL function that RegisterCellDescriptionFunction supplies for SQLite and PostgreSQL,
 * so the query depends on that registration.
 */
#include "foundation/forms/frmCellNoRange.h"
#include "foundation/data/JailLib.h"
#include "platform/db/DataSet.h"
#include "platform/db/Registry.h"
#include "platform/ui/LookupCombo.h"
#include "platform/ui/MessageBox.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

TfrmCellNoRange::TfrmCellNoRange(QWidget *owner)
    : TEntryDialog(owner, QStringLiteral("frmCellNoRange"), QStringLiteral("Cell Print Range"), 8) {
    // The connection and the FacilityID parameter follow in FormShow. The outer join keeps cells
    // without a bed, and a cell with two beds gives two lines with the same CellKey, such as
    // "A-101*1" and "A-101*2".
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

    lblCellFrom = newLabel(QStringLiteral("lblCellFrom"), QStringLiteral("From Cell No:"));
    edCellFrom = new ui::LookupCombo(this);
    edCellFrom->setObjectName(QStringLiteral("edCellFrom"));
    // Both combos read the same data set, so opening it once serves both lists.
    edCellFrom->setListSource(qryCell, QStringLiteral("CellKey"), QStringLiteral("CellDescription"));
    addRow(lblCellFrom, edCellFrom);
    lblCellTo = newLabel(QStringLiteral("lblCellTo"), QStringLiteral("To Cell No:"));
    edCellTo = new ui::LookupCombo(this);
    edCellTo->setObjectName(QStringLiteral("edCellTo"));
    edCellTo->setListSource(qryCell, QStringLiteral("CellKey"), QStringLiteral("CellDescription"));
    addRow(lblCellTo, edCellTo);
    chkPrintAllCells = new QCheckBox(QStringLiteral("Print All Cells"), this);
    chkPrintAllCells->setObjectName(QStringLiteral("chkPrintAllCells"));
    grid()->addWidget(chkPrintAllCells, 2, 1);
    addButtons(
        btnOK, btnCancel, [this] { btnOKClick(); }, [this] { btnCancelClick(); });
    setFixedWidth(340);

    // clicked comes from the user's action only; a setChecked() in code does not run the handler.
    connect(chkPrintAllCells, &QCheckBox::clicked, this, &TfrmCellNoRange::chkPrintAllCellsClick);
}

// An exception leaving a destructor would end the program, so a failing close is swallowed.
TfrmCellNoRange::~TfrmCellNoRange() {
    try {
        qryCell->close();
    } catch (...) {
    }
}

void TfrmCellNoRange::showEvent(QShowEvent *e) {
    TEntryDialog::showEvent(e);
    FormShow();
}

void TfrmCellNoRange::FormShow() {
    try {
        // The connection is opened on first need and reused when the dialog is shown again.
        if (!dbJail) dbJail = OpenProgramConnection(QStringLiteral("JAIL"));
        qryCell->setConnection(dbJail.get());
        // Closed first so that the query runs afresh with the facility now set. The choices are
        // cleared afterwards, as they may belong to the previous list.
        qryCell->close();
        qryCell->setParam(QStringLiteral("FacilityID"), xsFacilityID.trimmed());
        qryCell->open();
        edCellFrom->clearChoice();
        edCellTo->clearChoice();
    } catch (const std::exception &e) {
        reportError(e, QStringLiteral("TfrmCellNoRange.FormShow"));
    }
}

// Ticking the box empties both the combos and the stored range, so no old range goes along with
// "all cells". Unticking enables the combos again, still empty.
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
        reportError(e, QStringLiteral("TfrmCellNoRange.chkPrintAllCellsClick"));
    }
}

void TfrmCellNoRange::btnOKClick() {
    try {
        // The results are the shown texts rather than the keys, so a bed's part after "*" is
        // included. They are written before the check, so they count only once xbPressok is set.
        xsCellNORangeStart = edCellFrom->currentText();
        xsCellNORangeEnd = edCellTo->currentText();
        xbAllCells = chkPrintAllCells->isChecked();
        // With only a From cell chosen and the box unticked, the message appears and the dialog
        // stays open.
        if (xbAllCells || (!xsCellNORangeStart.isEmpty() && !xsCellNORangeEnd.isEmpty())) {
            xbPressok = true;
            done(1);
            return;
        }
        ui::MessageBox::message(QStringLiteral("From and To Cell must be entered."));
    } catch (const std::exception &e) {
        reportError(e, QStringLiteral("TfrmCellNoRange.btnOKClick"));
    }
}

void TfrmCellNoRange::btnCancelClick() {
    // Takes back a true left by an earlier OK when the same dialog is used again.
    xbPressok = false;
    done(2);
}

// The SQLite and PostgreSQL versions must give the same text: dorm code, pod and cell number,
// trimmed and joined by "-", with blank parts left out.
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
        // COALESCE keeps the joined text from being null for an existing cell, so null here means
        // no cell has this key.
        if (parts.isNull()) return {};
        QStringList shown;
        // For example, "A||101" splits into "A", "" and "101" and is shown as "A-101".
        for (const QString &p : parts.toString().split(QLatin1Char('|')))
            if (!p.trimmed().isEmpty()) shown << p.trimmed();
        return shown.join(QLatin1Char('-'));
    };
    // NULLIF turns blank parts into nulls, which concat_ws skips together with their separator.
    // STABLE, like deterministic = false above, allows for the function reading a table.
    f.postgresDefinition =
        QStringLiteral("CREATE OR REPLACE FUNCTION public.fnkvx_getcelldescription(k bigint) RETURNS text "
                       "LANGUAGE sql STABLE AS $$ SELECT concat_ws('-', NULLIF(trim(DormCode::text), ''), "
                       "NULLIF(trim(Pod::text), ''), NULLIF(trim(CellNo::text), '')) FROM jail.cfgcell WHERE "
                       "CellKey = k $$");
    db::registerFunction(f);
}
