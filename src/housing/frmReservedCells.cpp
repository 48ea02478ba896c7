/*
 * Lists the reserved beds of a facility and moves the chosen inmates into them as one batch.
 * FillTables runs the query and splits its rows by the keep-away check into Reservations and
 * Violations, and each grid is filled in the order of its list, so a grid row number is an index
 * into that list. Printing and assigning work on the rows selected among the reservations; a
 * violation is resolved singly through the cell assignment dialog. The facility, the query and the
 * inmate handed to that dialog are shared state in dtmTarvex. The window has to be constructed,
 * then given its data by FormCreate, and only then executed, as ViewReservedCells does.
 */
#include "frmReservedCells.h"
#include "HousingGrid.h"
#include "ReservedCellsReport.h"
#include "booking/dtmTarvex.h"
#include "dtmCell.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/forms/frmJail_Progress.h"
#include "foundation/signin/dtmAccess.h"
#include "frmTvxCellAssigment.h"
#include "platform/db/Formats.h"
#include "platform/ui/MessageBox.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// The window now open, or null. ViewReservedCells sets it and clears it again.
TfrmReservedCells *frmReservedCells = nullptr;

namespace {

// The booking module's listing of the facility's reserved beds whose booking is current.
const char *const kReservedCellsSql =
    "SELECT B.CellKey, B.CellNo, B.BedNo, B.BedDesc, B.Available, B.UniqueKey, B.ReserveBookFKey, "
    "B.ReserveMoveFKey, B.ReserveDateTime, T.BOOKNO, T.KORVID, T.FNAME, T.MNAME, T.LNAME, T.TITLE, "
    "T.CELLNO AS CurrentCell, T.UNIQUEKEY AS InmateKey, T.CELLKEY AS CurrentCellKey, T.BED AS CurrentBed,\n"
    "CASE WHEN E.UniqueKey IS NULL THEN '' ELSE COALESCE(TRIM(E.LNAME), '') || ' ' || "
    "COALESCE(TRIM(E.FNAME), '') || ' ' || COALESCE(TRIM(E.MNAME), '') END AS ReservedBy,\n"
    "Jail.DBO.fnkvx_GetCellDescription(B.CellKey) || CASE WHEN COALESCE(TRIM(B.BedDesc), '') = '' THEN '' "
    "ELSE '*' || TRIM(B.BedDesc) END AS ReservedCell,\n"
    "C.FacilityId AS DestinationFacilityId, C.Facility AS DestinationFacilityDesc\n"
    "FROM CfgBed B (READUNCOMMITTED)\n"
    "JOIN TARVEX T (READUNCOMMITTED) ON T.UNIQUEKEY = B.ReserveBookFKey\n"
    "JOIN CfgCell C (READUNCOMMITTED) ON C.CellKey = B.CellKey\n"
    "LEFT OUTER JOIN EMPMAST.dbo.EMPMAST E (READUNCOMMITTED) ON E.UniqueKey = B.ReservedByFKey\n"
    "WHERE T.FACICODE = :FACILITYID\n"
    "ORDER BY ReservedCell";

// The titles must stay in the order in which fillList writes its values. This list has one more
// title than the one for violations, because its first column holds the check mark.
const QStringList kReservationTitles{"Selected",         "BookNo",      "Last Name",
                                     "First Name",       "Middle Name", "Current Cell",
                                     "Destination Cell", "Reserved By", "Reserved On"};
const QStringList kViolationTitles{"Booking No",   "Last Name",        "First Name",  "Middle Name",
                                   "Current Cell", "Destination Cell", "Reserved By", "Reserved On"};

// Makes an empty read-only grid with one column for each title. The columns come from the title
// list alone, so fillList has to write the same number of cells.
QTableWidget *newList(QWidget *parent, const char *name, const QStringList &titles, bool multi) {
    auto *grid = new QTableWidget(0, int(titles.size()), parent);
    grid->setObjectName(QLatin1String(name));
    grid->setHorizontalHeaderLabels(titles);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Reservations are handled in batches and allow many marked rows; violations are resolved one
    // at a time and allow one.
    grid->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list: moving through its cells would select another row in place of the marked ones.
    grid->setTabKeyNavigation(false);
    grid->verticalHeader()->hide();
    // Six pixels more than the font height, so a font 16 pixels high gives rows of 22. SetLabels
    // reads this height back to limit the violations list.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// Replaces the whole content of a grid. With withSelected the check mark takes column 0 and the
// eight texts move one column to the right.
void fillList(QTableWidget *grid, const QList<TfrmReservedCells::TReservedRow> &rows, bool withSelected) {
    grid->clearContents();
    grid->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const auto &r = rows[i];
        int col = 0;
        if (withSelected) {
            auto *check = new QTableWidgetItem;
            check->setCheckState(Qt::Unchecked);
            // Without the user-checkable flag a click cannot change the mark directly. It selects
            // the row, and ShowSelectedCount sets the mark from the selection.
            check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            grid->setItem(i, col++, check);
        }
        for (const QString &text :
             {r.BookNo, r.LName, r.FName, r.MName, r.CurrentCell, r.ReservedCell, r.ReservedBy, r.ReservedOn})
            grid->setItem(i, col++, new QTableWidgetItem(text));
    }
    grid->resizeColumnsToContents();
}

} // namespace

