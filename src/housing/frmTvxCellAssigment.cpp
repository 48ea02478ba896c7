/*
 * Lets an officer pick a dorm, a cell and a bed for the booking in use, and either assigns the
 * inmate to it or reserves it. The three lists hang together: a change of dorm rereads the cells,
 * and a change of cell rereads the beds. The Assign button or a double click runs AssignCell or
 * ReserveCell, depending on FCellViewMode; both put their rules to the officer first and write
 * through dtmCell last. Reservations that have to give way are collected along the way, passed to
 * that write and logged after it. The functions at the end are the record view's entries, and they
 * work on the booking and facility held in dtmTarvex.
 */
#include "frmTvxCellAssigment.h"
#include "HousingGrid.h"
#include "booking/dtmTarvex.h"
#include "dtmCell.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/StringDateHelpers.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/LookupDialog.h"
#include "platform/ui/MessageBox.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The cells of a dorm; `condition` (from the filter menu's fixed list) narrows them.
QString CellListSql(const QString &condition = {}) {
    // The hold is tested before the count, so a full cell on hold reads 'Maintenance Hold'.
    // cellColors works out the same state from the raw columns, not from this text; a change to
    // one needs the same change in the other.
    return DormCellsSql(
        QStringLiteral("CASE WHEN C.MaintenanceHold = 1 THEN 'Maintenance Hold' WHEN C.ONCELL >= "
                       "C.ALLOW AND C.ALLOWMANY = 0 THEN 'Full' ELSE 'Available' END"),
        true, condition);
}

const QString kNoRights = QStringLiteral("You do not have access rights to overwrite reserved cells.");
// Shown when CFGBED and TARVEX contradict each other about a bed, whichever of the two claims it
// is occupied.
const QString kDiscrepancy =
    QStringLiteral("There is a discrepancy between the Beds configuration and current "
                   "population, Please contact you Supervisor");

// Status red on hold, silver when full, else lime; "Allow Many ?" yellow for cells that allow many.
ui::GridCellColors cellColors(const QString &field, const ui::GridRowValue &row) {
    if (ui::sameField(field, "Status")) {
        if (ui::gridFlag(row(QStringLiteral("MaintenanceHold"))))
            return HousingStatusColors(ui::gridcolor::Red);
        // With ONCELL 4 and ALLOW 4 the cell is silver; with ONCELL 3, or with ALLOWMANY set, it
        // is lime.
        const bool full = row(QStringLiteral("ONCELL")).toInt() >= row(QStringLiteral("ALLOW")).toInt() &&
                          !ui::gridFlag(row(QStringLiteral("ALLOWMANY")));
        return HousingStatusColors(full ? ui::gridcolor::Silver : ui::gridcolor::Lime);
    }
    ui::GridCellColors c;
    if (ui::sameField(field, "ALLOWMANY") && ui::gridFlag(row(QStringLiteral("ALLOWMANY"))))
        c.Brush = ui::gridcolor::Yellow;
    return c;
}

// Status lime for a free bed, silver for a used one; Reserved red when the bed is reserved.
ui::GridCellColors bedColors(const QString &field, const ui::GridRowValue &row) {
    if (ui::sameField(field, "Available"))
        return HousingStatusColors(ui::gridFlag(row(QStringLiteral("Available"))) ? ui::gridcolor::Lime
                                                                                  : ui::gridcolor::Silver);
    // Goes by the reservation key, not the shown Yes or No. NULL, empty and blank keys all count
    // as not reserved.
    if (ui::sameField(field, "ReservedStatus") &&
        !row(QStringLiteral("ReserveBookFKey")).toString().trimmed().isEmpty())
        return HousingStatusColors(ui::gridcolor::Red);
    return {};
}

// Expects the flags in the order CustodyAllows builds them: high, close, low. The first one set
// wins, so {false, true, true} is "Medium"; a list that is too short reads as false and ends in
// "Unknown".
QString levelOfInmate(const QVariantList &b) {
    if (b.value(0).toBool()) return QStringLiteral("Maximum");
    if (b.value(1).toBool()) return QStringLiteral("Medium");
    if (b.value(2).toBool()) return QStringLiteral("Minimum");
    return QStringLiteral("Unknown");
}

} // namespace

