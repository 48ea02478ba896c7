/*
 * Puts cells on maintenance hold, takes them off and edits the hold's comment. Moving in the dorm
 * grid rereads the cells, and moving in the cell grid decides which of the three actions are
 * enabled. Buttons, context menu, shortcuts and the double click share those actions, whose
 * handlers check the state again before writing. Every write goes through WriteHold, which locks
 * the cell, updates it and rereads the list.
 */
#include "frmCellMaintenanceHold.h"
#include "HousingGrid.h"
#include "dtmCell.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/signin/dtmAccess.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/RefusedKeys.h"
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The server works out the Status text, and the first matching WHEN wins: a held cell reads
// "Maintenance Hold" whatever its count. A null ONCELL matches neither test and reads "Available".
// An empty condition is used until a filter is chosen.
QString cellSql(const QString &condition) {
    return DormCellsSql(
        QStringLiteral("CASE WHEN C.MaintenanceHold = 1 THEN 'Maintenance Hold' WHEN C.ONCELL > 0 "
                       "THEN 'In Use' ELSE 'Available' END"),
        false, condition);
}

// Status red on hold, lime while empty, else silver; always bold.
ui::GridCellColors holdColors(const QString &field, const ui::GridRowValue &row) {
    if (!ui::sameField(field, "Status")) return {};
    // Tested before the count, in the order of the SQL's CASE, so that colour and text agree: a
    // held cell with ONCELL 0 is red, not lime.
    if (ui::gridFlag(row(QStringLiteral("MaintenanceHold")))) return HousingStatusColors(ui::gridcolor::Red);
    return HousingStatusColors(row(QStringLiteral("ONCELL")).toInt() <= 0 ? ui::gridcolor::Lime
                                                                          : ui::gridcolor::Silver);
}

// The record dialog of the hold's comment; false when cancelled.
bool editComment(QWidget *parent, QString &comment) {
    // `comment` is both the starting text and the result; it is changed only on OK. An empty text
    // is accepted.
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("frmEditMaintenanceHoldComment"));
    dlg.setWindowTitle(QStringLiteral("Edit Maintenance Hold Comment"));
    auto *form = new QFormLayout(&dlg);
    auto *edit = new QLineEdit(comment, &dlg);
    edit->setObjectName(QStringLiteral("edtComment"));
    // The entry is limited to 50 characters, and the field is made 52 average characters wide so
    // that a full comment can be seen.
    ui::setMaxLength(edit, 50);
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 52);
    form->addRow(QStringLiteral("Comment"), edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    form->addRow(buttons);
    if (dlg.exec() != QDialog::Accepted) return false;
    comment = edit->text();
    return true;
}

} // namespace

