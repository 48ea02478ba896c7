#include "frmTvxCellAssigment.h"
#include "booking/dtmTarvex.h"
#include "dtmCell.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/StringDateHelpers.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/MessageBox.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kNoRights = QStringLiteral("You do not have access rights to overwrite reserved cells.");
const QString kDiscrepancy =
    QStringLiteral("There is a discrepancy between the Beds configuration and current "
                   "population, Please contact you Supervisor");

bool full(const QString &access) {
    return access == QLatin1String("FA");
}

QTableView *newGrid(QWidget *parent, const char *name, TKvxMSQuery *ds,
                    const QList<ui::DataSetModel::Column> &cols) {
    auto *grid = new QTableView(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    auto *model = new ui::DataSetModel(ds, grid);
    model->setColumns(cols);
    ui::linkView(grid, model);
    return grid;
}

QString levelOfInmate(const QVariantList &b) {
    if (b.value(0).toBool()) return QStringLiteral("Maximum");
    if (b.value(1).toBool()) return QStringLiteral("Medium");
    if (b.value(2).toBool()) return QStringLiteral("Minimum");
    return QStringLiteral("Unknown");
}

} // namespace

TfrmTvxCellAssigment::TfrmTvxCellAssigment(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTvxCellAssigment"));
    resize(1300, 640);
    KvxConfigInfo = new TKvxConfigInfo(this);
    dbJail = TKvxSQLDatabase::Create(this, QStringLiteral("dbJail"), QStringLiteral("JAIL"), KvxConfigInfo);
    qryCfgDorms = NewModuleQuery(this, "qryCfgDorms", dbJail,
                                 QStringLiteral("SELECT DORMCODE, DORMDESC FROM CFGDORMS WHERE FACILITYID = "
                                                ":FACILITYID ORDER BY DORMCODE"));
    QryCfgCell = NewModuleQuery(
        this, "QryCfgCell", dbJail,
        QStringLiteral(
            "SELECT C.CELLKEY, C.FACILITYID, C.FACILITY, C.DORMCODE, C.ALLOWMANY, C.ALLOW, C.ONCELL, "
            "C.PHASE, C.TOWER, C.FLOOR, C.POD, C.CELLNO, C.CELLTYPE, C.AVAILABLE, C.UNIQUEKEY, "
            "C.MaintenanceHold, C.MaintenanceHoldBy, C.MaintenanceHoldComment, C.MaintenanceHoldDateTime, "
            "C.CfgCustodyLevelsFKey, L.LevelName, CASE WHEN C.MaintenanceHold = 1 THEN 'Maintenance "
            "Hold' WHEN C.ONCELL >= C.ALLOW AND C.ALLOWMANY = 0 THEN 'Full' ELSE 'Available' END AS "
            "Status FROM CFGCELL C LEFT JOIN CfgCustodyLevels L ON L.UniqueKey = C.CfgCustodyLevelsFKey "
            "WHERE C.FACILITYID = :FACILITYID AND C.DORMCODE = :DORMCODE ORDER BY C.CELLNO"));
    qryCfgBed = NewModuleQuery(
        this, "qryCfgBed", dbJail,
        QStringLiteral(
            "SELECT B.CellKey, B.CellNo, B.BedNo, B.BedDesc, B.Available, B.UniqueKey, B.ReserveBookFKey, "
            "B.ReserveMoveFKey, B.ReservedByFKey, B.ReserveDateTime, T.BOOKNO, T.FNAME, T.MNAME, T.LNAME, "
            "CASE WHEN B.ReserveBookFKey IS NULL OR B.ReserveBookFKey = '' THEN 'No' ELSE 'Yes' END AS "
            "ReservedStatus FROM CfgBed B LEFT JOIN TARVEX T ON T.UNIQUEKEY = B.ReserveBookFKey WHERE "
            "B.CellKey = :CELLKEY ORDER BY B.BedDesc"));
    for (TKvxMSQuery *q : {qryCfgDorms, QryCfgCell, qryCfgBed})
        q->readOnly = true;

    auto *top = new QVBoxLayout(this);
    auto *lists = new QHBoxLayout;
    auto column = [&](QLabel *&label, const char *name, QTableView *grid) {
        auto *box = new QVBoxLayout;
        label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        box->addWidget(label);
        box->addWidget(grid);
        lists->addLayout(box);
    };
    grdDorms =
        newGrid(this, "grdDorms", qryCfgDorms, {{"DORMCODE", "Code", 60}, {"DORMDESC", "Description", 140}});
    grdCells = newGrid(this, "grdCells", QryCfgCell,
                       {{"Status", "Status", 110},
                        {"LevelName", "Custody Level", 90},
                        {"ALLOWMANY", "Allow Many ?", 80},
                        {"CELLNO", "Cell No", 70},
                        {"CELLTYPE", "Cell Type", 70},
                        {"FLOOR", "Floor", 50},
                        {"POD", "Pod", 50},
                        {"MaintenanceHoldComment", "Comment", 100},
                        {"MaintenanceHoldBy", "By Officer", 90},
                        {"MaintenanceHoldDateTime", "DateTime", 110}});
    grdBeds = newGrid(this, "grdBeds", qryCfgBed,
                      {{"ReservedStatus", "Reserved", 60},
                       {"Available", "Status", 70},
                       {"BedNo", "Bed No", 50},
                       {"BedDesc", "Bed Description", 90},
                       {"BOOKNO", "Book No", 70},
                       {"LNAME", "Last Name", 90},
                       {"FNAME", "First Name", 90},
                       {"MNAME", "Middle Name", 80},
                       {"ReserveDateTime", "Reserved On", 110}});
    // A bed's Available flag reads as its state.
    static_cast<ui::DataSetModel *>(grdBeds->model())
        ->setTextHook([](int, const db::Field &f, const QVariant &v) {
            if (f.name().compare(QLatin1String("Available"), Qt::CaseInsensitive) == 0)
                return v.toBool() ? QStringLiteral("Available") : QStringLiteral("In Use");
            return ui::fieldText(f, v);
        });
    column(lblDorms, "lblDorms", grdDorms);
    column(lblCells, "lblCells", grdCells);
    column(lblBeds, "lblBeds", grdBeds);
    lists->setStretch(1, 3);
    lists->setStretch(2, 2);
    top->addLayout(lists);
    auto *buttons = new QHBoxLayout;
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
    connect(grdCells, &QTableView::doubleClicked, this, &TfrmTvxCellAssigment::btnAssignClick);
    connect(grdBeds, &QTableView::doubleClicked, this, &TfrmTvxCellAssigment::btnAssignClick);
    connect(qryCfgDorms, &db::DataSet::currentChanged, this, [this] { ReadCells(); });
    connect(QryCfgCell, &db::DataSet::currentChanged, this, [this] { ReadBeds(); });
}

