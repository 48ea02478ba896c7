/*
 * Shows one booking's location history in a modal window over a query that lives in dtmTarvex, not
 * in the window. The order of calls matters: OpenTrackingHist fills qryTrackingHist, then
 * ViewTrackHist builds the window on those rows. Closing through done() closes the query again, so
 * the next showing needs OpenTrackingHist first. Faults in the window's handlers are reported
 * under a procedure name and stop there, while OpenTrackingHist passes its own on to the caller.
 */
#include "frmTrackingHist.h"
#include "HandlerFault.h"
#include "HousingGrid.h"
#include "HousingReports.h"
#include "booking/dtmTarvex.h"
#include "foundation/data/KvxMSQuery.h"
#include "platform/db/Formats.h"
#include "platform/ui/MessageBox.h"
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const char *const kTrackingClass = "TfrmTrackingHist.";

// Builds the name shown with a fault: "FormShow" gives "TfrmTrackingHist.FormShow".
QString trackingProcedure(const char *name) {
    return QLatin1String(kTrackingClass) + QLatin1String(name);
}

} // namespace

TfrmTrackingHist::TfrmTrackingHist(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmTrackingHist"));
    setWindowTitle(QStringLiteral("Inmate Location History"));
    // Fits a 1366x768 screen with its title bar; the window can be maximised.
    resize(1016, 680);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    auto *top = new QVBoxLayout(this);
    dbgTrackHist = NewHousingGridInChars(this, "dbgTrackHist", dtmTarvex->qryTrackingHist,
                                  {{"MNINo", "MNI No.", 21}, // numbers in capitals
                                   {"BookNo", "Book No.", 21},
                                   {"CheckInDate", "Check In Date", 10},
                                   {"CheckInTime", "Check In Time", 10},
                                   {"CheckOutDate", "Check Out Date", 10},
                                   {"CheckOutTime", "Check Out Time", 10},
                                   {"Location", "Location", 30},
                                   {"NextLocation", "Next Location", 30},
                                   {"Status", "Status", 10},
                                   {"CheckInOfficerNo", "Check In Officer No.", 17},
                                   {"CheckInOfficerName", "Check In Officer Name", 30},
                                   {"CheckOutOfficerNo", "Check Out Officer No.", 17},
                                   {"CheckOutOfficerName", "Check Out Officer Name", 30},
                                   {"Active", "Active", 5}});
    top->addWidget(dbgTrackHist, 1);
    auto *buttons = new QHBoxLayout;
    bbPrintLocationHist = new QPushButton(QStringLiteral("Print Location History"), this);
    bbPrintLocationHist->setObjectName(QStringLiteral("bbPrintLocationHist"));
    // Read once, while the window is built: a report hooked up later does not enable the button of
    // a window that already exists.
    bbPrintLocationHist->setEnabled(bool(HousingReports().LocationHistory));
    bbClose = new QPushButton(QStringLiteral("Close"), this);
    bbClose->setObjectName(QStringLiteral("bbClose"));
    buttons->addWidget(bbPrintLocationHist);
    buttons->addStretch();
    buttons->addWidget(bbClose);
    top->addLayout(buttons);
    connect(bbPrintLocationHist, &QPushButton::clicked, this, &TfrmTrackingHist::bbPrintLocationHistClick);
    connect(bbClose, &QPushButton::clicked, this, [this] { done(ui::Close); });
}

// The title is built here because it needs the open query's current row, for instance "Inmate
// Location History [123 : DOE, JOHN]". With a closed or empty query the text lambda returns empty
// strings, leaving "[ : , ]" instead of a fault from reading a field without a row.
void TfrmTrackingHist::showEvent(QShowEvent *e) {
    TVtxThemeForm::showEvent(e);
    try {
        const db::DataSet *h = dtmTarvex->qryTrackingHist;
        auto text = [h](const char *field) {
            return h->isActive() && !h->isEmpty() ? h->fieldByName(QLatin1String(field))->asString()
                                                  : QString();
        };
        setWindowTitle(QStringLiteral("Inmate Location History [") + text("BOOKNO") + QStringLiteral(" : ") +
                       text("LNAME") + QStringLiteral(", ") + text("FNAME") + QStringLiteral("]"));
    } catch (const std::exception &ex) {
        ShowHandlerFault(ex, trackingProcedure("FormShow"));
    }
}

// The base class ends the dialog even when closing the query fails; otherwise a database fault
// would keep the window open.
void TfrmTrackingHist::done(int r) {
    try {
        dtmTarvex->qryTrackingHist->close();
    } catch (const std::exception &e) {
        ShowHandlerFault(e, trackingProcedure("FormClose"));
    }
    TVtxThemeForm::done(r);
}

void TfrmTrackingHist::bbPrintLocationHistClick() {
    try {
        PrintHousingRows(HousingReports().LocationHistory, *dtmTarvex->qryTrackingHist,
                         QStringLiteral("There is no location history to print."),
                         QStringLiteral("INMATETRACKING"),
                         QStringLiteral("Print Inmate Tracking History Report"));
    } catch (const std::exception &e) {
        ShowHandlerFault(e, trackingProcedure("bbPrintLocationHistClick"));
    }
}

void OpenTrackingHist(const QString &bookNo) {
    db::DataSet *h = dtmTarvex->qryTrackingHist;
    try {
        // Closed before the parameter changes, so that rows of the previous booking cannot stay
        // behind under the new number.
        h->close();
        h->setParam(QStringLiteral("BOOKNO"), bookNo);
        h->open();
    } catch (...) {
        // A half-opened query is closed before the fault goes on to the caller; nothing is shown
        // here.
        h->close();
        throw;
    }
}

int ViewTrackHist() {
    try {
        // The window lives on the stack, so it is gone before the result reaches the caller.
        TfrmTrackingHist w;
        return w.exec();
    } catch (const std::exception &e) {
        ShowHandlerFault(e, QStringLiteral("TfrmTrackingHist.ViewTrackHist"));
        return 3;
    }
}