// Builds the queries, then the grids that show them, then the labels, and connects the signals
// last. No list is read here; that waits for OpenDataSets.
TfrmTvxCellAssigment::TfrmTvxCellAssigment(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTvxCellAssigment"));
    resize(1024, 740);
    // The jail connection of the cell module: finding a connection of its own would read the
    // site's program list anew, a server round trip per opening.
    dbJail = dtmCell->dbJail;
    qryCfgDorms = NewModuleQuery(this, "qryCfgDorms", dbJail,
                                 QStringLiteral("SELECT DORMCODE, DORMDESC FROM CFGDORMS WHERE FACILITYID = "
                                                ":FACILITYID ORDER BY DORMCODE"));
    // Starts without a condition; the filter button replaces the whole statement later.
    QryCfgCell = NewModuleQuery(this, "QryCfgCell", dbJail, CellListSql());
    // The booking columns name the inmate the bed is reserved for, else the one who sleeps in it.
    qryCfgBed = NewModuleQuery(
        this, "qryCfgBed", dbJail,
        QStringLiteral(
            "SELECT B.CellKey, B.CellNo, B.BedNo, B.BedDesc, B.Available, B.UniqueKey, B.ReserveBookFKey, "
            "B.ReserveMoveFKey, B.ReservedByFKey, B.ReserveDateTime, "
            "CASE WHEN T.UNIQUEKEY IS NULL THEN O.BOOKNO ELSE T.BOOKNO END AS BOOKNO, "
            "CASE WHEN T.UNIQUEKEY IS NULL THEN O.FNAME ELSE T.FNAME END AS FNAME, "
            "CASE WHEN T.UNIQUEKEY IS NULL THEN O.MNAME ELSE T.MNAME END AS MNAME, "
            "CASE WHEN T.UNIQUEKEY IS NULL THEN O.LNAME ELSE T.LNAME END AS LNAME, "
            "CASE WHEN E.UniqueKey IS NULL THEN '' ELSE COALESCE(TRIM(E.LNAME), '') || ' ' || "
            "COALESCE(TRIM(E.FNAME), '') || ' ' || COALESCE(TRIM(E.MNAME), '') END AS ReservedBy, "
            "CASE WHEN B.ReserveBookFKey IS NULL OR B.ReserveBookFKey = '' THEN 'No' ELSE 'Yes' END AS "
            "ReservedStatus FROM CfgBed B LEFT JOIN TARVEX T ON T.UNIQUEKEY = B.ReserveBookFKey LEFT JOIN "
            "TARVEX O ON B.Available = 0 AND O.NAMERELEAS = 0 AND O.CELLKEY = B.CellKey AND O.BED = "
            "CAST(B.BedNo AS VARCHAR(15)) LEFT JOIN "
            "EMPMAST.dbo.EMPMAST E (READUNCOMMITTED) ON E.UniqueKey = B.ReservedByFKey WHERE "
            "B.CellKey = :CELLKEY ORDER BY B.BedDesc"));
    // The lists serve for choosing. Changes to cells and beds go through dtmCell, and the lists
    // are then read anew.
    for (TKvxMSQuery *q : {qryCfgDorms, QryCfgCell, qryCfgBed})
        q->readOnly = true;

    auto *top = new QVBoxLayout(this);
    // Dorms and their cells side by side, the beds of the chosen cell below across the window.
    auto *upper = new QHBoxLayout;
    // Takes the label by reference, because it creates the label and stores it in the form's
    // member. The grid must already exist when this is called.
    auto column = [&](QBoxLayout *into, QLabel *&label, const char *name, QTableView *grid, int stretch) {
        auto *box = new QVBoxLayout;
        label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        box->addWidget(label);
        box->addWidget(grid);
        into->addLayout(box, stretch);
    };
    grdDorms = NewHousingGrid(this, "grdDorms", qryCfgDorms,
                              {{"DORMCODE", "Code", 60}, {"DORMDESC", "Description", 180}});
    // The two columns ask for 60 + 180 = 240, so the cap leaves 30 to spare and further width goes
    // to the cells.
    grdDorms->setMaximumWidth(270);
    // cellColors also reads MaintenanceHold, ONCELL and ALLOW, which are not columns of this grid.
    // They must stay in the query even though nothing here displays them.
    grdCells = NewHousingGrid(this, "grdCells", QryCfgCell,
                              {{"Status", "Status", 150},
                               {"LevelName", "Custody Level", 90},
                               {"ALLOWMANY", "Allow Many ?", 80},
                               {"CELLNO", "Cell No", 70},
                               {"CELLTYPE", "Cell Type", 70},
                               {"FLOOR", "Floor", 50},
                               {"POD", "Pod", 50},
                               {"MaintenanceHoldComment", "Comment", 100},
                               {"MaintenanceHoldBy", "By Officer", 90},
                               {"MaintenanceHoldDateTime", "DateTime", 110}},
                              cellColors);
    // bedColors reads ReserveBookFKey from the query in the same way, without a column for it.
    grdBeds = NewHousingGrid(this, "grdBeds", qryCfgBed,
                             {{"ReservedStatus", "Reserved", 60},
                              {"Available", "Status", 70},
                              {"BedNo", "Bed No", 50},
                              {"BedDesc", "Bed Description", 90},
                              {"BOOKNO", "Book No", 145},
                              {"LNAME", "Last Name", 90},
                              {"FNAME", "First Name", 90},
                              {"MNAME", "Middle Name", 80},
                              {"ReservedBy", "Reserved By", 150},
                              {"ReserveDateTime", "Reserved On", 110}},
                             bedColors);
    // A bed's Available flag reads as its state.
    static_cast<ui::DataSetModel *>(grdBeds->model())
        ->setTextHook([](int, const db::Field &f, const QVariant &v) {
            if (f.name().compare(QLatin1String("Available"), Qt::CaseInsensitive) == 0)
                return v.toBool() ? QStringLiteral("Available") : QStringLiteral("In Use");
            // Other fields keep their usual text; the hook replaces the formatting for the whole
            // grid, not just for one column.
            return ui::fieldText(f, v);
        });
    column(upper, lblDorms, "lblDorms", grdDorms, 1);
    column(upper, lblCells, "lblCells", grdCells, 3);
    top->addLayout(upper, 1);
    column(top, lblBeds, "lblBeds", grdBeds, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(NewCellFilterButton(this, [this](const QString &condition) {
        // The new statement takes effect when ReadCells opens the query again, which also brings
        // the beds in line with the filtered cells.
        QryCfgCell->setSql(CellListSql(condition));
        ReadCells();
    }));
    auto *legend = new QLabel(
        QStringLiteral("<span style='background:lime'>&nbsp;Available Bed Or Cell&nbsp;</span> "
                       "<span style='background:silver'>&nbsp;In Use Bed Or Full Cell&nbsp;</span> "
                       "<span style='background:red'>&nbsp;Reserved Bed&nbsp;</span>"),
        this);
    legend->setObjectName(QStringLiteral("lblLegend"));
    buttons->addWidget(legend);
    buttons->addStretch();
    btnAssign = new QPushButton(QStringLiteral("&Assign"), this);
    btnAssign->setObjectName(QStringLiteral("btnAssign"));
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnAssign);
    buttons->addWidget(btnClose);
    top->addLayout(buttons);
    connect(btnAssign, &QPushButton::clicked, this, &TfrmTvxCellAssigment::btnAssignClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // A double click on a cell acts on the bed that is current in the lower list, since
    // btnAssignClick reads the current rows and not the clicked index.
    connect(grdCells, &QTableView::doubleClicked, this, &TfrmTvxCellAssigment::btnAssignClick);
    connect(grdBeds, &QTableView::doubleClicked, this, &TfrmTvxCellAssigment::btnAssignClick);
    // Connected after the labels exist, because both handlers write to them.
    connect(qryCfgDorms, &db::DataSet::currentChanged, this, [this] { ReadCells(); });
    connect(QryCfgCell, &db::DataSet::currentChanged, this, [this] { ReadBeds(); });
}

TfrmTvxCellAssigment::~TfrmTvxCellAssigment() = default;

// Must run before the dialog is shown. The cells are read explicitly, so that the first display
// does not depend on a signal from opening the dorms.
void TfrmTvxCellAssigment::OpenDataSets() {
    OpenFacilityDorms(qryCfgDorms, lblDorms);
    ReadCells();
}

void TfrmTvxCellAssigment::ReadCells() {
    ReadDormCells(qryCfgDorms, QryCfgCell, lblCells);
    // Called directly as well as through currentChanged, so that the beds and their label are also
    // renewed when the dorm has no cells.
    ReadBeds();
}

void TfrmTvxCellAssigment::ReadBeds() {
    // Closed and opened again for the new key. Without a cell the key is 0, which keeps the beds
    // of the previous cell from staying on screen, and the label shows empty brackets.
    qryCfgBed->close();
    qryCfgBed->setParam(QStringLiteral("CELLKEY"),
                        QryCfgCell->isEmpty() ? QVariant(0) : QryCfgCell->value(QStringLiteral("CELLKEY")));
    qryCfgBed->open();
    qryCfgBed->first();
    lblBeds->setText(
        QStringLiteral("Beds On Cell [ ") +
        (QryCfgCell->isEmpty() ? QString() : QryCfgCell->value(QStringLiteral("CELLNO")).toString()) +
        QStringLiteral(" ]"));
}

// After another workstation took or reserved the chosen bed: the lists as stored now, still on the
// cell and bed the officer chose, so that the bed shows what became of it.
void TfrmTvxCellAssigment::ReadAgainOnTheChosenBed() {
    // Both keys are taken before ReadCells, which moves the lists off the officer's choice. An
    // invalid value means that the list had no row to return to.
    const QVariant cell = QryCfgCell->isEmpty() ? QVariant() : QryCfgCell->value(QStringLiteral("CELLKEY"));
    const QVariant bed = qryCfgBed->isEmpty() ? QVariant() : qryCfgBed->value(QStringLiteral("BedNo"));
    ReadCells();
    // The cell comes first: moving to it rereads the beds through currentChanged, and a bed
    // located earlier would be lost again.
    if (cell.isValid()) QryCfgCell->locate(QStringLiteral("CELLKEY"), cell);
    if (bed.isValid()) qryCfgBed->locate(QStringLiteral("BedNo"), bed);
}

// The common way in for the button and both double clicks. An empty cell list and a cell on hold
// are refused before either mode starts, so AssignCell and ReserveCell can count on a current
// cell.
void TfrmTvxCellAssigment::btnAssignClick() {
    if (QryCfgCell->isEmpty()) {
        ui::MessageBox::message(QStringLiteral("There are no records available to view."));
        return;
    }
    if (QryCfgCell->value(QStringLiteral("MaintenanceHold")).toBool()) {
        ui::MessageBox::information(
            QStringLiteral("This Cell is currently on Maintenance Hold and can't be assign."));
        return;
    }
    if (FCellViewMode == TCellViewMode::Reserve) {
        const TAssignOutcome outcome = ReserveCell();
        // Resume leaves the window open for another choice; the other outcomes close it. The
        // reservation writes its own log, so the assignment's log below must not run for it.
        if (outcome != TAssignOutcome::Resume) done(outcome == TAssignOutcome::Ok ? Accepted : Rejected);
        return;
    }
    const TAssignOutcome outcome = AssignCell();
    // A refused rule leaves no log entry. Cancel and Error go on and are both logged as a
    // cancelled assignment.
    if (outcome == TAssignOutcome::Resume) return;
    const bool ok = outcome == TAssignOutcome::Ok;
    // The vendors learn the new cell; their failures are shown by the synchronisation itself.
    if (ok) dtmTarvex->SynchInmateInfoForCommissaryVendor(dtmTarvex->xsTvxNO, dtmTarvex->xsTvxMNINO, false);
    try {
        // Read after the attempt, so the log carries the cell that TARVEX holds now and not the
        // one chosen on screen.
        const auto b =
            dbJail->rows(QStringLiteral("SELECT BOOKNO, KORVID, CELLNO FROM TARVEX WHERE BOOKNO = :B"),
                         {{QStringLiteral("B"), dtmTarvex->xsTvxNO}});
        // If the booking is no longer found, the empty list yields empty strings for the log.
        const QVariantList r = b.isEmpty() ? QVariantList{} : b.first();
        dtmTarvex->WriteTarvexTransLog(r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                                       ok ? QStringLiteral("Assign (Cell Assignment)")
                                          : QStringLiteral("Cancel Assign (Cell Assignment)"),
                                       QStringLiteral("Tarvex/TvxHisto"), ok ? etView : etCancel);
    } catch (const std::exception &e) {
        // A log that cannot be written is reported but does not change the result: a stored
        // assignment still closes as Accepted.
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" / procedure: TfrmTvxCellAssigment.AssignCell"));
    }
    done(ok ? QDialog::Accepted : QDialog::Rejected);
}