TfrmTvxCellAssigment::~TfrmTvxCellAssigment() = default;

void TfrmTvxCellAssigment::OpenDataSets() {
    qryCfgDorms->close();
    qryCfgDorms->setParam(QStringLiteral("FACILITYID"), dtmTarvex->xsFacilityID.trimmed());
    qryCfgDorms->open();
    qryCfgDorms->first();
    lblDorms->setText(QStringLiteral("Dorms On Facility [ ") + dtmTarvex->xsFacilityDesc +
                      QStringLiteral(" ]"));
    ReadCells();
}

void TfrmTvxCellAssigment::ReadCells() {
    QryCfgCell->close();
    QryCfgCell->setParam(QStringLiteral("FACILITYID"), dtmTarvex->xsFacilityID.trimmed());
    QryCfgCell->setParam(QStringLiteral("DORMCODE"), qryCfgDorms->isEmpty()
                                                         ? QVariant()
                                                         : qryCfgDorms->value(QStringLiteral("DORMCODE")));
    QryCfgCell->open();
    QryCfgCell->first();
    if (!qryCfgDorms->isEmpty())
        lblCells->setText(QStringLiteral("Cells On Dorm [ ") +
                          qryCfgDorms->value(QStringLiteral("DORMCODE")).toString() + QStringLiteral(" - ") +
                          qryCfgDorms->value(QStringLiteral("DORMDESC")).toString() + QStringLiteral(" ]"));
    ReadBeds();
}

void TfrmTvxCellAssigment::ReadBeds() {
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
    if (FCellViewMode == TCellViewMode::Reserve) return; // reservations are not built yet
    const TAssignOutcome outcome = AssignCell();
    if (outcome == TAssignOutcome::Resume) return;
    const bool ok = outcome == TAssignOutcome::Ok;
    try {
        const auto b =
            dbJail->rows(QStringLiteral("SELECT BOOKNO, KORVID, CELLNO FROM TARVEX WHERE BOOKNO = :B"),
                         {{QStringLiteral("B"), dtmTarvex->xsTvxNO}});
        const QVariantList r = b.isEmpty() ? QVariantList{} : b.first();
        dtmTarvex->WriteTarvexTransLog(r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                                       ok ? QStringLiteral("Assign (Cell Assignment)")
                                          : QStringLiteral("Cancel Assign (Cell Assignment)"),
                                       QStringLiteral("Tarvex/TvxHisto"), ok ? etView : etCancel);
    } catch (const std::exception &e) {
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" / procedure: TfrmTvxCellAssigment.AssignCell"));
    }
    done(ok ? QDialog::Accepted : QDialog::Rejected);
}