// Needs dtmCell to exist already, since its connection is borrowed. The window opens no query
// here; OpenDataSets does that once the grids and labels are in place.
TfrmCellMaintenanceHold::TfrmCellMaintenanceHold(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmCellMaintenanceHold"));
    setWindowTitle(QStringLiteral("Cell Maintenance Hold"));
    resize(1024, 740);
    // The jail connection of the cell module: finding a connection of its own would read the
    // site's program list anew, a server round trip per opening.
    dbJail = dtmCell->dbJail;
    qryCfgDorms =
        NewModuleQuery(this, "qryCfgDorms", dbJail,
                       QStringLiteral("SELECT DORMCODE, FACILITYID, DORMDESC, UNIQUEKEY FROM CFGDORMS "
                                      "(READUNCOMMITTED) WHERE FACILITYID = :FACILITYID ORDER BY "
                                      "DORMCODE, DORMDESC"));
    QryCfgCell = NewModuleQuery(this, "QryCfgCell", dbJail, cellSql({}));
    // The grids cannot edit the rows; changes go out as UPDATE statements in WriteHold and come
    // back by rereading.
    for (TKvxMSQuery *q : {qryCfgDorms, QryCfgCell})
        q->readOnly = true;

    auto *top = new QVBoxLayout(this);
    auto *lists = new QVBoxLayout;
    grdDorms = NewHousingGrid(this, "grdDorms", qryCfgDorms,
                              {{"DORMCODE", "Code", 60}, {"DORMDESC", "Description", 160}});
    grdCells = NewHousingGrid(this, "grdCells", QryCfgCell,
                              {{"Status", "Status", 150},
                               {"ALLOWMANY", "Allow Many ?", 80},
                               {"CELLNO", "Cell No", 70},
                               {"CELLTYPE", "Cell Type", 80},
                               {"FLOOR", "Floor", 40},
                               {"POD", "Pod", 40},
                               {"MaintenanceHoldComment", "Comment", 260},
                               {"MaintenanceHoldBy", "By Officer", 150},
                               {"MaintenanceHoldDateTime", "DateTime", 130}},
                              holdColors);
    // The few dorms above, the cells of the chosen one across the window with their hold columns.
    auto column = [&](QLabel *&label, const char *name, QTableView *grid, int stretch) {
        // Creates the label and stores it in the form's member, which OpenDataSets and ReadCells
        // later hand on; they must not run before this.
        label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        lists->addWidget(label);
        lists->addWidget(grid, stretch);
    };
    grdDorms->setMaximumWidth(360);
    // Six row heights plus 4 pixels: with rows of 20 pixels the dorm grid stops at 124, and the
    // cell grid, with stretch 1, takes the remaining height.
    grdDorms->setMaximumHeight(grdDorms->verticalHeader()->defaultSectionSize() * 6 + 4);
    column(lblDorms, "lblDorms", grdDorms, 0);
    column(lblCells, "lblCells", grdCells, 1);
    top->addLayout(lists, 1);

    auto action = [this](const char *name, const QString &caption, const QKeySequence &key) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        // Adding the action to the form makes its shortcut work without the context menu being
        // open.
        addAction(a);
        return a;
    };
    actSetMaintenanceHold = action("actSetMaintenanceHold", QStringLiteral("Set Maintenance &Hold"),
                                   QKeySequence(Qt::CTRL | Qt::Key_H));
    actRemoveMaintenanceHold = action("actRemoveMaintenanceHold", QStringLiteral("&Remove Maintenance Hold"),
                                      QKeySequence(Qt::CTRL | Qt::Key_R));
    actEditMaintenanceHoldComment =
        action("actEditMaintenanceHoldComment", QStringLiteral("&Edit Maintenance Hold Comment"),
               QKeySequence(Qt::CTRL | Qt::Key_E));
    auto *context = new QMenu(grdCells);
    context->setObjectName(QStringLiteral("pmCells"));
    context->addActions({actSetMaintenanceHold, actRemoveMaintenanceHold, actEditMaintenanceHoldComment});
    grdCells->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this point in viewport coordinates, so the viewport has to map it;
    // mapping from the grid itself would shift the menu by the header and frame.
    connect(grdCells, &QWidget::customContextMenuRequested, this,
            [this, context](const QPoint &p) { context->popup(grdCells->viewport()->mapToGlobal(p)); });

    auto *buttons = new QHBoxLayout;
    // The condition is kept in m_filter, so later rereads, after a write or a change of dorm,
    // still apply it.
    buttons->addWidget(NewCellFilterButton(this, [this](const QString &condition) {
        m_filter = condition;
        ReadCells();
    }));
    buttons->addStretch();
    auto button = [this, buttons](const char *name, QAction *a) {
        auto *b = new QPushButton(a->text(), this);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        // A push button does not follow its action by itself; this copies the enabled state
        // whenever UpdateActions changes it.
        connect(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
        buttons->addWidget(b);
        return b;
    };
    btnSetHold = button("btnSetHold", actSetMaintenanceHold);
    btnRemoveHold = button("btnRemoveHold", actRemoveMaintenanceHold);
    btnEditComment = button("btnEditComment", actEditMaintenanceHoldComment);
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnClose);
    top->addLayout(buttons);

    connect(actSetMaintenanceHold, &QAction::triggered, this,
            &TfrmCellMaintenanceHold::actSetMaintenanceHoldExecute);
    connect(actRemoveMaintenanceHold, &QAction::triggered, this,
            &TfrmCellMaintenanceHold::actRemoveMaintenanceHoldExecute);
    connect(actEditMaintenanceHoldComment, &QAction::triggered, this,
            &TfrmCellMaintenanceHold::actEditMaintenanceHoldCommentExecute);
    // A double click on a cell without a hold opens nothing, because the handler checks the
    // action's state first.
    connect(grdCells, &QTableView::doubleClicked, actEditMaintenanceHoldComment, &QAction::trigger);
    connect(btnClose, &QPushButton::clicked, this, &TfrmCellMaintenanceHold::reject);
    connect(qryCfgDorms, &db::DataSet::currentChanged, this, [this] { ReadCells(); });
    connect(QryCfgCell, &db::DataSet::currentChanged, this, [this] { UpdateActions(); });
}

TfrmCellMaintenanceHold::~TfrmCellMaintenanceHold() = default;

// The dorms come first because the cells are read for the dorm that is current.
void TfrmCellMaintenanceHold::OpenDataSets() {
    OpenFacilityDorms(qryCfgDorms, lblDorms);
    ReadCells();
}

// Rebuilds the cell list from the current dorm and m_filter. The query is closed before its text
// is replaced, and the actions are set at the end so that they also suit an empty list.
void TfrmCellMaintenanceHold::ReadCells() {
    QryCfgCell->close();
    QryCfgCell->setSql(cellSql(m_filter));
    ReadDormCells(qryCfgDorms, QryCfgCell, lblCells);
    UpdateActions();
}

