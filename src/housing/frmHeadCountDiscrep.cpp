/*
 * Compares the booking numbers scanned during a head count with the bookings held as present in
 * one facility, and shows those that were not scanned. Two datasets of the shared dtmTarvex module
 * carry the data: qryHeadCountDescrepancy feeds the upper grid with the scans, and qryGeneric4
 * feeds the lower grid with the result. A scan is posted as a table row at once, so the check
 * compares inside the database and needs nothing from the widgets. After a scan, a deletion, a
 * check or a reset, UpdateActions works out again which buttons may be used. Closing the window
 * closes the result but leaves the scan list open and its rows in place.
 */
#include "frmHeadCountDiscrep.h"
#include "HandlerFault.h"
#include "HousingGrid.h"
#include "HousingReports.h"
#include "booking/dtmTarvex.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/signin/dtmAccess.h"
#include "frmTrackingHist.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UpperCaseValidator.h"
#include "platform/ui/RefusedKeys.h"
#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Ends in a dot so that a method name can follow directly: "FormCreate" is reported as
// "TfrmHeadCountDiscrep.FormCreate".
const char *const kHeadCountClass = "TfrmHeadCountDiscrep.";

QString headCountProcedure(const char *name) {
    return QLatin1String(kHeadCountClass) + QLatin1String(name);
}

// The facility's present bookings that were not scanned. The scanned numbers are read from the
// table itself, so that no typed number becomes SQL text.
const char *const kUnaccountedSql =
    "SELECT BOOKNO,LNAME,FNAME,MNAME,DOB,BOOKDATE,KORVID,FACILITY, CELLNO,AGE,SEX,RACE,HEIGHT,WEIGHT,HAIR,"
    "TITLE FROM TARVEX j WHERE j.NameReleas = 0 AND j.FACICODE = :FACICODE AND NOT EXISTS (SELECT 1 FROM "
    "HeadCountDiscrepancy h WHERE h.BOOKNO = j.BOOKNO) ORDER BY j.LNAME, j.FNAME, j.MNAME, j.BOOKNO";

// Makes a read-only counter that starts at "0" and is about eight average characters wide plus 12
// pixels. The parent owns it; the caller still has to place it in a layout.
QLineEdit *scanCounter(QWidget *parent, const char *name) {
    auto *e = new QLineEdit(QStringLiteral("0"), parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    e->setMaximumWidth(e->fontMetrics().averageCharWidth() * 8 + 12);
    return e;
}

} // namespace