// Builds and connects the widgets without reading any data; that is left to FormCreate.
TfrmReservedCells::TfrmReservedCells(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmReservedCells"));
    setWindowTitle(QStringLiteral("Reserved Cell Listing"));
    resize(1024, 740);
    auto *top = new QVBoxLayout(this);

    pnlViolations = new QWidget(this);
    pnlViolations->setObjectName(QStringLiteral("pnlViolations"));
    auto *vl = new QVBoxLayout(pnlViolations);
    vl->setContentsMargins(0, 0, 0, 0);
    auto *head = new QHBoxLayout;
    lblViolations = new QLabel(QStringLiteral("Keep From List Violations"), pnlViolations);
    lblViolations->setObjectName(QStringLiteral("lblViolations"));
    QFont bold = lblViolations->font();
    bold.setBold(true);
    lblViolations->setFont(bold);
    lblViolations->setStyleSheet(QStringLiteral("color: red"));
    lblViolationsHint =
        new QLabel(QStringLiteral("(Double click row to resolve the Keep From violation.)"), pnlViolations);
    lblViolationsHint->setObjectName(QStringLiteral("lblViolationsHint"));
    head->addWidget(lblViolations);
    head->addWidget(lblViolationsHint);
    head->addStretch();
    vl->addLayout(head);
    grdViolations = newList(pnlViolations, "grdViolations", kViolationTitles, false);
    vl->addWidget(grdViolations);
    top->addWidget(pnlViolations);

    lblReservedCells = new QLabel(QStringLiteral("Reserved Cells"), this);
    lblReservedCells->setObjectName(QStringLiteral("lblReservedCells"));
    lblReservedCells->setFont(bold);
    top->addWidget(lblReservedCells);
    grdReservedCells = newList(this, "grdReservedCells", kReservationTitles, true);
    top->addWidget(grdReservedCells, 1);

    auto *buttons = new QHBoxLayout;
    auto button = [this, buttons](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    btnSelectAll = button("btnSelectAll", QStringLiteral("&Select All"));
    btnAssignSelected = button("btnAssignSelected", QStringLiteral("&Assign Selected"));
    btnPrintSelected = button("btnPrintSelected", QStringLiteral("&Print Selected"));
    buttons->addStretch();
    btnClose = button("btnClose", QStringLiteral("&Close"));
    top->addLayout(buttons);

    connect(btnSelectAll, &QPushButton::clicked, this, &TfrmReservedCells::btnSelectAllClick);
    connect(btnAssignSelected, &QPushButton::clicked, this, &TfrmReservedCells::btnAssignSelectedClick);
    connect(btnPrintSelected, &QPushButton::clicked, this, &TfrmReservedCells::btnPrintSelectedClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmReservedCells::reject);
    // Connected to the grid's selection model, so mouse, keyboard and Select All all update the
    // marks and the caption the same way.
    connect(grdReservedCells->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfrmReservedCells::ShowSelectedCount);
    // The row number goes on unchanged as the index into Violations.
    connect(grdViolations, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { grdViolationsDblClick(row); });
}

// Clears the global pointer only if it still points here, so that destroying one window cannot
// wipe out the pointer to another.
TfrmReservedCells::~TfrmReservedCells() {
    if (frmReservedCells == this) frmReservedCells = nullptr;
}

// Reads the rights, prepares the query, fills the lists and keeps the names for the printed
// report. Must run once before the window is executed.
void TfrmReservedCells::FormCreate() {
    TdtmTarvex *t = dtmTarvex;
    const QString login = t->xsTvxUserName;
    // Without the access module the right counts as missing, and btnAssignSelectedClick then
    // refuses.
    FCanAssignCell = dtmAccess && FullAccess(dtmAccess->GetAccessLevel(login, QStringLiteral("JAIL"),
                                                                       QStringLiteral("TARVEX"),
                                                                       QStringLiteral("ASSIGN_CELL")));
    // FillTables only binds the facility and opens the query, so the SQL has to be in place before
    // its first call.
    t->qryReservedCells->close();
    t->qryReservedCells->setSql(QLatin1String(kReservedCellsSql));
    FillTables();
    // The reservation dialog opened from here asks this right.
    if (dtmAccess)
        t->xsOverwriteReservedCellAccess = dtmAccess->GetAccessLevel(
            login, QStringLiteral("JAIL"), QStringLiteral("TARVEX"), QStringLiteral("RESERVE_OVER"));
    FAgencyName = GetAgencyInfo(QStringLiteral("NAME")).trimmed();
    FCurrentUserName = login;
}

// Reads the listing for the current facility and rebuilds both lists, both grids and the labels.
// It runs at the start, after a batch and after a violation has been resolved, and it relies on
// xsFacilityID being the listing's own facility at that moment.
void TfrmReservedCells::FillTables() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *q = t->qryReservedCells;
    q->close();
    q->setParam(QStringLiteral("FACILITYID"), t->xsFacilityID.trimmed());
    q->open();
    // Emptied only after the query has opened, so if opening throws, the old lists still match the
    // rows on the screen.
    Reservations.clear();
    Violations.clear();
    auto text = [q](const char *name) { return q->value(QLatin1String(name)).toString().trimmed(); };
    for (q->first(); !q->eof(); q->next()) {
        TReservedRow r;
        r.BookNo = text("BOOKNO");
        r.LName = text("LNAME");
        r.FName = text("FNAME");
        r.MName = text("MNAME");
        r.Title = text("TITLE");
        r.CurrentCell = text("CurrentCell");
        r.ReservedCell = text("ReservedCell");
        r.ReservedBy = text("ReservedBy");
        const QDateTime on = q->value(QStringLiteral("ReserveDateTime")).toDateTime();
        // Shown on a twelve-hour clock, so 14:05 reads 02:05 PM. A missing or invalid time gives
        // an empty cell.
        r.ReservedOn = on.isValid() ? on.toString(QStringLiteral("MM/dd/yyyy hh:mm AP")) : QString();
        r.ReserveBookFKey = text("ReserveBookFKey");
        r.CellNo = text("CellNo");
        r.CellKey = q->value(QStringLiteral("CellKey")).toInt();
        r.BedNo = q->value(QStringLiteral("BedNo")).toInt();
        r.PersonNo = text("KORVID");
        r.InmateKey = text("InmateKey");
        r.DestinationFacilityId = text("DestinationFacilityId");
        r.DestinationFacilityDesc = text("DestinationFacilityDesc");
        // Asks for each row whether the destination cell conflicts with the inmate's keep-away
        // entries. A conflicting row goes to Violations and so cannot be selected for the batch.
        if (dtmCell->InmateEnemyHouseOnDormCell(r.CellKey, r.PersonNo, r.BookNo))
            Violations << r;
        else
            Reservations << r;
    }
    fillList(grdReservedCells, Reservations, true);
    fillList(grdViolations, Violations, false);
    SetLabels();
}