// The rules in their order; each refusal shows its text and leaves the dialog open (Resume).
TfrmTvxCellAssigment::TAssignOutcome TfrmTvxCellAssigment::AssignCell() {
    const QString bookNo = dtmTarvex->xsTvxNO;
    const auto rows =
        dbJail->rows(QStringLiteral("SELECT CELLKEY, BED, UNIQUEKEY, KORVID, LNAME, FNAME, MNAME, "
                                    "HIGHOBSERVATION, CLOSEOBSERVATION, LOWOBSERVATION FROM TARVEX WHERE "
                                    "BOOKNO = :B"),
                     {{QStringLiteral("B"), bookNo}});
    if (rows.isEmpty()) return TAssignOutcome::Error;
    const QVariantList &b = rows.first();
    const int oldCell = b.value(0).toInt();
    const QString oldBed = b.value(1).toString().trimmed();
    const QString bookKey = b.value(2).toString().trimmed();
    const QString mniNo = b.value(3).toString().trimmed();
    const int cell = QryCfgCell->value(QStringLiteral("CELLKEY")).toInt();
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
        ui::MessageBox::warning(
            QStringLiteral("Inmate is already assigned to this cell. Please pick another one."));
        return TAssignOutcome::Resume;
    }
    // 3. Capacity, for another cell.
    if (cell != oldCell) {
        const int allow = QryCfgCell->value(QStringLiteral("ALLOW")).toInt();
        if (!(allow == 0 || QryCfgCell->value(QStringLiteral("ALLOWMANY")).toBool() ||
              QryCfgCell->value(QStringLiteral("ONCELL")).toInt() < allow)) {
            ui::MessageBox::warning(TdtmCell::CellFullText());
            return TAssignOutcome::Resume;
        }
    }
    // 4. Bed.
    const db::Params bedParams{{QStringLiteral("BEDNO"), bed}, {QStringLiteral("CELLKEY"), cell}};
    const int housed =
        dbJail
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM TARVEX WHERE NAMERELEAS = 0 AND FACICODE = "
                                    ":FACICODE AND BED = :BED AND CELLKEY = :CELLKEY"),
                     {{QStringLiteral("FACICODE"), dtmTarvex->xsFacilityID.trimmed()},
                      {QStringLiteral("BED"), QString::number(bed)},
                      {QStringLiteral("CELLKEY"), cell}})
            .toInt();
    const auto bedRows = [&](bool available) {
        return dbJail
            ->scalar(
                QStringLiteral("SELECT COUNT(*) FROM CFGBED WHERE BEDNO = :BEDNO AND CELLKEY = :CELLKEY AND "
                               "AVAILABLE = %1")
                    .arg(available ? 1 : 0),
                bedParams)
            .toInt();
    };
    QString bedText;
    if (housed != 0)
        bedText = bedRows(false) == 0 ? kDiscrepancy : TdtmCell::BedTakenText();
    else if (bedRows(true) == 0)
        bedText = kDiscrepancy;
    if (!bedText.isEmpty()) {
        ui::MessageBox::warning(bedText);
        return TAssignOutcome::Resume;
    }
    // 5. Reservations.
    if (!ReservationsLetGo(bookKey)) return TAssignOutcome::Resume;
    // 6. Custody level.
    const QString cellLevel = QryCfgCell->value(QStringLiteral("CfgCustodyLevelsFKey")).toString().trimmed();
    const QVariantList flags{b.value(7), b.value(8), b.value(9)};
    const QString inmateLevel = levelOfInmate(flags);
    const QString matching = b.value(7).toBool()   ? QStringLiteral("1")
                             : b.value(8).toBool() ? QStringLiteral("2")
                             : b.value(9).toBool() ? QStringLiteral("3")
                                                   : QString();
    if (!cellLevel.isEmpty() && !matching.isEmpty() && cellLevel != matching) {
        QString cellLevelText = QryCfgCell->value(QStringLiteral("LevelName")).toString().trimmed();
        if (cellLevelText.isEmpty()) cellLevelText = QStringLiteral("Unknown");
        const QString head = QStringLiteral("This Inmate is classified as [") + inmateLevel +
                             QStringLiteral("]. This cell is classified as [") + cellLevelText +
                             QStringLiteral("].");
        if (full(dtmTarvex->xsOverrideCellCustodyAssignmentsAccess)) {
            if (!ui::MessageBox::confirm(
                    head + QStringLiteral(" Do you still want to assign the Inmate to this cell?")))
                return TAssignOutcome::Resume;
        } else {
            ui::MessageBox::information(
                head +
                QStringLiteral("  You do not have permission to override and complete this assignment."));
            return TAssignOutcome::Resume;
        }
    }
    // 7. Confirmation.
    const QString name = b.value(4).toString().trimmed() + QStringLiteral(", ") +
                         b.value(5).toString().trimmed() + QStringLiteral(", ") +
                         b.value(6).toString().trimmed();
    const int answer = ButtonDialog(QStringLiteral("Tarvex Cell Assigment"),
                                    QStringLiteral("Link: ") + dtmCell->GetCellAndBedLongDescription(bed) +
                                        QStringLiteral(" to: ") + name + QStringLiteral("?"),
                                    {QStringLiteral(" Cancel Link && E&xit Cell Assigment"),
                                     QStringLiteral(" Cancel Link && &Resume "),
                                     QStringLiteral(" &Assign Cell to Inmate ") + name});
    if (answer == 1) return TAssignOutcome::Cancel;
    if (answer == 2) return TAssignOutcome::Resume;
    if (answer != 3) return TAssignOutcome::Error;
    // 8. The writes, all or nothing.
    try {
        dtmCell->MoveInmateToCell(bookNo, cell, bed);
    } catch (const ECellTaken &e) {
        // Taken by another workstation since the lists were read: nothing was written.
        ui::MessageBox::warning(e.text());
        ReadCells();
        return TAssignOutcome::Resume;
    } catch (const std::exception &e) {
        ui::MessageBox::error(QString::fromUtf8(e.what()) +
                              QStringLiteral(" Location: TfrmTvxCellAssigment.AssignCell"));
        return TAssignOutcome::Error;
    }
    return TAssignOutcome::Ok;
}