namespace {
// The booking in use as the rules read it.
enum BookingColumn { bcCellKey, bcBed, bcKey, bcPerson, bcLast, bcFirst, bcMiddle, bcHigh, bcClose, bcLow };

// The column order must match BookingColumn, since the callers pick values by those positions. An
// empty list means the booking was not found.
QVariantList readBookingInUse(db::Connection &c) {
    const auto rows = c.rows(QStringLiteral("SELECT CELLKEY, BED, UNIQUEKEY, KORVID, LNAME, FNAME, MNAME, "
                                            "HIGHOBSERVATION, CLOSEOBSERVATION, LOWOBSERVATION FROM TARVEX "
                                            "WHERE BOOKNO = :B"),
                             {{QStringLiteral("B"), dtmTarvex->xsTvxNO}});
    return rows.isEmpty() ? QVariantList{} : rows.first();
}

// Gives "DOE, JOHN, A"; without a middle name the second comma stays at the end.
QString nameOf(const QVariantList &b) {
    return b.value(bcLast).toString().trimmed() + QStringLiteral(", ") +
           b.value(bcFirst).toString().trimmed() + QStringLiteral(", ") +
           b.value(bcMiddle).toString().trimmed();
}
} // namespace

// The rules in their order; each refusal shows its text and leaves the dialog open (Resume).
TfrmTvxCellAssigment::TAssignOutcome TfrmTvxCellAssigment::AssignCell() {
    const QString bookNo = dtmTarvex->xsTvxNO;
    const QVariantList b = readBookingInUse(*dbJail);
    // Ends as Error, so the dialog closes instead of offering another choice for a booking that is
    // not there.
    if (b.isEmpty()) return TAssignOutcome::Error;
    const int oldCell = b.value(bcCellKey).toInt();
    // TARVEX keeps the bed as text, hence the string comparison below; the cell key is compared as
    // a number.
    const QString oldBed = b.value(bcBed).toString().trimmed();
    const QString bookKey = b.value(bcKey).toString().trimmed();
    const QString mniNo = b.value(bcPerson).toString().trimmed();
    // Cell and bed are read once, and the rules, the question and the write all use these values.
    const int cell = QryCfgCell->value(QStringLiteral("CELLKEY")).toInt();
    // A cell without bed rows gives bed 0. Rule 4 then refuses it as a discrepancy, unless a free
    // bed numbered 0 is configured.
    const int bed = qryCfgBed->isEmpty() ? 0 : qryCfgBed->value(QStringLiteral("BedNo")).toInt();

    // 1. Keep-away.
    if (dtmCell->InmateEnemyHouseOnDormCell(cell, mniNo, bookNo) &&
        ui::MessageBox::ask(
            ui::BoxIcon::Warning,
            QStringLiteral("There are Inmates on this dorm/cell that are on this Inmate Keep Away From "
                           "List.\r\n\r\n Continue ?"),
            {ui::Yes, ui::No}) != ui::Yes)
        return TAssignOutcome::Resume;
    // 2. Same place.
    if (cell == oldCell && QString::number(bed) == oldBed) {
        // Both cell and bed must match: a move from bed 2 to bed 3 of the same cell gets past this
        // rule.
        ui::MessageBox::warning(
            QStringLiteral("Inmate is already assigned to this cell. Please pick another one."));
        return TAssignOutcome::Resume;
    }
    // 3. Capacity, for another cell.
    if (cell != oldCell) {
        // A move within the cell does not raise its population, so the limit is checked for
        // another cell alone.
        const int allow = QryCfgCell->value(QStringLiteral("ALLOW")).toInt();
        // An ALLOW of 0 sets no limit here. With ALLOW 4 and ALLOWMANY off, the move passes at
        // ONCELL 3 and is refused at 4.
        if (!(allow == 0 || QryCfgCell->value(QStringLiteral("ALLOWMANY")).toBool() ||
              QryCfgCell->value(QStringLiteral("ONCELL")).toInt() < allow)) {
            ui::MessageBox::warning(TdtmCell::CellFullText());
            return TAssignOutcome::Resume;
        }
    }
    // 4. Bed.
    const db::Params bedParams{{QStringLiteral("BEDNO"), bed}, {QStringLiteral("CELLKEY"), cell}};
    // Counts unreleased inmates of this facility in the bed, straight from the table and not from
    // the list on screen. The bed number goes in as text, as TARVEX stores it.
    const int housed =
        dbJail
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM TARVEX WHERE NAMERELEAS = 0 AND FACICODE = "
                                    ":FACICODE AND BED = :BED AND CELLKEY = :CELLKEY"),
                     {{QStringLiteral("FACICODE"), dtmTarvex->xsFacilityID.trimmed()},
                      {QStringLiteral("BED"), QString::number(bed)},
                      {QStringLiteral("CELLKEY"), cell}})
            .toInt();
    // Counts the bed's rows in CFGBED with the given Available flag, so a result of 0 means that
    // the bed is not in that state.
    const auto bedRows = [&](bool available) {
        return dbJail
            ->scalar(
                QStringLiteral("SELECT COUNT(*) FROM CFGBED WHERE BEDNO = :BEDNO AND CELLKEY = :CELLKEY AND "
                               "AVAILABLE = %1")
                    .arg(available ? 1 : 0),
                bedParams)
            .toInt();
    };
    // Four cases: someone housed and the bed marked in use means taken; someone housed but no row
    // in use is a discrepancy; nobody housed and a free row passes; nobody housed and no free row
    // is a discrepancy.
    QString bedText;
    if (housed != 0)
        bedText = bedRows(false) == 0 ? kDiscrepancy : TdtmCell::BedTakenText();
    else if (bedRows(true) == 0)
        bedText = kDiscrepancy;
    if (!bedText.isEmpty()) {
        ui::MessageBox::warning(bedText);
        ReadAgainOnTheChosenBed();
        return TAssignOutcome::Resume;
    }
    // 5. Reservations.
    QList<TCancelledReservation> cancel;
    // Comes after the bed check, so the officer is not asked to give up a reservation for a bed
    // that is refused anyway.
    if (!ReservationsLetGo(bookKey, cancel)) return TAssignOutcome::Resume;
    // 6. Custody level.
    if (!CustodyAllows(b)) return TAssignOutcome::Resume;
    // 7. Confirmation.
    const QString name = nameOf(b);
    // Enter and Escape resume: nothing is written and the window keeps the officer's choice.
    const int answer = ButtonDialog(QStringLiteral("Tarvex Cell Assigment"),
                                    QStringLiteral("Link: ") + dtmCell->GetCellAndBedLongDescription(bed) +
                                        QStringLiteral(" to: ") + name + QStringLiteral("?"),
                                    {QStringLiteral(" Cancel Link && E&xit Cell Assigment"),
                                     QStringLiteral(" Cancel Link && &Resume "),
                                     QStringLiteral(" &Assign Cell to Inmate ") + name},
                                    2, 2);
    // The answers count the buttons from 1 in the order listed above: exit, resume, assign. A
    // number outside these ends as Error.
    if (answer == 1) return TAssignOutcome::Cancel;
    if (answer == 2) return TAssignOutcome::Resume;
    if (answer != 3) return TAssignOutcome::Error;
    // 8. The writes, all or nothing, the agreed cancellations with them.
    QStringList cancelKeys;
    for (const TCancelledReservation &r : cancel)
        cancelKeys << r.bookKey;
    try {
        dtmCell->MoveInmateToCell(bookNo, cell, bed, cancelKeys);
    } catch (const ECellTaken &e) {
        // Taken by another workstation since the lists were read: nothing was written.
        ui::MessageBox::warning(e.text());
        // The reread shows the bed's new state, and the window stays open for another choice.
        ReadAgainOnTheChosenBed();
        return TAssignOutcome::Resume;
    } catch (const std::exception &e) {
        ui::MessageBox::error(QString::fromUtf8(e.what()) +
                              QStringLiteral(" Location: TfrmTvxCellAssigment.AssignCell"));
        // Other failures close the dialog, unlike a bed taken by someone else, where choosing
        // again can help.
        return TAssignOutcome::Error;
    }
    // Logged after the write has succeeded, so the log does not report cancellations that were not
    // carried out.
    LogCancelled(cancel);
    return TAssignOutcome::Ok;
}

