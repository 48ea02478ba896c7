/*
 * Shows a person's arrest reports in a modal window, with the charges and victims of the current
 * report, and imports chosen charges into the case being edited. The three grids sit directly on
 * the data sets of dtmJailArrest, so the report current in the top grid is the one the checks and
 * the import read. An import passes the checks in refused first, then turns the selected charge
 * rows into bookmarks for the booking module, and closes the window with Ok when nothing threw.
 * The report filter and the arrest type table are shared state outside the window: the constructor
 * sets them up and done puts them back.
 */
#include "frmTvxArrestReports.h"
#include "booking/dtmTarvex.h"
#include "dtmJailArrest.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/forms/frmJail_Progress.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include "recordview/RecordViewDataSets.h"
#include "recordview/fraTvxGenericGrid.h"
#include <QCheckBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const char *const kNoCharges =
    "No Charges to import available on selected Arrest report.\r\n\nPlease select another report from top "
    "grid.";
const char *const kNoChargeChosen =
    "You must select an Arrest Charge or click Cancel to \r\nreturn to the Charges list.";
const char *const kImportTable = "TvxCase,TvxCharge,TvxVictims";

// The booking module must exist before the window is made; the pointer is used as it stands.
TdtmTarvex &tvx() {
    return *dtmTarvex;
}

// Throws instead of answering null, so a window made without the arrest module ends in the message
// of ViewArrestReportsList and its answer 3.
TdtmJailArrest &arrests() {
    if (!dtmJailArrest) throw db::Error(QStringLiteral("The arrest reports are not available."));
    return *dtmJailArrest;
}

// Trimming lets a padded "X " still equal "X" in the checks, and makes a field of blanks count as
// empty.
QString text(const db::DataSet *d, const char *field) {
    return d->fieldByName(QLatin1String(field))->asString().trimmed();
}

// The import's log rows carry the booking in use.
void logImport(const char *action) {
    TdtmTarvex &t = tvx();
    db::DataSet *b = t.xsJailTableInUse;
    // Without an open table in use that has a row, the log falls back on the numbers the booking
    // module itself holds.
    const bool inUse = b && b->isActive() && !b->isEmpty();
    t.WriteTarvexTransLog(inUse ? text(b, "BOOKNO") : t.xsTvxNO, inUse ? text(b, "KORVID") : t.xsTvxMNINO,
                          QString(), QLatin1String(action), QLatin1String(kImportTable), etImport);
}

} // namespace