bool TfrmTvxCellAssigment::ReservationsLetGo(const QString &bookKey) {
    const QString reservedFor =
        qryCfgBed->isEmpty() ? QString()
                             : qryCfgBed->value(QStringLiteral("ReserveBookFKey")).toString().trimmed();
    if (!reservedFor.isEmpty() && reservedFor == bookKey) return true;
    const bool mayOverwrite = full(dtmTarvex->xsOverwriteReservedCellAccess);
    auto cancel = [&](const QString &key, const QString &text) {
        const auto other = dbJail->rows(
            QStringLiteral("SELECT BOOKNO, KORVID FROM TARVEX WHERE UNIQUEKEY = :K UNION SELECT BOOKNO, "
                           "KORVID FROM TVXHISTO WHERE UNIQUEKEY = :K"),
            {{QStringLiteral("K"), key}});
        if (dtmCell->UnreserveCell(key) && !other.isEmpty())
            dtmTarvex->WriteTarvexTransLog(other.first().value(0).toString(),
                                           other.first().value(1).toString(), text,
                                           QStringLiteral("Cancel Reservation (Cell Assignment)"),
                                           QStringLiteral("Tarvex/TvxHisto"), etCancel);
    };
    if (!reservedFor.isEmpty()) {
        if (ui::MessageBox::ask(
                ui::BoxIcon::Information,
                QStringLiteral("The cell is already reserved for another inmate.  Do you want to "
                               "cancel the previous reservation?"),
                {ui::Yes, ui::No}) != ui::Yes)
            return false;
        if (!mayOverwrite) {
            ui::MessageBox::information(kNoRights);
            return false;
        }
        cancel(reservedFor, dtmCell->GetReservedCellAndBedShortDescription(reservedFor));
    }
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
        cancel(bookKey, own);
    }
    return true;
}

bool ViewCellAssignment(TfrmTvxCellAssigment::TCellViewMode mode) {
    TfrmTvxCellAssigment dlg;
    dlg.FCellViewMode = mode;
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

bool AssignCellFromRecordView() {
    const int known = dtmCell->dbJail
                          ->scalar(QStringLiteral("SELECT COUNT(*) FROM CFGFACI WHERE FACILITYID = :F"),
                                   {{QStringLiteral("F"), dtmTarvex->xsFacilityID.trimmed()}})
                          .toInt();
    if (known == 0) {
        ui::MessageBox::message(QStringLiteral(
            "Facility was not found on the facility configuration. Please contact your Supervisor."));
        return false;
    }
    return ViewCellAssignmentForAssign();
}

bool UnAssignCellFromRecordView() {
    if (!dtmCell->UnassignInmateFromCell(dtmTarvex->xsTvxNO)) {
        ui::MessageBox::information(
            QStringLiteral("Unable to unassign.  No cell has been assigned to this inmate."));
        return false;
    }
    return true;
}