// Reservation mode: the rules in their order. Resume keeps the dialog open, Cancel closes it.
TfrmTvxCellAssigment::TAssignOutcome TfrmTvxCellAssigment::ReserveCell() {
    const QString bookNo = dtmTarvex->xsTvxNO;
    try {
        const QVariantList b = readBookingInUse(*dbJail);
        if (b.isEmpty()) return TAssignOutcome::Cancel;
        const QString bookKey = b.value(bcKey).toString().trimmed();
        const QString mniNo = b.value(bcPerson).toString().trimmed();
        const int cell = QryCfgCell->value(QStringLiteral("CELLKEY")).toInt();
        if (qryCfgBed->isEmpty()) {
            ui::MessageBox::information(QStringLiteral("The cell does not have any beds configured."));
            return TAssignOutcome::Resume;
        }
        const int bed = qryCfgBed->value(QStringLiteral("BedNo")).toInt();
        // A keep-away inmate with a reservation here is a firm refusal, whereas one already housed
        // here leads to a question the officer can answer with Yes.
        if (dtmCell->InmateEnemyReserveOnDormCell(cell, mniNo)) {
            ui::MessageBox::warning(
                QStringLiteral("There are Inmates with reserved cells on this dorm/cell that "
                               "are on this Inmate Keep Away From List."));
            return TAssignOutcome::Resume;
        }
        // The test for an empty bookKey matters: an unreserved bed has an empty key too, and the
        // two would otherwise count as a match.
        if (!bookKey.isEmpty() &&
            qryCfgBed->value(QStringLiteral("ReserveBookFKey")).toString().trimmed() == bookKey) {
            ui::MessageBox::information(QStringLiteral("The inmate is already reserved for this cell."));
            return TAssignOutcome::Resume;
        }
        if (b.value(bcBed).toString().trimmed() == QString::number(bed)) {
            ui::MessageBox::information(QStringLiteral("The inmate is already assinged to this cell."));
            return TAssignOutcome::Resume;
        }
        if (dtmCell->InmateEnemyHouseOnDormCell(cell, mniNo, bookNo) &&
            ui::MessageBox::ask(ui::BoxIcon::Warning,
                                QStringLiteral("There are Inmates on this dorm/cell that are on this Inmate "
                                               "Keep Away From List. Continue ?"),
                                {ui::Yes, ui::No}) != ui::Yes)
            return TAssignOutcome::Cancel;
        QList<TCancelledReservation> cancel;
        // In this mode a refusal about reservations or custody closes the dialog, while AssignCell
        // resumes on the same refusals.
        if (!ReservationsLetGo(bookKey, cancel)) return TAssignOutcome::Cancel;
        if (!CustodyAllows(b)) return TAssignOutcome::Cancel;
        const QString name = nameOf(b);
        const int answer =
            ButtonDialog(QStringLiteral("Tarvex Cell Reservation"),
                         QStringLiteral("Link: ") + dtmCell->GetCellAndBedLongDescription(bed) +
                             QStringLiteral(" to: ") + name + QStringLiteral("?"),
                         {QStringLiteral(" Cancel Reservation && E&xit Cell Reservation"),
                          QStringLiteral(" &Cancel Reservation && Resume"),
                          QStringLiteral(" &Reserve Cell for Inmate ") + name},
                         2, 2); // Enter and Escape resume, as in the assignment
        if (answer == 1) return TAssignOutcome::Cancel;
        // Whatever is not the third button or the first one resumes, and nothing has been written
        // up to here.
        if (answer != 3) return TAssignOutcome::Resume;
        QStringList cancelKeys;
        for (const TCancelledReservation &r : cancel)
            cancelKeys << r.bookKey;
        // The bed row is edited under its record lock, as any edit of it.
        const QString bedKey = qryCfgBed->value(QStringLiteral("UniqueKey")).toString().trimmed();
        // Stands before the inner try: if locking itself throws, the outer handler reports it and
        // no unlock is attempted for a lock that was not obtained.
        LockByUniqueKey(dbJail, QStringLiteral("CfgBed"), bedKey);
        QString text;
        try {
            // The returned text describes the reservation in the log entry below.
            text = dtmCell->ReserveCell(bookNo, cell, bed, cancelKeys);
        } catch (const ECellTaken &e) {
            // Released before the message box, which would otherwise hold the bed's lock for as
            // long as the officer leaves it open.
            UnlockByUniqueKey(dbJail, QStringLiteral("CfgBed"), bedKey);
            ui::MessageBox::warning(e.text());
            ReadAgainOnTheChosenBed();
            return TAssignOutcome::Resume;
        } catch (...) {
            // Other failures release the lock as well, then go on to the outer handler, which
            // shows them and closes the dialog.
            UnlockByUniqueKey(dbJail, QStringLiteral("CfgBed"), bedKey);
            throw;
        }
        UnlockByUniqueKey(dbJail, QStringLiteral("CfgBed"), bedKey);
        LogCancelled(cancel);
        dtmTarvex->WriteTarvexTransLog(bookNo, mniNo, text, QStringLiteral("Reserve (Cell Assignment)"),
                                       QStringLiteral("Tarvex/TvxHisto"), etView);
        return TAssignOutcome::Ok;
    } catch (const std::exception &e) {
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" / procedure: TfrmTvxCellAssigment.ReserveCell"));
        return TAssignOutcome::Cancel;
    }
}