TfrmTvxArrestReports::TfrmTvxArrestReports(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmTvxArrestReports"));
    setWindowTitle(QStringLiteral("Arrest Reports"));
    resize(1024, 740); // with its title bar within a 768-pixel screen
    TdtmJailArrest &a = arrests();
    // Column widths are counted in average characters of the window's font, so 14 * ch gives room
    // for about 14 characters at whatever font size.
    const int ch = fontMetrics().averageCharWidth();
    auto *layout = new QVBoxLayout(this);

    grdArrest = new TfraTvxGenericGrid(this, "grdArrest", a.qryArrest,
                                       {{"ARRESTNO", "Arrest No", 14 * ch},
                                        {"OFFENSENO", "Offense No", 14 * ch},
                                        {"ARR_DATE", "Arrest Date", 12 * ch},
                                        {"ARR_TIME", "ArrestTime", 10 * ch},
                                        {"ArrTypeLongLookup", "Arrest Type", 26 * ch},
                                        {"WarStatusLookup", "Warrant Status", 20 * ch},
                                        {"COURTCASE", "Court Case #", 18 * ch}});
    // A report still being written is greyed.
    grdArrest->SetRule([](const QString &, const TRowValue &value, bool) {
        TRecCellColors colors;
        // Only a blank FINISHED greys a row, while refused wants exactly "X" for a report of type
        // A. A type A report with another mark there is therefore not grey and still not
        // importable.
        if (value(QStringLiteral("FINISHED")).toString().trimmed().isEmpty())
            colors.Font = QColor(192, 192, 192);
        return colors;
    });
    grdArrest->ShowLegend(false);
    layout->addWidget(grdArrest, 3);
    chkShowImported = new QCheckBox(QStringLiteral("Show Imported Records"), this);
    chkShowImported->setObjectName(QStringLiteral("chkShowImported"));
    layout->addWidget(chkShowImported);

    lblCharges = new QLabel(QStringLiteral("Selected Arrest Charges:"), this);
    lblCharges->setObjectName(QStringLiteral("lblCharges"));
    layout->addWidget(lblCharges);
    grdCharges = new TfraTvxGenericGrid(this, "grdCharges", a.qryArr_Afss,
                                        {{"CHARGENUM", "Charge #", 14 * ch},
                                         {"FSN", "Charge Code", 16 * ch},
                                         {"FSDESC", "Charge Description", 60 * ch}});
    grdCharges->ShowLegend(false);
    // Several charges can be chosen with Ctrl or Shift. ImportArrestCharges reads this selection,
    // not the current row.
    grdCharges->wwDBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A report's charges start unchosen, whichever of them is current: the officer picks them. The
    // charges follow the report before these run.
    QTableView *chargeView = grdCharges->wwDBGrid1;
    // Moving to another report and a reset of the list both clear the selection. A selection that
    // stayed would put row numbers chosen in one report onto the charges of another.
    connect(a.qryArrest, &db::DataSet::currentChanged, chargeView, &QTableView::clearSelection);
    connect(a.qryArrest, &db::DataSet::dataReset, chargeView, &QTableView::clearSelection);
    layout->addWidget(grdCharges, 2);
    btnSelectAllCharges = new QPushButton(QStringLiteral("&Select ALL Charges"), this);
    btnSelectAllCharges->setObjectName(QStringLiteral("btnSelectAllCharges"));
    btnSelectAllCharges->setToolTip(
        QStringLiteral("Click to select all charges or use [ SHIFT + CLICK ] to select charges"));
    auto *selectRow = new QHBoxLayout;
    selectRow->addWidget(btnSelectAllCharges);
    selectRow->addStretch();
    layout->addLayout(selectRow);

    lblVictims = new QLabel(QStringLiteral("Selected Arrest Victims:"), this);
    lblVictims->setObjectName(QStringLiteral("lblVictims"));
    layout->addWidget(lblVictims);
    grdVictims = new TfraTvxGenericGrid(
        this, "grdVictims", a.qryArr_Per_Victims,
        {{"KORVID", "MNI #", 14 * ch}, {"LNAME", "Last Name", 24 * ch}, {"FNAME", "First Name", 24 * ch}});
    grdVictims->ShowLegend(false);
    // A juvenile victim is not shown to a user without the juvenile right.
    db::DataSet *victims = a.qryArr_Per_Victims;
    // The hook replaces the text of every column in a juvenile's row, number and names alike. It
    // reads the flag by row number, because the grid paints rows that are not the current record.
    grdVictims->Model()->setTextHook([victims](int row, const db::Field &f, const QVariant &v) {
        const db::Field *juvenile = victims->findField(QStringLiteral("IsJuvenile"));
        if (juvenile && !CanViewJuvenileVictims(tvx()) &&
            ui::gridFlag(victims->valueAt(row, juvenile->index())))
            return QStringLiteral("[JUVENILE]");
        return ui::fieldText(f, v);
    });
    layout->addWidget(grdVictims, 2);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnImport = new QPushButton(QStringLiteral("&Import Arrest Charges"), this);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnImport);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    connect(btnSelectAllCharges, &QPushButton::clicked, this, &TfrmTvxArrestReports::SelectAllCharges);
    connect(btnImport, &QPushButton::clicked, this, &TfrmTvxArrestReports::ImportArrestCharges);
    grdArrest->OnDblClick = [this] { ImportArrestCharges(); };
    // Abort lets the caller tell a plain close from the Ok that follows an import.
    connect(btnClose, &QPushButton::clicked, this, [this] { done(ui::Abort); });
    connect(chkShowImported, &QCheckBox::toggled, this, &TfrmTvxArrestReports::ShowImported);

    // The report already imported into this case is left out; the newest report comes first.
    m_caseArrestNo = text(tvx().qryCases, "ARRESTNO");
    // Reports that are already open are used as they are; only a closed set is loaded for the
    // person.
    if (!a.qryArrest->isActive()) a.OpenPersonReports(tvx().xsTvxMNINO);
    a.HideReport(m_caseArrestNo);
    a.qryArrest->first();
    a.tblCfgArrType->open();
    // Comes last, after the reports were opened, filtered and positioned, so the window starts
    // with no charge chosen.
    chargeView->clearSelection();
}

// The arrow cursor comes back before the message, in case the failed step left a wait cursor up.
// The handler name is only text for the message and need not be a method here: ImportArrestCharges
// passes "btnImportClick".
void TfrmTvxArrestReports::fail(const std::exception &e, const char *handler) {
    ui::setScreenCursor(Qt::ArrowCursor);
    ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / procedure: TfrmTvxArrestReports.") +
                            QLatin1String(handler));
}

void TfrmTvxArrestReports::SelectAllCharges() {
    try {
        if (arrests().qryArr_Afss->isEmpty()) {
            ui::MessageBox::information(QStringLiteral("No charges to select from."));
            return;
        }
        grdCharges->wwDBGrid1->selectAll();
    } catch (const std::exception &e) {
        fail(e, "btnSelectAllChargesClick");
    }
}

// Ticking the box passes an empty number, which lifts the filter; clearing it hides the case's own
// report again.
void TfrmTvxArrestReports::ShowImported(bool all) {
    try {
        arrests().HideReport(all ? QString() : m_caseArrestNo);
    } catch (const std::exception &e) {
        fail(e, "chkShowImportedClick");
    }
}