// Brings the panel, both captions and the height of the violations list into line with the lists
// just loaded. With no violations the whole panel disappears and the reservations take its space.
void TfrmReservedCells::SetLabels() {
    const int violations = int(Violations.size());
    pnlViolations->setVisible(violations > 0);
    lblViolations->setText(violations == 1 ? QStringLiteral("1 Keep From List Violation")
                                           : QStringLiteral("%1 Keep From List Violations").arg(violations));
    // The conflicts take no more room than their rows need.
    const int rowHeight = grdViolations->verticalHeader()->defaultSectionSize();
    // Two violations with rows of 22 pixels allow 22 * (2 + 3) = 110 pixels; the three extra
    // heights leave room for the header. A longer list in a small window scrolls.
    grdViolations->setMaximumHeight(rowHeight * (violations + 3));
    ShowSelectedCount();
}

// Copies the grid's selection into the check marks and the caption. With 12 reservations and 3
// marked the caption reads "12 Reserved Cells (3 Selected)". A row may have no mark item yet,
// because the selection can change while fillList is replacing the cells, hence the null test.
void TfrmReservedCells::ShowSelectedCount() {
    const QList<int> selected = SelectedRows();
    for (int i = 0; i < grdReservedCells->rowCount(); ++i)
        if (QTableWidgetItem *check = grdReservedCells->item(i, 0))
            check->setCheckState(selected.contains(i) ? Qt::Checked : Qt::Unchecked);
    const int count = int(Reservations.size());
    lblReservedCells->setText(
        count == 1 ? QStringLiteral("1 Reserved Cell (%1 Selected)").arg(selected.size())
                   : QStringLiteral("%1 Reserved Cells (%2 Selected)").arg(count).arg(selected.size()));
}