// Compares the cell's custody level with the inmate's observation flags. Shared by both modes, and
// true means the officer may go on.
bool TfrmTvxCellAssigment::CustodyAllows(const QVariantList &b) {
    const QString cellLevel = QryCfgCell->value(QStringLiteral("CfgCustodyLevelsFKey")).toString().trimmed();
    const QVariantList flags{b.value(bcHigh), b.value(bcClose), b.value(bcLow)};
    // Turns the flags into the key of a level, the first one set deciding. A close-observation
    // inmate gives "2": a cell with key "2" passes at once, one with "1" leads to the mismatch
    // below.
    const QString matching = flags.value(0).toBool()   ? QStringLiteral("1")
                             : flags.value(1).toBool() ? QStringLiteral("2")
                             : flags.value(2).toBool() ? QStringLiteral("3")
                                                       : QString();
    // A cell without a level or an inmate without a flag has nothing to compare, and passes
    // without a question.
    if (cellLevel.isEmpty() || matching.isEmpty() || cellLevel == matching) return true;
    QString cellLevelText = QryCfgCell->value(QStringLiteral("LevelName")).toString().trimmed();
    if (cellLevelText.isEmpty()) cellLevelText = QStringLiteral("Unknown");
    const QString head = QStringLiteral("This Inmate is classified as [") + levelOfInmate(flags) +
                         QStringLiteral("]. This cell is classified as [") + cellLevelText +
                         QStringLiteral("].");
    // With the override right the officer decides; without it the mismatch is explained and
    // refused.
    if (FullAccess(dtmTarvex->xsOverrideCellCustodyAssignmentsAccess))
        return ui::MessageBox::confirm(
            head + QStringLiteral(" Do you still want to assign the Inmate to this cell?"));
    ui::MessageBox::information(
        head + QStringLiteral("  You do not have permission to override and complete this assignment."));
    return false;
}