// The checks on data already loaded come first and the count on the server last. The first check
// that fails shows its message and ends the method, so the officer sees one reason at a time.
bool TfrmTvxArrestReports::refused() {
    TdtmJailArrest &a = arrests();
    db::DataSet *report = a.qryArrest;
    if (report->isEmpty() || a.qryArr_Afss->isEmpty()) {
        ui::MessageBox::information(QLatin1String(kNoCharges));
        return true;
    }
    if (grdCharges->wwDBGrid1->selectionModel()->selectedRows().isEmpty()) {
        ui::MessageBox::information(QLatin1String(kNoChargeChosen));
        return true;
    }
    // Only types A and W have a condition of their own. A report of another type goes straight on
    // to the count.
    const QString type = text(report, "ARRESTTYPE");
    if (type == QLatin1String("A") && text(report, "FINISHED") != QLatin1String("X")) {
        ui::MessageBox::information(QStringLiteral("Report has to be finished before import."));
        return true;
    }
    if (type == QLatin1String("W") && text(report, "WARSTATUS") != QLatin1String("S")) {
        ui::MessageBox::information(QStringLiteral("Report has to be served before import"));
        return true;
    }
    // An arrest number goes into one active case of the booking only.
    TdtmTarvex &t = tvx();
    const QString arrestNo = text(report, "ARRESTNO");
    // READUNCOMMITTED keeps the count from waiting on another user's open transaction, and it also
    // sees a case not yet committed there. A report carried only by inactive cases counts 0 and
    // may be imported again.
    const int carried =
        t.dbJAIL
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM TVXCASE (READUNCOMMITTED) WHERE BOOKNO "
                                    "= :BOOKNO AND KORVID = :KORVID AND ACTIVE = 1 AND "
                                    "ARRESTNO = :ARRESTNO"),
                     {{QStringLiteral("BOOKNO"), t.xsTvxNO},
                      {QStringLiteral("KORVID"), t.xsTvxMNINO},
                      {QStringLiteral("ARRESTNO"), arrestNo}})
            .toInt();
    if (carried > 0) {
        ui::MessageBox::warning(QStringLiteral("Arrest No ") + arrestNo +
                                QStringLiteral("has been previously \r\nimported into another Inmate Case. "
                                               "\r\n\r\nImport Aborted!"));
        return true;
    }
    return false;
}

bool TfrmTvxArrestReports::ImportArrestCharges() {
    try {
        if (refused()) return false;
        // The chosen charges as the import positions them, in the order they were chosen.
        db::DataSet *charges = arrests().qryArr_Afss;
        // The row numbers are copied out first, because setRecNo below moves the charge set and
        // the selection should not be walked while that happens.
        QList<int> rows;
        for (const QModelIndex &i : grdCharges->wwDBGrid1->selectionModel()->selectedRows())
            rows << i.row();
        QList<quint64> marks;
        for (int row : rows) {
            // The grid row is used directly as the record position, which holds only while the
            // grid shows the charges in the set's own order. Selecting three rows gives three
            // bookmarks, in the order of selection.
            charges->setRecNo(row);
            marks << charges->bookmark();
        }
        frmJail_Progress = new TfrmJail_Progress(this);
        frmJail_Progress->lblProcess->setText(QStringLiteral("Importing Charges Please Wait..."));
        frmJail_Progress->prgJAIL->setRange(0, 100);
        frmJail_Progress->prgJAIL->setValue(0);
        frmJail_Progress->Step = 10;
        frmJail_Progress->show();
        // An import that throws leaves this Start row without its End row, so the log shows that
        // it did not finish.
        logImport("Import Arrest Reports - Start");
        tvx().ImportArrestCharges(marks);
        grdCharges->wwDBGrid1->clearSelection();
        logImport("Import Arrest Reports - End");
    } catch (const std::exception &e) {
        // The shared pointer is emptied before the progress window is destroyed, and the window is
        // gone before fail shows its message.
        delete std::exchange(frmJail_Progress, nullptr);
        fail(e, "btnImportClick");
        return false;
    }
    delete std::exchange(frmJail_Progress, nullptr);
    // Outside the try, since done catches its own errors and a failure while closing is not a
    // failed import.
    done(ui::Ok);
    return true;
}

// Undoes what the constructor did to the shared arrest data: the type table is closed and the
// filter lifted, while the reports stay open. An error here is shown but does not keep the window
// from closing.
void TfrmTvxArrestReports::done(int r) {
    try {
        if (dtmJailArrest) {
            dtmJailArrest->tblCfgArrType->close();
            dtmJailArrest->HideReport(QString());
        }
    } catch (const std::exception &e) {
        fail(e, "FormClose");
    }
    TVtxThemeForm::done(r);
}

int ViewArrestReportsList() {
    // The try covers the constructor too, where the window's own fail cannot yet be relied on.
    try {
        TfrmTvxArrestReports w;
        return w.exec();
    } catch (const std::exception &e) {
        ui::MessageBox::warning(messageOf(e) +
                                QStringLiteral(" / procedure: TfrmTvxArrestReports.ViewArrestReportsList"));
        return 3;
    }
}