// Returns the selected row numbers, usable as indexes into Reservations, and an empty list when
// nothing is selected.
QList<int> TfrmReservedCells::SelectedRows() const {
    QList<int> rows;
    for (const QModelIndex &i : grdReservedCells->selectionModel()->selectedRows())
        rows << i.row();
    // The selection model promises no order, so sorting makes batches and messages follow the
    // order on the screen.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TfrmReservedCells::showEvent(QShowEvent *e) {
    TVtxThemeForm::showEvent(e);
    if (FPanelInitialWidth == 0) FPanelInitialWidth = grdReservedCells->width();
}

// The rows on the screen are copies held in the two lists, so closing the query takes nothing away
// from the window.
void TfrmReservedCells::closeEvent(QCloseEvent *e) {
    dtmTarvex->qryReservedCells->close();
    TVtxThemeForm::closeEvent(e);
}

void TfrmReservedCells::btnSelectAllClick() {
    // The change of selection this causes sets the marks and the count through ShowSelectedCount.
    grdReservedCells->selectAll();
}

void TfrmReservedCells::btnPrintSelectedClick() {
    if (Reservations.isEmpty()) {
        ui::MessageBox::information(QStringLiteral("There are no reserved cells for this facility."));
        return;
    }
    // The test for an empty selection below also keeps the SQL valid, since without rows the key
    // list would become "IN ()".
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty()) {
        ui::MessageBox::information(QStringLiteral("At least one listing must be selected."));
        return;
    }
    // The chosen rows read again, in the listing's order, their keys as bound values.
    QStringList keys;
    db::Params params{{QStringLiteral("FACILITYID"), dtmTarvex->xsFacilityID.trimmed()}};
    for (int i : rows) {
        // The number is the count of keys so far, so two selected rows give K0 and K1, and the SQL
        // receives "IN (:K0, :K1)".
        const QString name = QStringLiteral("K%1").arg(keys.size());
        keys << QLatin1Char(':') + name;
        params.set(name, Reservations[i].ReserveBookFKey);
    }
    QString sql = QLatin1String(kReservedCellsSql);
    // The searched text must match the WHERE line of kReservedCellsSql character for character. If
    // that line is reworded, replace finds nothing and quietly leaves the listing without its
    // filter on the chosen rows.
    sql.replace(QStringLiteral("WHERE T.FACICODE = :FACILITYID"),
                QStringLiteral("WHERE T.FACICODE = :FACILITYID AND B.ReserveBookFKey IN (") +
                    keys.join(QStringLiteral(", ")) + QLatin1Char(')'));
    TKvxMSQuery *chosen = NewModuleQuery(this, "qryPrintReservedCells", dtmTarvex->dbJAIL, sql);
    // Deletes the query on leaving the method, also when opening it or printing throws, so
    // repeated printing does not pile up queries while the window is open.
    struct Free {
        TKvxMSQuery *q;
        ~Free() { delete q; }
    } free{chosen};
    // Binds the facility and all the keys before the query is opened.
    for (const db::Param &p : params.items())
        chosen->setParam(p.name, p.value);
    chosen->open();
    PrintReservedCellsReport(chosen, FAgencyName, FCurrentUserName);
}