// Step 5 of the rules: which reservations may go. They are only collected here: the write that
// follows the confirmation ends them, so that stopping later leaves them all in place.
bool TfrmTvxCellAssigment::ReservationsLetGo(const QString &bookKey, QList<TCancelledReservation> &cancel) {
    // Empty when the cell has no beds or the bed is not reserved; both skip the question about
    // another inmate.
    const QString reservedFor =
        qryCfgBed->isEmpty() ? QString()
                             : qryCfgBed->value(QStringLiteral("ReserveBookFKey")).toString().trimmed();
    // The bed is held for this very booking, so there is nothing to ask and nothing to collect.
    if (!reservedFor.isEmpty() && reservedFor == bookKey) return true;
    const bool mayOverwrite = FullAccess(dtmTarvex->xsOverwriteReservedCellAccess);
    // Looks up whose reservation it is, for the log. The booking may be in TARVEX or already in
    // TVXHISTO, so both are searched; if neither has it, the number stays empty and LogCancelled
    // passes over the entry.
    auto collect = [&](const QString &key, const QString &text) {
        const auto other = dbJail->rows(
            QStringLiteral("SELECT BOOKNO, KORVID FROM TARVEX WHERE UNIQUEKEY = :K UNION SELECT BOOKNO, "
                           "KORVID FROM TVXHISTO WHERE UNIQUEKEY = :K"),
            {{QStringLiteral("K"), key}});
        const QVariantList r = other.isEmpty() ? QVariantList{} : other.first();
        cancel << TCancelledReservation{key, r.value(0).toString(), r.value(1).toString(), text};
    };
    bool goOn = true;
    if (!reservedFor.isEmpty()) {
        // The question comes before the check of rights, so an officer without them learns of it
        // after answering Yes.
        if (ui::MessageBox::ask(
                ui::BoxIcon::Information,
                QStringLiteral("The cell is already reserved for another inmate.  Do you want to "
                               "cancel the previous reservation?"),
                {ui::Yes, ui::No}) != ui::Yes) {
            goOn = false;
        } else if (!mayOverwrite) {
            ui::MessageBox::information(kNoRights);
            goOn = false;
        } else {
            collect(reservedFor, dtmCell->GetReservedCellAndBedShortDescription(reservedFor));
        }
    }
    // An empty text means that the inmate holds no reservation. If the chosen bed is held for
    // another booking and the inmate has one elsewhere, two agreed questions leave two entries in
    // cancel.
    const QString own = dtmCell->GetReservedCellAndBedShortDescription(bookKey);
    if (!own.isEmpty()) {
        if (ui::MessageBox::ask(
                ui::BoxIcon::Information,
                QStringLiteral("The inmate already has cell [") + own +
                    QStringLiteral("] reserved.  Do you want to cancel the previous reservation?"),
                {ui::Yes, ui::No}) != ui::Yes)
            return false;
        if (!mayOverwrite) {
            ui::MessageBox::information(kNoRights);
            return false;
        }
        collect(bookKey, own);
    }
    return goOn;
}