// Builds the widgets, ties the buttons to their actions and then loads the data. The dtmTarvex
// module must exist beforehand, because both grids are bound to its datasets while they are being
// made.
TfrmHeadCountDiscrep::TfrmHeadCountDiscrep(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmHeadCountDiscrep"));
    setWindowTitle(QStringLiteral("Head Count Discrepancy Check"));
    // Wide enough for the eleven columns of the result without scrolling.
    resize(1024, 640);
    TdtmTarvex *t = dtmTarvex;

    auto *top = new QVBoxLayout(this);
    auto *upper = new QHBoxLayout;
    // Scanning: the box, the scanned list and its counter.
    auto *scanned = new QGroupBox(QStringLiteral("Scanned Inmates"), this);
    scanned->setObjectName(QStringLiteral("gbScanned"));
    auto *sl = new QVBoxLayout(scanned);
    auto *entry = new QHBoxLayout;
    auto *lblBookNo = new QLabel(QStringLiteral("Enter BookNo:"), scanned);
    edBookNo = new QLineEdit(scanned);
    edBookNo->setObjectName(QStringLiteral("edBookNo"));
    edBookNo->setValidator(new ui::UpperCaseValidator(edBookNo));
    ui::setMaxLength(edBookNo, 15);
    lblBookNo->setBuddy(edBookNo);
    entry->addWidget(lblBookNo);
    entry->addWidget(edBookNo, 1);
    sl->addLayout(entry);
    // The grid stands directly on the module's dataset, and actDeleteScannedInmateExecute takes
    // the row to delete from that dataset's current record.
    dbgScanned = NewHousingGridInChars(scanned, "dbgScanned", t->qryHeadCountDescrepancy,
                                {{"BOOKNO", "BookNo", 20}, {"LOCATION", "Location", 27}});
    sl->addWidget(dbgScanned, 1);
    upper->addWidget(scanned, 1);

    // Counters and buttons.
    auto *side = new QVBoxLayout;
    auto *counters = new QGridLayout;
    edScanned = scanCounter(this, "edScanned");
    edUnaccounted = scanCounter(this, "edUnaccounted");
    counters->addWidget(new QLabel(QStringLiteral("Scanned:"), this), 0, 0);
    counters->addWidget(edScanned, 0, 1);
    counters->addWidget(new QLabel(QStringLiteral("Unaccounted For:"), this), 1, 0);
    counters->addWidget(edUnaccounted, 1, 1);
    side->addLayout(counters);
    auto action = [this](const char *name, const char *caption) {
        auto *a = new QAction(QLatin1String(caption), this);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    // Also appends the button to the side column, so the order of the calls below is the order on
    // the screen. The stretch added before the last call pushes Close to the bottom.
    auto button = [this, side](const char *name, const char *caption) {
        auto *b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        side->addWidget(b);
        return b;
    };
    actHeadCountCheck = action("actHeadCountCheck", "Head Count Check");
    actDeleteScannedInmate = action("actDeleteScannedInmate", "Delete From List");
    actPrepareForDiscrepCheck = action("actPrepareForDiscrepCheck", "Prepare For Discrepancy Check");
    bbHeadCountCheck = button("bbHeadCountCheck", "Head Count Check");
    bbDeleteScanned = button("bbDeleteScanned", "Delete From List");
    bibtnPrepeareDescrepancy = button("bibtnPrepeareDescrepancy", "Prepare For Discrepancy Check");
    bbPrintResults = button("bbPrintResults", "Print Results");
    side->addStretch();
    bbClose = button("bbClose", "Close");
    upper->addLayout(side);
    top->addLayout(upper, 2);

    // The result.
    auto *lblResults = new QLabel(
        QStringLiteral("Inmates Unaccounted For (Double Click Inmate To View Inmate Tracking History) :"),
        this);
    lblResults->setObjectName(QStringLiteral("lblResults"));
    top->addWidget(lblResults);
    dbgHeadCountResults =
        NewHousingGridInChars(this, "dbgHeadCountResults", t->qryGeneric4,
                       {{"BOOKNO", "Booking No", 20}, // numbers in capitals: wider than 15 average characters
                        {"LNAME", "Last Name", 15},
                        {"FNAME", "First Name", 15},
                        {"MNAME", "Middle Name", 15},
                        {"CELLNO", "Cell No", 14},
                        {"AGE", "Age", 4},
                        {"SEX", "Gender", 1},
                        {"RACE", "Race", 2},
                        {"HEIGHT", "Height", 5},
                        {"WEIGHT", "Weight", 5},
                        {"HAIR", "Hair", 3}});
    dbgHeadCountResults->setToolTip(
        QStringLiteral("Double Click Selected Record To Vie Inmate Tracking History"));
    top->addWidget(dbgHeadCountResults, 3);

    // Each button runs its action; the action carries the enabling rule.
    auto bind = [](QPushButton *b, QAction *a) {
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        // An action and a button both start enabled, so copying the state at each change keeps the
        // pair equal from the beginning.
        connect(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
    };
    bind(bbHeadCountCheck, actHeadCountCheck);
    bind(bbDeleteScanned, actDeleteScannedInmate);
    bind(bibtnPrepeareDescrepancy, actPrepareForDiscrepCheck);
    connect(actHeadCountCheck, &QAction::triggered, this, &TfrmHeadCountDiscrep::actHeadCountCheckExecute);
    connect(actDeleteScannedInmate, &QAction::triggered, this,
            &TfrmHeadCountDiscrep::actDeleteScannedInmateExecute);
    connect(actPrepareForDiscrepCheck, &QAction::triggered, this,
            &TfrmHeadCountDiscrep::actPrepareForDiscrepCheckExecute);
    // Printing has no action behind it; UpdateActions enables this button directly.
    connect(bbPrintResults, &QPushButton::clicked, this, &TfrmHeadCountDiscrep::bbPrintResultsClick);
    // Goes through done so that exec returns ui::Close and the result dataset is closed on the
    // way.
    connect(bbClose, &QPushButton::clicked, this, [this] { done(ui::Close); });
    // Enter on an empty or blank box does nothing. Otherwise GoAddScanned takes the number and
    // empties the box for the next one.
    connect(edBookNo, &QLineEdit::returnPressed, this, [this] {
        if (!edBookNo->text().trimmed().isEmpty()) GoAddScanned();
    });
    // The clicked index is not passed on; the handler reads the booking from the current record of
    // the result.
    connect(dbgHeadCountResults, &QTableView::doubleClicked, this, [this] { dbgHeadCountResultsDblClick(); });
    // Enter adds a scan; it must not press a button of the window.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
    // Has to come last: it writes to edScanned and sets the state of the actions, which must all
    // exist by then.
    FormCreate();
}

// Covers a window that is destroyed without having been closed. After an ordinary close the
// m_closed flag turns this call into nothing.
TfrmHeadCountDiscrep::~TfrmHeadCountDiscrep() {
    FormClose();
}

// Opens the scan list, fetches the right to reset it and shows the count. A failure is reported
// but does not stop the window from opening, and UpdateActions stands after the try block so that
// the buttons are set in that case too.
void TfrmHeadCountDiscrep::FormCreate() {
    TdtmTarvex *t = dtmTarvex;
    try {
        db::DataSet *list = t->qryHeadCountDescrepancy;
        // The list belongs to the module and FormClose does not close it, so it may still be
        // active from an earlier showing. A refresh then brings in the rows posted since.
        if (list->isActive())
            list->refresh();
        else
            list->open();
        // Kept in the module, where UpdateActions compares it with "FA" to decide whether the list
        // may be reset.
        t->xsPrepareForDiscrepAccess =
            dtmAccess->GetAccessLevel(t->xsTvxUserName, QStringLiteral("JAIL"), QStringLiteral("TARVEX"),
                                      QStringLiteral("PrepareDiscrep"));
        // A count resumed after the window was closed shows the scans made so far.
        showScannedCount();
    } catch (const std::exception &e) {
        ShowHandlerFault(e, headCountProcedure("FormCreate"));
    }
    UpdateActions();
}

// Puts the cursor in the number box whenever the window is shown, so that scanning can begin
// without a click.
void TfrmHeadCountDiscrep::showEvent(QShowEvent *e) {
    TVtxThemeForm::showEvent(e);
    edBookNo->setFocus();
}

// The base class goes first because it may refuse the close; the result is given up only once the
// event is accepted.
void TfrmHeadCountDiscrep::closeEvent(QCloseEvent *e) {
    TVtxThemeForm::closeEvent(e);
    if (e->isAccepted()) FormClose();
}

// Closes the result before the base class ends the modal loop, so qryGeneric4 is already closed
// when exec returns to the caller.
void TfrmHeadCountDiscrep::done(int r) {
    FormClose();
    TVtxThemeForm::done(r);
}

// Can be reached from done, from closeEvent and from the destructor, and does its work once. It
// also does nothing when the module is already gone.
void TfrmHeadCountDiscrep::FormClose() {
    if (m_closed || !dtmTarvex) return;
    // Set before the close, so that a close that throws is reported once and not tried again from
    // the destructor.
    m_closed = true;
    try {
        dtmTarvex->qryGeneric4->close();
    } catch (const std::exception &e) {
        ShowHandlerFault(e, headCountProcedure("FormClose"));
    }
}

// Takes the count from the dataset instead of adding or subtracting one, so the same call is right
// after a scan, a deletion and a reset. The list must be open.
void TfrmHeadCountDiscrep::showScannedCount() {
    edScanned->setText(QString::number(dtmTarvex->qryHeadCountDescrepancy->recordCount()));
}

// Sets the enabled state from the current data. Nothing here calls it on a timer, so a handler
// that changes the list or the result has to call it when it ends.
void TfrmHeadCountDiscrep::UpdateActions() {
    try {
        const db::DataSet *list = dtmTarvex->qryHeadCountDescrepancy;
        const bool haveRow = list->isActive() && !list->isEmpty();
        // Checking and deleting both need at least one scanned row. With an empty list the check
        // stays disabled, as it would name all the present inmates of the facility.
        actHeadCountCheck->setEnabled(haveRow);
        actDeleteScannedInmate->setEnabled(haveRow);
        // Spaces and letter case are ignored, so " fa " counts as "FA". An empty level or another
        // code leaves the reset disabled.
        actPrepareForDiscrepCheck->setEnabled(dtmTarvex->xsPrepareForDiscrepAccess.trimmed().toUpper() ==
                                              QLatin1String("FA"));
        // Depends only on whether a report has been registered, not on whether there are rows; the
        // message for an empty result is handed to PrintHousingRows.
        bbPrintResults->setEnabled(bool(HousingReports().HeadCountDiscrep));
    } catch (const std::exception &e) {
        // Written to the log without a message box, since this runs at the end of other handlers
        // that may have just shown their own error.
        LogError(dtmTarvex->xsTvxUserName, messageOf(e) + QStringLiteral(" / procedure: ") +
                                               headCountProcedure("actHeadCountCheckUpdate"));
    }
}

// --- scanning ---------------------------------------------------------------------------------

void TfrmHeadCountDiscrep::GoAddScanned() {
    // The tests run in order: already scanned, unknown booking, booking flagged as away. Only a
    // number that passes all three becomes a row. Whatever the outcome, the box is emptied and the
    // lookup query closed.
    TdtmTarvex *t = dtmTarvex;
    const QString bookNo = edBookNo->text().trimmed();
    try {
        db::DataSet *list = t->qryHeadCountDescrepancy;
        // Read again first, so that a number posted from another workstation since the last read
        // is recognised as a duplicate.
        list->refresh();
        if (list->locate(QStringLiteral("BOOKNO"), bookNo)) {
            ui::MessageBox::message(QStringLiteral("This inmate has already been scanned."));
        } else {
            db::DataSet *one = t->QryTarvex_SelectOne;
            // Closed before the new number is bound, so that the rows examined below belong to
            // this scan and not to the one before.
            one->close();
            one->setParam(QStringLiteral("BookNo"), bookNo);
            one->open();
            if (one->isEmpty()) {
                ui::MessageBox::message(QStringLiteral("Invalid Booking Number.  ReScan or ReEnter."));
            } else if (one->fieldByName(QStringLiteral("NameReleas"))->asBoolean()) {
                // The check's SQL takes only bookings with NameReleas = 0. A booking with the flag
                // set would not be listed as unaccounted for even if it were never scanned, so a
                // row for it would only raise the scanned count.
                ui::MessageBox::warning(QStringLiteral(
                    "The Booking Number entered is that of a Weekender inmate \r\nnot currently at the "
                    "facility.  Such inmates are not included in \r\nthe Head Count Discrepancy report, and "
                    "their Booking \r\nNumbers should not be entered in the Head Count process."));
            } else {
                QString cellNo;
                // LOCATION keeps the cell as it is at the moment of the scan; a later move does
                // not alter the row from here.
                t->GetInmateCellNo(bookNo, t->xsFacilityID, cellNo);
                list->append();
                list->fieldByName(QStringLiteral("BOOKNO"))->setValue(bookNo);
                list->fieldByName(QStringLiteral("LOCATION"))->setValue(cellNo);
                // If the row is refused, the append is cancelled before the error travels on.
                // Otherwise the dataset would stay in the middle of an insert and the next scan
                // would start with that unfinished row.
                try {
                    list->post();
                } catch (...) {
                    list->cancel();
                    throw;
                }
                showScannedCount();
            }
        }
        edBookNo->clear();
        t->QryTarvex_SelectOne->close();
    } catch (const std::exception &e) {
        // The box is emptied and the lookup closed before the message appears, so the next number
        // starts from a clean field after a failure as well.
        edBookNo->clear();
        t->QryTarvex_SelectOne->close();
        ShowHandlerFault(e, headCountProcedure("GoAddScanned"));
    }
    // The first row added to an empty list turns on the check and delete buttons here.
    UpdateActions();
}

void TfrmHeadCountDiscrep::actDeleteScannedInmateExecute() {
    TdtmTarvex *t = dtmTarvex;
    try {
        db::DataSet *list = t->qryHeadCountDescrepancy;
        if (list->isEmpty()) return;
        if (ui::MessageBox::confirm(
                QStringLiteral("Are you sure you want to delete selected scanned Inmate?"))) {
            // Both values are read before the removal, because afterwards the current record is
            // another inmate's or there is none.
            const QString bookNo = list->fieldByName(QStringLiteral("BOOKNO"))->asString();
            const QString location = list->fieldByName(QStringLiteral("LOCATION"))->asString();
            list->remove();
            // Logged after the removal, so a deletion that fails leaves no entry saying that it
            // took place.
            t->WriteTarvexTransLog(bookNo, location, {}, QStringLiteral("Delete from list"),
                                   QStringLiteral("TARVEX-Head Count Discrepency"), etDelete);
            showScannedCount();
        }
    } catch (const std::exception &e) {
        ShowHandlerFault(e, headCountProcedure("actDeleteScannedInmateExecute"));
    }
    UpdateActions();
}

// --- the check --------------------------------------------------------------------------------

void TfrmHeadCountDiscrep::actHeadCountCheckExecute() {
    // Runs the comparison from scratch and shows it through the grid bound to qryGeneric4. If a
    // facility has 120 present bookings and 117 of them are in the scan list, three rows appear
    // and edUnaccounted reads 3. Scans from other facilities do not change this, because the query
    // starts from the bookings of the chosen facility.
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *result = t->qryGeneric4;
    try {
        // Lives inside the try block, so the normal cursor is back before the catch block shows
        // its message.
        ui::WaitCursor wait;
        // Brings the upper grid up to date; the comparison itself reads the table and does not
        // depend on this dataset.
        t->qryHeadCountDescrepancy->refresh();
        result->close();
        // The SQL is set at each run, so the result does not depend on what the module's dataset
        // was last used for.
        result->setSql(QLatin1String(kUnaccountedSql));
        result->setParam(QStringLiteral("FACICODE"), t->xsFacilityID);
        result->open();
        edUnaccounted->setText(QString::number(result->recordCount()));
    } catch (const std::exception &e) {
        // Leaves no half-opened result that a double click or the print button could act on.
        result->close();
        ShowHandlerFault(e, headCountProcedure("actHeadCountCheckExecute"));
    }
    UpdateActions();
}

void TfrmHeadCountDiscrep::dbgHeadCountResultsDblClick() {
    db::DataSet *result = dtmTarvex->qryGeneric4;
    try {
        // A double click before the first check, or on a result without rows, is ignored because
        // there is no booking to read.
        if (!result->isActive() || result->isEmpty()) return;
        // Loads the history for the booking first; ViewTrackHist then shows what was loaded.
        OpenTrackingHist(result->fieldByName(QStringLiteral("BOOKNO"))->asString());
        ViewTrackHist();
    } catch (const std::exception &e) {
        // The failure may have come after the history query was opened, so it is closed here.
        dtmTarvex->qryTrackingHist->close();
        ShowHandlerFault(e, headCountProcedure("dbgHeadCountResultsDblClick"));
    }
}

void TfrmHeadCountDiscrep::bbPrintResultsClick() {
    try {
        // Hands over the rows of the last check as they stand. Scans made since then count only
        // after the check has been run again.
        PrintHousingRows(HousingReports().HeadCountDiscrep, *dtmTarvex->qryGeneric4,
                         QStringLiteral("There are no results to print."), QStringLiteral("TARVEX"),
                         QStringLiteral("Print Head Count Discrepancy report"));
    } catch (const std::exception &e) {
        ShowHandlerFault(e, headCountProcedure("bbPrintResultsClick"));
    }
}

void TfrmHeadCountDiscrep::actPrepareForDiscrepCheckExecute() {
    TdtmTarvex *t = dtmTarvex;
    try {
        // Only an explicit Yes goes on; No or any other answer leaves the list as it is.
        if (ui::MessageBox::ask(
                ui::BoxIcon::Warning,
                QStringLiteral("This operation will reset and empty the list of every scanned "
                               "\r\ninmate in the facility. \r\n\r\nThis operation should be "
                               "used only prior to starting the scanning \r\nprocess. "
                               "\r\n\r\nAre You Sure You Want To Continue?"),
                {ui::Yes, ui::No}) == ui::Yes) {
            // The whole list goes, whatever the facility: one list serves the whole jail.
            t->dbJAIL->execute(QStringLiteral("DELETE FROM HEADCOUNTDISCREPANCY"));
            // The DELETE went past the dataset, so without this the grid and the counter would
            // still show the removed rows.
            t->qryHeadCountDescrepancy->refresh();
            showScannedCount();
        }
    } catch (const std::exception &e) {
        LogError(t->xsTvxUserName, messageOf(e));
        ui::MessageBox::error(messageOf(e) +
                              QStringLiteral(" On TfrmHeadCountDiscrep.bibtnPrepeareDescrepancyClick"));
    }
    UpdateActions();
}

// --- entry ------------------------------------------------------------------------------------

int ViewHeadCountDiscrep() {
    try {
        // On the stack, so the window is destroyed on a normal return and on an exception alike.
        // Errors while the grids are built end up in the catch below, while FormCreate reports its
        // own.
        TfrmHeadCountDiscrep w;
        return w.exec();
    } catch (const std::exception &e) {
        ShowHandlerFault(e, QStringLiteral("TfrmHeadCountDiscrep.ViewHeadCountDiscrep"));
        return 3;
    }
}