// Checks the right first and the selection second. An officer without the right can still select
// and print.
void TfrmReservedCells::btnAssignSelectedClick() {
    if (!FCanAssignCell) {
        ui::MessageBox::information(QStringLiteral("You do not have rights to assign cells."));
        return;
    }
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty()) {
        ui::MessageBox::information(QStringLiteral("There are no records selected."));
        return;
    }
    AssignSelected(rows);
}

// Moves the inmates of the given rows as one batch: keep-away question, occupancy check, record
// locks, the move, then the follow-up for each inmate. A refusal before the move leaves the
// housing unchanged. Each way out calls finish, which releases the locks and removes the progress
// window. The row numbers must be valid indexes into Reservations.
void TfrmReservedCells::AssignSelected(const QList<int> &rows) {
    TdtmTarvex *t = dtmTarvex;
    db::Connection *jail = t->dbJAIL;
    frmJail_Progress = new TfrmJail_Progress(this);
    frmJail_Progress->setWindowTitle(
        QStringLiteral("Please Wait While Inmate Records Are Verified And Updated ..."));
    frmJail_Progress->prgJAIL->setRange(0, 100);
    frmJail_Progress->prgJAIL->setValue(0);
    // Three steps for the checks and one for each inmate. Five rows give 100 / 8 = 12 for each
    // step, and the eight steps end at 96; the integer division keeps the total from passing 100.
    frmJail_Progress->Step = 100 / (int(rows.size()) + 3);
    frmJail_Progress->show();
    QStringList bookNos;
    db::Params lockParams;
    QStringList placeholders;
    for (int i : rows) {
        const QString name = QStringLiteral("B%1").arg(placeholders.size());
        placeholders << QLatin1Char(':') + name;
        lockParams.set(name, Reservations[i].BookNo);
        bookNos << QLatin1Char('\'') + Reservations[i].BookNo + QLatin1Char('\'');
    }
    // The booking numbers travel as bound values; the list text is what the officer would read.
    FLockBookNo = QLatin1Char('(') + bookNos.join(QStringLiteral(", ")) + QLatin1Char(')');
    // Locking and unlocking share this condition and its parameters, so the rows released are the
    // ones that were locked. Two rows give "BookNo IN (:B0, :B1)".
    const QString lockCondition =
        QStringLiteral("BookNo IN (") + placeholders.join(QStringLiteral(", ")) + QLatin1Char(')');
    // Becomes true only after the lock call has returned, so finish does not try to release locks
    // that were not obtained.
    bool locked = false;
    // Lets no unlocking error out, so the catch block below can call it without losing the error
    // it is about to show.
    auto finish = [&] {
        if (locked) {
            try {
                UnlockRecordsWhere(jail, QStringLiteral("TARVEX"), lockCondition, lockParams);
            } catch (const std::exception &) {
                // the locks end with the session anyway
            }
        }
        delete std::exchange(frmJail_Progress, nullptr);
    };
    try {
        // Keep-away: the officer may go on.
        QStringList enemies;
        // FillTables kept conflicting rows out of Reservations when the list was read. The
        // question is put again because housing and keep-away entries may have changed since.
        for (int i : rows) {
            const TReservedRow &r = Reservations[i];
            if (dtmCell->InmateEnemyHouseOnDormCell(r.CellKey, r.PersonNo, r.BookNo))
                enemies << r.BookNo + QLatin1Char(' ') + r.LName + QStringLiteral(", ") + r.FName +
                               QLatin1Char(' ') + r.MName;
        }
        frmJail_Progress->StepIt();
        // Any answer but Yes ends the batch; nothing has been locked or written at this point.
        if (!enemies.isEmpty() &&
            ui::MessageBox::ask(
                ui::BoxIcon::Warning,
                QStringLiteral("The following inmates are being moved to dorms/cells with known "
                               "enemies: \r\n\r\n") +
                    enemies.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") + QStringLiteral("\r\n") +
                    QStringLiteral("Do you want to ") + QStringLiteral("continue the move?"),
                {ui::Yes, ui::No}) != ui::Yes) {
            finish();
            return;
        }
        frmJail_Progress->StepIt();
        // Occupancy: a destination bed may hold only an inmate who moves in the same batch.
        QStringList movers, occupied;
        // All the movers are collected before any bed is looked at, so the order of the rows does
        // not matter. If inmate 1 goes to the bed of inmate 2 and both are selected, the bed
        // passes; if inmate 2 is not selected, it is reported as occupied.
        for (int i : rows)
            movers << Reservations[i].ReserveBookFKey;
        for (int i : rows) {
            const TReservedRow &r = Reservations[i];
            // The bed number is bound as text, so BedNo 3 is compared as "3".
            const auto housed = jail->rows(
                QStringLiteral("SELECT UNIQUEKEY, BOOKNO, LNAME, FNAME, MNAME FROM TARVEX (READUNCOMMITTED) "
                               "WHERE CELLKEY = :CELLKEY AND BED = :BED"),
                {{QStringLiteral("CELLKEY"), r.CellKey}, {QStringLiteral("BED"), QString::number(r.BedNo)}});
            if (housed.isEmpty()) continue;
            const QVariantList &h = housed.first();
            // Both sides are booking keys: the listing joins ReserveBookFKey to TARVEX.UNIQUEKEY,
            // which is the first column read here.
            if (movers.contains(h.value(0).toString().trimmed())) continue;
            occupied << QStringLiteral("Cell [") + r.ReservedCell + QStringLiteral("] BookNo [") +
                            h.value(1).toString().trimmed() + QStringLiteral("] Name [") +
                            h.value(2).toString().trimmed() + QStringLiteral(", ") +
                            h.value(3).toString().trimmed() + QLatin1Char(' ') +
                            h.value(4).toString().trimmed() + QLatin1Char(']');
        }
        frmJail_Progress->StepIt();
        // Unlike the keep-away question this leaves no choice: one occupied bed stops the whole
        // batch.
        if (!occupied.isEmpty()) {
            ui::MessageBox::warning(
                QStringLiteral("The move cannot be completed.  The following cells are "
                               "assigned to inmates that are not in the move list: \r\n\r\n") +
                occupied.join(QStringLiteral("\r\n")));
            finish();
            return;
        }
        // Nobody else edits these bookings while they move.
        try {
            // Taken after the question and the occupancy check, so the bookings are not held while
            // the officer is deciding.
            LockRecordsWhere(jail, QStringLiteral("TARVEX"), lockCondition, nullptr, lockParams);
            locked = true;
        } catch (const std::exception &) {
            ui::MessageBox::warning(
                QStringLiteral("Unable to lock all records for movement.  Please ensure no "
                               "users are viewing the selected inmates records."));
            finish();
            return;
        }
        // The values must follow the field order of TReservedMove. All the moves go to
        // MoveReservedInmates in one call, so that they are treated together.
        QList<TdtmCell::TReservedMove> moves;
        for (int i : rows) {
            const TReservedRow &r = Reservations[i];
            moves << TdtmCell::TReservedMove{r.BookNo,
                                             r.PersonNo,
                                             r.ReserveBookFKey,
                                             r.CellKey,
                                             r.BedNo,
                                             r.DestinationFacilityId,
                                             r.DestinationFacilityDesc};
        }
        bool moved = true;
        // Only ECellTaken is caught here, so the listing is still read again and the locks
        // released below. Any other error goes to the outer handler, which does both and shows the
        // text.
        try {
            dtmCell->MoveReservedInmates(moves);
        } catch (const ECellTaken &e) {
            // Another workstation took a bed or the room since the checks: nobody moved.
            ui::MessageBox::warning(e.text());
            moved = false;
        }
        // Runs over an empty list when nobody moved, so neither the commissary data nor the log
        // records a move that did not happen.
        for (int i : moved ? rows : QList<int>{}) {
            const TReservedRow &r = Reservations[i];
            frmJail_Progress->StepIt();
            t->SynchInmateInfoForCommissaryVendor(r.BookNo, r.PersonNo, false);
            t->WriteTarvexTransLog(r.BookNo, r.PersonNo, r.ReservedCell,
                                   QStringLiteral("Assign (Cell Assignment)"),
                                   QStringLiteral("Tarvex/TvxHisto"), etView);
        }
        // After the reload the same row numbers may stand for other reservations, so old marks
        // must not carry over to them.
        grdReservedCells->clearSelection();
        FillTables();
        finish();
    } catch (const std::exception &e) {
        // The locks and the progress window go first, because the message box below waits for the
        // officer.
        finish();
        // An error after the move, for example in the commissary step, leaves inmates already in
        // their new cells, so the listing is read again here too.
        try {
            FillTables();
        } catch (const std::exception &) {
            // the error below is what the officer needs to read
        }
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" / procedure: TfrmReservedCells.btnAssignSelectedClick"));
    }
}