// Call this after the write, with the list that went into it. The texts were fetched while the
// reservations still existed.
void TfrmTvxCellAssigment::LogCancelled(const QList<TCancelledReservation> &cancel) {
    for (const TCancelledReservation &r : cancel)
        if (!r.bookNo.isEmpty())
            dtmTarvex->WriteTarvexTransLog(r.bookNo, r.personNo, r.text,
                                           QStringLiteral("Cancel Reservation (Cell Assignment)"),
                                           QStringLiteral("Tarvex/TvxHisto"), etCancel);
}

// Sets the mode, the title and the button before the lists are read and the dialog runs. True
// means that the assignment or reservation was stored.
bool ViewCellAssignment(TfrmTvxCellAssigment::TCellViewMode mode) {
    TfrmTvxCellAssigment dlg;
    dlg.FCellViewMode = mode;
    // The two-argument arg() fills both places in one pass, so a percent sign with a digit in a
    // name is not taken for a placeholder.
    dlg.setWindowTitle(QString(mode == TfrmTvxCellAssigment::TCellViewMode::Assign
                                   ? QStringLiteral("Cell Assignment / Inmate: [%1] Book No # [%2 ]")
                                   : QStringLiteral("Cell Reservation / Inmate: [%1] Book No # [%2 ]"))
                           .arg(dtmTarvex->xsInmateFullName, dtmTarvex->xsTvxNO));
    dlg.btnAssign->setText(mode == TfrmTvxCellAssigment::TCellViewMode::Assign ? QStringLiteral("&Assign")
                                                                               : QStringLiteral("&Reserve"));
    dlg.OpenDataSets();
    dlg.grdDorms->setFocus();
    return dlg.exec() == QDialog::Accepted;
}