// The field reads stand behind `chosen`, so nothing is read from a closed or empty query. A free
// cell (ONCELL 0, no hold) enables only Set; an occupied one (ONCELL 2, no hold) enables none; a
// held one enables Remove and Edit whatever its count.
void TfrmCellMaintenanceHold::UpdateActions() {
    const bool chosen = QryCfgCell->isActive() && !QryCfgCell->isEmpty();
    const bool onHold = chosen && QryCfgCell->value(QStringLiteral("MaintenanceHold")).toBool();
    actSetMaintenanceHold->setEnabled(chosen && !onHold &&
                                      QryCfgCell->value(QStringLiteral("ONCELL")).toInt() <= 0);
    actRemoveMaintenanceHold->setEnabled(onHold);
    actEditMaintenanceHoldComment->setEnabled(onHold);
}

void TfrmCellMaintenanceHold::showEvent(QShowEvent *e) {
    TVtxThemeForm::showEvent(e);
    grdDorms->setFocus();
}

// Writes to the current row of the cell query, so a cell must be chosen. With `commentOnly` the
// value of `hold` is not used.
void TfrmCellMaintenanceHold::WriteHold(bool hold, const QString &comment, bool commentOnly) {
    // Key and position are taken now because ReadCells closes the query and the current row is
    // lost.
    const QString key = QryCfgCell->value(QStringLiteral("UNIQUEKEY")).toString().trimmed();
    const int row = QryCfgCell->recNo();
    try {
        // Two officers never edit the same hold at once.
        LockByUniqueKey(dbJail, QStringLiteral("CFGCELL"), key);
        // Releases the lock when the try block is left, whether the update succeeded or threw, and
        // before the error box opens. It is built after the lock is obtained, so a refused lock is
        // not released here. The destructor must swallow errors, since one escaping it would end
        // the program.
        struct Unlock {
            TKvxSQLDatabase *db;
            QString key;
            ~Unlock() {
                try {
                    UnlockByUniqueKey(db, QStringLiteral("CFGCELL"), key);
                } catch (const std::exception &) {
                    // the lock ends with the session anyway
                }
            }
        } unlock{dbJail, key};
        // A comment edit leaves the officer and time of the hold as they were. The other branch
        // writes all four columns: setting stamps the signed-in user and this workstation's clock,
        // removing empties officer and comment and sets the time to null.
        if (commentOnly)
            dbJail->execute(
                QStringLiteral("UPDATE CFGCELL SET MaintenanceHoldComment = :COMMENT WHERE UNIQUEKEY = :KEY"),
                {{QStringLiteral("COMMENT"), comment}, {QStringLiteral("KEY"), key}});
        else
            dbJail->execute(
                QStringLiteral("UPDATE CFGCELL SET MaintenanceHold = :HOLD, MaintenanceHoldBy = :BY, "
                               "MaintenanceHoldComment = :COMMENT, MaintenanceHoldDateTime = :AT WHERE "
                               "UNIQUEKEY = :KEY"),
                {{QStringLiteral("HOLD"), hold},
                 {QStringLiteral("BY"), hold ? AccessGetUserLongName(dtmTarvex->xsTvxUserName) : QString()},
                 {QStringLiteral("COMMENT"), hold ? comment : QString()},
                 {QStringLiteral("AT"), hold ? QVariant(QDateTime::currentDateTime()) : QVariant()},
                 {QStringLiteral("KEY"), key}});
    } catch (const std::exception &e) {
        ui::MessageBox::error(QString::fromUtf8(e.what()));
    }
    // Reached after a failure too, so the grid shows what the database holds and not what was
    // attempted.
    ReadCells();
    // Returns to the same position, not to the same key. The range is checked because the list may
    // have become shorter, for instance when the filter no longer matches the cell: with 5 cells
    // left, row 4 is restored and row 5 is not.
    if (row >= 0 && row < QryCfgCell->recordCount()) QryCfgCell->setRecNo(row);
}

void TfrmCellMaintenanceHold::actSetMaintenanceHoldExecute() {
    // Judges the current row again before asking for the comment, so that an occupied or already
    // held cell goes no further.
    UpdateActions();
    if (!actSetMaintenanceHold->isEnabled()) return;
    QString comment;
    if (!editComment(this, comment)) return;
    WriteHold(true, comment, false);
}

void TfrmCellMaintenanceHold::actRemoveMaintenanceHoldExecute() {
    UpdateActions();
    if (!actRemoveMaintenanceHold->isEnabled()) return;
    // Removing asks for no comment and no confirmation; the update follows at once.
    WriteHold(false, QString(), false);
}

void TfrmCellMaintenanceHold::actEditMaintenanceHoldCommentExecute() {
    UpdateActions();
    if (!actEditMaintenanceHoldComment->isEnabled()) return;
    QString comment = QryCfgCell->value(QStringLiteral("MaintenanceHoldComment")).toString();
    if (!editComment(this, comment)) return;
    // The last argument limits the write to the comment column.
    WriteHold(true, comment, true);
}

// Runs the window modally and answers its dialog result. The data is opened before exec(), so the
// lists are filled when the window appears.
int ViewCellMaintenanceHold() {
    TfrmCellMaintenanceHold w(QApplication::activeWindow());
    w.OpenDataSets();
    return w.exec();
}