// Opens the cell assignment dialog for the inmate of one violation so that another bed can be
// chosen. A row number outside the list is ignored.
void TfrmReservedCells::grdViolationsDblClick(int row) {
    if (row < 0 || row >= Violations.size()) return;
    TdtmTarvex *t = dtmTarvex;
    // A copy, so the values do not depend on Violations, which FillTables empties.
    const TReservedRow r = Violations[row];
    bool reserved = false;
    {
        // The dialog works in the destination's facility; the listing's own is back before the
        // listing is read again.
        TKeepFacility keep;
        try {
            const auto found = t->dbJAIL->rows(
                QStringLiteral(
                    "SELECT BOOKNO, KORVID, LNAME, FNAME, MNAME FROM TARVEX WHERE BOOKNO = :BOOKNO AND "
                    "UNIQUEKEY = :UNIQUEKEY"),
                {{QStringLiteral("BOOKNO"), r.BookNo}, {QStringLiteral("UNIQUEKEY"), r.InmateKey}});
            // Booking number and key must both still match exactly one record. Otherwise the
            // method ends quietly, and leaving the block puts the facility back.
            if (found.size() != 1) return;
            const QVariantList &b = found.first();
            // The dialog takes no arguments; the inmate and the destination facility are left for
            // it in the module's fields, so they have to be set before the call.
            t->xsTvxNO = b.value(0).toString().trimmed();
            t->xsTvxMNINO = b.value(1).toString().trimmed();
            t->xsInmateFullName = b.value(2).toString().trimmed() + QStringLiteral(", ") +
                                  b.value(3).toString().trimmed() + QLatin1Char(' ') +
                                  b.value(4).toString().trimmed();
            t->xsFacilityID = r.DestinationFacilityId;
            t->xsFacilityDesc = r.DestinationFacilityDesc;
            reserved = ViewCellAssignmentForReserve();
        } catch (const std::exception &e) {
            ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                    QStringLiteral(" / procedure: TfrmReservedCells.grdViolationsDblClick"));
        }
    }
    // Stays false when the dialog reports no reservation or an error was shown, and the lists are
    // then left as they are.
    if (reserved) FillTables();
}

void ViewReservedCells() {
    frmReservedCells = new TfrmReservedCells(QApplication::activeWindow());
    struct Free {
        // Sets the global to null before deleting the window. It also runs when FormCreate throws,
        // so no pointer to a dead window is left behind.
        ~Free() { delete std::exchange(frmReservedCells, nullptr); }
    } free;
    // Called before exec, so the lists are already filled when the window appears.
    frmReservedCells->FormCreate();
    frmReservedCells->exec();
}