bool ViewCellAssignmentForAssign() {
    return ViewCellAssignment(TfrmTvxCellAssigment::TCellViewMode::Assign);
}

bool ViewCellAssignmentForReserve() {
    return ViewCellAssignment(TfrmTvxCellAssigment::TCellViewMode::Reserve);
}

// True when the facility has a row in CFGFACI; the id is trimmed before it is compared.
bool FacilityConfigured(const QString &facilityId) {
    return dtmCell->dbJail
               ->scalar(QStringLiteral("SELECT COUNT(*) FROM CFGFACI WHERE FACILITYID = :F"),
                        {{QStringLiteral("F"), facilityId.trimmed()}})
               .toInt() > 0;
}

namespace {
const QString kFacilityNotFound =
    QStringLiteral("Facility was not found on the facility configuration. Please contact your Supervisor.");

QString bookingKeyInUse() {
    return dtmCell->dbJail
        ->scalar(QStringLiteral("SELECT UNIQUEKEY FROM TARVEX WHERE BOOKNO = :B"),
                 {{QStringLiteral("B"), dtmTarvex->xsTvxNO}})
        .toString()
        .trimmed();
}
} // namespace

bool AssignCellFromRecordView() {
    // Checked before the dialog opens, because its dorm list depends on the facility.
    if (!FacilityConfigured(dtmTarvex->xsFacilityID)) {
        ui::MessageBox::message(kFacilityNotFound);
        return false;
    }
    return ViewCellAssignmentForAssign();
}

// Asks for no confirmation. A false from UnassignInmateFromCell is presented as having no cell; on
// success the commissary vendor data is synchronised, as after an assignment.
bool UnAssignCellFromRecordView() {
    if (!dtmCell->UnassignInmateFromCell(dtmTarvex->xsTvxNO)) {
        ui::MessageBox::information(
            QStringLiteral("Unable to unassign.  No cell has been assigned to this inmate."));
        return false;
    }
    dtmTarvex->SynchInmateInfoForCommissaryVendor(dtmTarvex->xsTvxNO, dtmTarvex->xsTvxMNINO, false);
    return true;
}

bool ReserveCellFromRecordView() {
    if (!FacilityConfigured(dtmTarvex->xsFacilityID)) {
        ui::MessageBox::message(kFacilityNotFound);
        return false;
    }
    return ViewCellAssignmentForReserve();
}

bool UnreserveCellFromRecordView() {
    const QString bookKey = bookingKeyInUse();
    // Fetched before the reservation is ended, since the log entry needs it afterwards. An empty
    // text also serves as the test for having no reservation.
    const QString text = dtmCell->GetReservedCellAndBedShortDescription(bookKey);
    if (text.isEmpty()) {
        ui::MessageBox::information(
            QStringLiteral("Unable to unreserve.  No cell has been reserved to this inmate."));
        return false;
    }
    if (!ui::MessageBox::confirm(QStringLiteral("Are you sure you want to unreserve the cell?")))
        return false;
    // When nothing was ended, no cancellation is logged.
    if (!dtmCell->UnreserveCell(bookKey)) return false;
    const QString personNo = dtmCell->dbJail
                                 ->scalar(QStringLiteral("SELECT KORVID FROM TARVEX WHERE BOOKNO = :B"),
                                          {{QStringLiteral("B"), dtmTarvex->xsTvxNO}})
                                 .toString();
    dtmTarvex->WriteTarvexTransLog(dtmTarvex->xsTvxNO, personNo, text,
                                   QStringLiteral("Cancel Reservation (Cell Assignment)"),
                                   QStringLiteral("Tarvex/TvxHisto"), etCancel);
    return true;
}

// Reserves at another facility by switching the one in dtmTarvex for the length of the dialog. The
// keeper object is declared before the switch and lives until the dialog has returned, also when
// the officer cancels the selection.
bool ReserveCellAtFacilityFromRecordView() {
    // The dialog, its rules and the movement work on the chosen facility.
    TKeepFacility keep;
    ui::LookupDialog *dlg = dtmJAILCFG->dlstSelectFaci();
    // Refreshed before the selection is shown, so the officer chooses from the facilities as
    // stored now.
    dtmJAILCFG->tblCFGFACI->refresh();
    if (dlg->exec() != QDialog::Accepted) return false;
    const db::DataSet *faci = dtmJAILCFG->tblCFGFACI;
    // The lookup leaves the table on the chosen row. That row comes from the facility table
    // itself, so FacilityConfigured is not asked here.
    dtmTarvex->xsFacilityID = faci->fieldByName(QStringLiteral("FACILITYID"))->asString().trimmed();
    dtmTarvex->xsFacilityDesc = faci->fieldByName(QStringLiteral("FACILITYDESC"))->asString().trimmed();
    return ViewCellAssignmentForReserve();
}
