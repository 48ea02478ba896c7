// Shows each prompt, progress and busy window as an officer would see it and saves a PNG of each,
// so that the windows can be looked at without clicking through the program.
//
//   xvfb-run -s "-screen 0 1366x768x24" tvx-screenshots OUTPUT_FOLDER
//
// The cell-range prompt reads a small temporary site with a few cells and beds; the change-password
// dialog asks it for its user.
#include "CodeTables.h"
#include "DemoData.h"
#include "SiteBuilder.h"
#include "DemoInterviewForm.h"
#include "app/Startup.h"
#include "booking/BookingInterfaces.h"
#include "booking/dtmTarvex.h"
#include "booking/utKvxLinkDll.h"
#include "details/dtmJailArrest.h"
#include "details/fraCaseBond.h"
#include "details/frmEVNPerStatement.h"
#include <QTreeWidget>
#include "foundation/config/KvxReportList.h"
#include "classification/dtmCustodyAssessReport.h"
#include "classification/frmHousingUnitSelection.h"
#include "reports/dmInmateIDLabelsForLabelPrinter.h"
#include "reports/IdentificationPrints.h"
#include "details/frmEvnPersonsSelection.h"
#include "details/frmTicketSelection.h"
#include "details/frmChargeSelect.h"
#include "foundation/config/BookingIniProvider.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/config/dtmSelectFacility.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/UniqueKey.h"
#include "foundation/forms/BusyDisplay.h"
#include "foundation/forms/ValidationTools.h"
#include "foundation/forms/dtmSpellCheck.h"
#include "foundation/forms/fraJailButton.h"
#include "foundation/forms/frmAbout.h"
#include "foundation/forms/frmAsOfDateTime.h"
#include "foundation/forms/frmCellNoRange.h"
#include "foundation/forms/frmDateEntry.h"
#include "foundation/forms/frmDateRangeEntry.h"
#include "foundation/forms/frmDateTimeEntry.h"
#include "foundation/forms/frmDateTimeRangeEntry.h"
#include "foundation/forms/frmJail_Progress.h"
#include "foundation/forms/frmMakeADecision.h"
#include "foundation/forms/frmSplash.h"
#include "foundation/forms/frmTimeStampEntry.h"
#include "foundation/forms/frmWorkingMessageForm.h"
#include "capture/dtmSignatures.h"
#include "cic/CicClientWindows.h"
#include "cic/CicWorkingMessageForm.h"
#include "platform/report/Report.h"
#include <cmath>
#include "capture/fraSignatureTopaz1By5.h"
#include "capture/frmSignatureReporting.h"
#include "classification/fmSuiQuestions.h"
#include "classification/fmTvxInmateAssessment.h"
#include "incidents/frmTvxDISPLN.h"
#include "incidents/frmTvxDISPLNedit.h"
#include "reports/frmJailForms.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/signin/dtmAccess.h"
#include "foundation/signin/frmChangePasswordDlg.h"
#include "foundation/signin/frmLoginDialog.h"
#include "harness/ModalDriver.h"
#include "housing/AddVisitorMessagesForm.h"
#include "booking/KeepFromList.h"
#include "housing/dmCheckInOut.h"
#include "housing/fmJVDisallowedExpiration.h"
#include "housing/dtmCell.h"
#include "housing/frmCellMaintenanceHold.h"
#include "housing/frmCheckInGroup.h"
#include "housing/frmCheckInOut.h"
#include "housing/frmGroupCheckOut.h"
#include "housing/frmGroupScheduleVisit.h"
#include "housing/frmHeadCountDiscrep.h"
#include "housing/frmReservedCells.h"
#include "recordview/frmScheduledVisits.h"
#include "reports/frmVisitWaitingListRpt.h"
#include "housing/frmTrackingHist.h"
#include "housing/frmTvxCellAssigment.h"
#include "housing/frmWorkLog.h"
#include "mainwindow/fraInmGrid.h"
#include "mainwindow/fraSavedSearches.h"
#include "mainwindow/fraTvxSearch.h"
#include "mainwindow/frmJailLegend.h"
#include "mainwindow/frmTvxMainMenu.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/report/Devices.h"
#include "platform/report/Engine.h"
#include "platform/report/PreviewWindow.h"
#include "platform/ui/DateTimeEdit.h"
#include "capture/KvxVideoGrabber.h"
#include "capture/frmScanImage.h"
#include "capture/frmSoundRcr.h"
#include "capture/frmVideoCaptureConfig.h"
#include "capture/frmVideoFrameCapture.h"
#include "platform/ui/DialogResponder.h"
#include "platform/ui/LookupCombo.h"
#include "platform/ui/LookupDialog.h"
#include "platform/ui/MessageBox.h"
#include "capture/dtmAttachments.h"
#include "recordview/ReleaseValidation.h"
#include "recordview/fraTvxGenericGrid.h"
#include "recordview/fraTvxInmRecView.h"
#include "recordview/frmReleaseValidation.h"
#include "recordview/frmTvxInmRecView.h"
#include "reports/CheckedOutReasonReport.h"
#include "reports/dmBookDateActOrInActLongRpt.h"
#include "reports/dmCaseBondForms.h"
#include "reports/dmCheckInOutReport.h"
#include "reports/dmInmCheckInOutLog.h"
#include "reports/dmInmNameLongRpt.h"
#include "reports/dmInmateReleaseDateLongRpt.h"
#include "reports/dmWeekenderAbsenceRpt.h"
#include "reports/faReportPreviewer.h"
#include "reports/frmCellHistoryRpt.h"
#include "platform/db/DataSource.h"
#include "reports/KvxFormDesigner.h"
#include "reports/KvxFormStream.h"
#include "reports/dmUserDefForms.h"
#include "reports/fmUserDefForms.h"
#include "reports/frmJailForms.h"
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTableView>
#include "incidents/dtmTvxIncident.h"
#include "incidents/frmTvxIncident.h"
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cstdio>
#include <functional>
#include <tuple>

#ifndef TVX_VERSION
// The fallback applies when the build passes no version. main() hands the macro to QStringLiteral,
// so a value given by the build must be a string literal with its quotes: a bare 1.2 would not
// compile there.
#define TVX_VERSION "0.0.0"
#endif

namespace {

// The output folder, set in main() before the first shot and left alone after that. The preview
// handlers without a capture list read it directly. A relative path is taken from the folder the
// tool was started in.
QString g_out;
// The lines main() prints at the end. save() adds a path with the window's size, caption and
// minimum size, the PDF code mostly the bare path. The pages pdftoppm makes are not listed. A
// window that did not come up leaves no line here, just a message on stderr.
QStringList g_saved;

// The window as it stands on the screen, with a thin frame and its caption above it (the virtual
// screen has no window manager to draw them).
// With TVX_SHOTS_SCREEN set (a window manager running on the display), the window is taken from
// the screen with the frame the manager drew, as an officer sees it.
bool screenShot(QWidget *w, const QString &file) {
    // False sends save() to its own drawing of the window. That happens without the variable, for
    // a child widget, and for a window that is not visible, since the screen shows nothing that
    // could be taken for it. A failed write of the picture also gives false, so the drawn version
    // is tried next.
    if (!qEnvironmentVariableIsSet("TVX_SHOTS_SCREEN") || !w->isWindow() || !w->isVisible()) return false;
    // Ten rounds of 30 ms give at least 300 ms in which events are still handled. The window
    // manager works in another process: it has to map the window and draw its frame, and the
    // window has to repaint, before the screen holds the final picture.
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(30);
    }
    // frameGeometry() includes the frame drawn by the manager, which geometry() would cut off.
    // Window id 0 means the whole screen, so the picture is whatever is visible in that rectangle,
    // including an open drop-down or another window lying over it.
    const QRect f = w->frameGeometry();
    return w->screen()->grabWindow(0, f.x(), f.y(), f.width(), f.height()).save(file);
}

// Takes a picture of any widget under a name without extension. Pending events run first, so that
// text, layout and enabled states set just before the call are painted. The screen is tried first;
// otherwise the widget is rendered by grab() and a frame drawn round it. A name used twice
// overwrites the earlier picture.
void save(QWidget *w, const QString &name) {
    QCoreApplication::processEvents();
    if (screenShot(w, QDir(g_out).filePath(name + QStringLiteral(".png")))) {
        // This line also reports the outer frame size, which is real here because a window manager
        // drew it. The drawn variant further down leaves it out.
        g_saved << QStringLiteral("%1  %2x%3  \"%4\"  frame %5x%6  min %7x%8")
                       .arg(QDir(g_out).filePath(name + QStringLiteral(".png")))
                       .arg(w->width())
                       .arg(w->height())
                       .arg(w->windowTitle())
                       .arg(w->frameGeometry().width())
                       .arg(w->frameGeometry().height())
                       .arg(w->minimumWidth())
                       .arg(w->minimumHeight());
        return;
    }
    const QPixmap body = w->grab();
    // A frameless window, such as a splash screen, gets neither caption bar nor edge. Other
    // windows get 24 pixels on top and one pixel at the other sides: a body of 400x200 becomes a
    // picture of 402x225 (400 + 2, and 200 + 24 + 1).
    const int bar = w->windowFlags().testFlag(Qt::FramelessWindowHint) ? 0 : 24;
    const int edge = bar ? 1 : 0;
    QPixmap shot(body.width() + 2 * edge, body.height() + bar + edge);
    shot.fill(QColor(70, 90, 130));
    QPainter p(&shot);
    // The body goes in first, shifted by the edge and the bar. The drop-down drawn after it uses
    // the same shift added to its position relative to the window, so it lands where the user
    // would see it and covers the body as it does on the screen.
    p.drawPixmap(edge, bar, body);
    // An open drop-down is a window of its own: drawn where it shows.
    if (QWidget *popup = QApplication::activePopupWidget())
        p.drawPixmap(QPoint(edge, bar) + w->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
    p.setPen(Qt::white);
    QFont f = w->font();
    f.setBold(true);
    p.setFont(f);
    if (bar)
        p.drawText(QRect(8, 0, shot.width() - 16, bar), Qt::AlignVCenter | Qt::AlignLeft, w->windowTitle());
    // The painter must let go of the pixmap before it is written. It would otherwise stay active
    // until the end of the function, after the save below.
    p.end();
    const QString file = QDir(g_out).filePath(name + QStringLiteral(".png"));
    shot.save(file);
    g_saved << QStringLiteral("%1  %2x%3  \"%4\"  min %5x%6")
                   .arg(file)
                   .arg(w->width())
                   .arg(w->height())
                   .arg(w->windowTitle())
                   .arg(w->minimumWidth())
                   .arg(w->minimumHeight());
}

// Opens a modal window through `open`, photographs the window on top once it shows, and closes
// it with `close` (Escape when none is given).
void shootModal(const QString &name, const std::function<void()> &open,
                const std::function<void(QWidget *)> &prepare = {}) {
    // The timer is armed before open() is called, because open() normally runs a modal loop and
    // does not return until the window is gone. The timer fires inside that loop. If building the
    // window takes longer than 250 ms, it fires once the loop starts. `open` must therefore really
    // bring up a modal window, or the timer will meet whichever one is on top later.
    QTimer::singleShot(250, [name, prepare] {
        QWidget *w = QApplication::activeModalWidget();
        // Without a modal window there is nothing to photograph or close. The name goes to stderr,
        // so a gap in the pictures can be traced to its shot, and the run goes on.
        if (!w) {
            std::fprintf(stderr, "no modal window for %s\n", qPrintable(name));
            return;
        }
        // The preparation runs before the picture, so its effects are visible in it. It runs
        // inside the window's own modal loop and may call shootModal() again: the inner call
        // opens, photographs and closes its window and returns here. It must not destroy `w`,
        // which is used afterwards.
        if (prepare) prepare(w);
        save(w, name);
        // A dialog is rejected so that its exec() returns as if cancelled, and the caller of the
        // window treats it as not confirmed. Anything else is simply closed. Either way the modal
        // loop ends and open() below can return.
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
        else
            w->close();
    });
    // Blocks until the timer above has closed the window. When shootModal() returns, the picture
    // has been taken, so shots written one after the other run one after the other.
    open();
}

// Writes "<name>.pdf" and its first pages as PNG (pdftoppm) beside it.
bool savePdfPages(const report::Document &doc, const QString &name, int lastPage) {
    // `name` is a full path without extension. False means the PDF could not be written; nothing
    // is listed then and no pages are drawn.
    if (!report::writePdf(doc, name + QStringLiteral(".pdf"))) return false;
    g_saved << name + QStringLiteral(".pdf");
    // pdftoppm draws pages 1 to `lastPage` at 60 dpi, which makes a letter page 510x660 pixels,
    // and adds the page number and .png to the prefix. execute() waits for it. Its result is not
    // looked at, so a machine without pdftoppm still gets the PDF but no pictures.
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), QStringLiteral("-f"),
                       QStringLiteral("1"), QStringLiteral("-l"), QString::number(lastPage), name + QStringLiteral(".pdf"),
                       name});
    return true;
}

// Previews go to "<out>/<name>.pdf" with the first page as PNG, under the name last set.
QString g_pdfName;
report::PreviewHandler pdfPreviews() {
    // Returns the handler that was set before, which the caller must put back when its printouts
    // are done. Until then no preview window opens for a printout; the document goes to a file
    // instead.
    return report::setPreviewHandler([](const report::Document &doc, const report::PreviewOptions &) {
        // The name is read when a preview arrives, not when the handler is installed. Each
        // printout therefore sets g_pdfName first, and two previews under one name leave the later
        // one on disk.
        const QString name = g_out + QLatin1Char('/') + g_pdfName;
        savePdfPages(doc, name, 1);
    });
}

// Acts on the modal windows that open one after the other: each step gets the window on top once
// it shows (and photographs it when named), and must close it.
void stepModals(QList<QPair<QString, std::function<void(QWidget *)>>> steps) {
    // The recursion below ends here: the call made for the last step gets an empty list and arms
    // no timer.
    if (steps.isEmpty()) return;
    // This arms the first step and returns at once; unlike shootModal() it opens nothing. The
    // caller has to bring up the first window right after it. The lambda is mutable because taking
    // the first step changes its own copy of the list.
    QTimer::singleShot(250, [steps]() mutable {
        const auto step = steps.takeFirst();
        QWidget *w = QApplication::activeModalWidget();
        // When no window is up, the steps behind this one are dropped too, as they are armed
        // further down. A window that then opens has nobody to close it from here.
        if (!w) {
            std::fprintf(stderr, "no modal window for %s\n", qPrintable(step.first));
            return;
        }
        if (!step.first.isEmpty()) save(w, step.first);
        // The next timer has to be armed before this step acts. Closing `w`, or a click in it, can
        // open the next window in a new modal loop, and step.second() then does not return until
        // that window is closed. Armed afterwards, the timer would come too late to close it.
        stepModals(steps);
        step.second(w);
    });
}

// Visitors of the first inmates, their scheduled visits and the waiting list: the group window with
// a visitor marked, one visitor's schedule list, and the waiting-list report as PDF.
void shootVisitation(db::DataSet *list) {
    db::Connection *jail = dtmTarvex->dbJAIL;
    const QDate today = QDate::currentDate();
    const char *names[][3] = {{"RIVERA", "CARMEN", "MOTHER"}, {"NGUYEN", "DAVID", "FRIEND"},
                              {"OKAFOR", "GRACE", "SISTER"},  {"MILLER", "JAMES", "ATTORNEY"},
                              {"SCHULTZ", "ANNA", "WIFE"},     {"PATEL", "RAVI", "BROTHER"}};
    QStringList keys;
    // `n` numbers the visitors across inmates and is also the index into `names`, so both loops
    // test it against 6. Two visitors go to each inmate: 0 and 1 to the first, 2 and 3 to the
    // second, 4 and 5 to the third. A shorter list simply yields fewer.
    int n = 0;
    for (list->first(); !list->eof() && n < 6; list->next()) {
        const QString bookNo = list->fieldByName(QStringLiteral("BOOKNO"))->asString();
        for (int v = 0; v < 2 && n < 6; ++v, ++n) {
            const QString key = QStringLiteral("SHOTVISIT%1").arg(n);
            keys << key;
            // Visitor 3, the attorney, is stored as not allowed with status 0, the others as
            // allowed with status 1, so the windows have both kinds to show. The fixed SHOTVISIT
            // keys are collected in `keys` because the waiting and schedule rows refer to visitors
            // by them.
            jail->execute(QStringLiteral("INSERT INTO TVXVISIT (UNIQUEKEY, INM_BOOKNO, INM_KORVID, VKORVID, LNAME, FNAME, "
                                         "RELATIONSHIP, ALLOWED, STATUS, PERMANENTBAN) VALUES (:K, :B, :I, :P, :L, :F, :R, "
                                         ":A, :S, 0)"),
                          {{QStringLiteral("K"), key},
                           {QStringLiteral("B"), bookNo},
                           {QStringLiteral("I"), list->fieldByName(QStringLiteral("KORVID"))->asString()},
                           {QStringLiteral("P"), QStringLiteral("SHOTP%1").arg(n)},
                           {QStringLiteral("L"), QLatin1String(names[n][0])},
                           {QStringLiteral("F"), QLatin1String(names[n][1])},
                           {QStringLiteral("R"), QLatin1String(names[n][2])},
                           {QStringLiteral("A"), n != 3},
                           {QStringLiteral("S"), n == 3 ? 0 : 1}});
            // Each visitor also gets a row in the waiting list, tied to it by the visitor's key
            // and waiting since now. The report at the end of this function is made from that
            // list.
            jail->execute(QStringLiteral("INSERT INTO TvxVisitWaiting (UniqueKey, TvxVisitFKey, WaitingSince) VALUES "
                                         "(:U, :K, :D)"),
                          {{QStringLiteral("U"), QStringLiteral("SHOTWAIT%1").arg(n)},
                           {QStringLiteral("K"), key},
                           {QStringLiteral("D"), QDateTime::currentDateTime()}});
        }
    }
    // Four visits alternate between the first two visitors: yesterday 09:00 and tomorrow 13:30 for
    // visitor 0, today 11:00 and the day after tomorrow 15:00 for visitor 1. The one of yesterday
    // carries a log key, the others a null there. keys.value() gives an empty key rather than
    // failing when no visitor was added.
    for (int i = 0; i < 4; ++i)
        jail->execute(QStringLiteral("INSERT INTO TvxVisitScheduled (UniqueKey, TvxVisitFKey, ScheduledDateTime, "
                                     "TvxVSTLogFKey, ConfirmedNoShow) VALUES (:U, :K, :D, :L, 0)"),
                      {{QStringLiteral("U"), QStringLiteral("SHOTSCHED%1").arg(i)},
                       {QStringLiteral("K"), keys.value(i % 2)},
                       {QStringLiteral("D"), QDateTime(today.addDays(i - 1), QTime(9 + 2 * i, i == 2 ? 30 : 0))},
                       {QStringLiteral("L"), i == 0 ? QVariant(QStringLiteral("SHOTLOG")) : QVariant()}});
    // Both this table row and the report window below take the trimmed facility code, so trailing
    // blanks of a fixed-width column do not keep them apart.
    const QString faci = dtmTarvex->xsFacilityID.trimmed();
    for (const char *dorm : {"A", "B"})
        jail->execute(QStringLiteral("INSERT INTO TVXLOG (JailLogNo, FaciCode, DoormsCode, UNIQUEKEY) VALUES (:N, :F, "
                                     ":D, :U)"),
                      {{QStringLiteral("N"), QStringLiteral("SHOT") + QLatin1String(dorm)},
                       {QStringLiteral("F"), faci},
                       {QStringLiteral("D"), QLatin1String(dorm)},
                       {QStringLiteral("U"), QStringLiteral("SHOTLOG") + QLatin1String(dorm)}});
    // The selection is made in the preparation step, so the first visitor is marked in the
    // picture. The cast is unchecked: the function called here has to bring up exactly that window
    // class.
    shootModal(QStringLiteral("93-GroupScheduleVisit"), [] { ViewGroupScheduleVisit(); }, [](QWidget *w) {
        auto *g = static_cast<TfrmGroupScheduleVisit *>(w);
        g->grdVisitors->selectRow(0);
    });
    // The first visitor has two of the four visits stored above, yesterday's and tomorrow's.
    // `keys` is copied into the lambda.
    shootModal(QStringLiteral("94-ScheduledVisits"), [keys] { ShowScheduledVisits(keys.value(0), false); });
    // The waiting-list report would open a preview window. This handler writes it to a PDF and is
    // replaced again right after the print.
    const report::PreviewHandler before =
        report::setPreviewHandler([](const report::Document &doc, const report::PreviewOptions &) {
            const QString name = g_out + QStringLiteral("/95-VisitWaitingListReport");
            savePdfPages(doc, name, 1);
        });
    {
        // This window is not shown. Its dorm list is filled and its OK handler called directly, in
        // that order, which leads to the preview handler above. The block destroys it before the
        // earlier handler is put back.
        TfrmVisitWaitingListRpt w(faci, dtmTarvex->xsTvxUserName);
        w.FillDorms();
        w.OkClick();
    }
    report::setPreviewHandler(before);
    // The loop that added visitors moved the shared list. It goes back to its first row for
    // whoever uses it next.
    list->first();
}

// The head count with part of the list scanned and checked, an inmate's location history and the
// work log of the booking selected.
void shootHeadCountAndWorkLog(db::DataSet *list) {
    // The list must stand on a booking when this is called. Its numbers are copied first, because
    // the head count further down moves the list while it scans.
    const QString bookNo = list->fieldByName(QStringLiteral("BOOKNO"))->asString();
    const QString mni = list->fieldByName(QStringLiteral("KORVID"))->asString();
    // The two printouts as PDF and their first page as PNG.
    static int printed = 0;
    // The handler tells the two printouts apart by their order alone: the first preview is the
    // head count, any later one the location history. The counter is static so that the lambda can
    // use it without a capture; it is not reset, so this order holds for one call per run.
    const report::PreviewHandler before =
        report::setPreviewHandler([](const report::Document &doc, const report::PreviewOptions &) {
            const QString name = g_out + (printed++ ? QStringLiteral("/86-LocationHistoryReport")
                                                    : QStringLiteral("/85-HeadCountDiscrepReport"));
            if (!report::writePdf(doc, name + QStringLiteral(".pdf"))) return;
            QProcess::execute(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-r"), QStringLiteral("90"), QStringLiteral("-png"),
                               QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                               QStringLiteral("1"), name + QStringLiteral(".pdf"), name});
        });
    db::Connection *jail = dtmTarvex->dbJAIL;
    const char *places[] = {"Housing Unit A", "Medical", "Court Holding", "Recreation Yard",
                            "Housing Unit A"};
    // Five stays on 10 to 14 March 2024, each from 08:15 to 11:40. `places` is walked in a circle
    // for the next location: row 0 goes from Housing Unit A to Medical, row 4 takes index 5 % 5 =
    // 0. The last row alone is active. A date is stored with midnight and a time with the day
    // 1899-12-30, because they sit in separate columns.
    for (int i = 0; i < 5; ++i)
        jail->execute(
            QStringLiteral(
                "INSERT INTO InmateTracking (MNINo, BookNo, CheckInDate, CheckInTime, CheckOutDate, "
                "CheckOutTime, Location, NextLocation, Status, CheckInOfficerNo, "
                "CheckInOfficerName, CheckOutOfficerNo, CheckOutOfficerName, Active, UniqueKey) "
                "VALUES (:M, :B, :D, :T, :D, :T2, :L, :N, 1, '0104', 'GARCIA, MARIA', '0107', "
                "'WASHINGTON, TERRENCE', :A, :K)"),
            {{QStringLiteral("M"), mni},
             {QStringLiteral("B"), bookNo},
             {QStringLiteral("D"), QDateTime(QDate(2024, 3, 10 + i), QTime(0, 0))},
             {QStringLiteral("T"), QDateTime(QDate(1899, 12, 30), QTime(8, 15))},
             {QStringLiteral("T2"), QDateTime(QDate(1899, 12, 30), QTime(11, 40))},
             {QStringLiteral("L"), QLatin1String(places[i])},
             {QStringLiteral("N"), QLatin1String(places[(i + 1) % 5])},
             {QStringLiteral("A"), i == 4},
             {QStringLiteral("K"), QStringLiteral("TRACK%1").arg(i)}});
    // Six consecutive work days, 4 to 9 March 2024. The same generated key serves as the log id
    // and as the row's unique key.
    for (int i = 0; i < 6; ++i)
        jail->execute(
            QStringLiteral(
                "INSERT INTO WorkLog (BookNo, WorkLogDate, WorkLogId, TrustyType, "
                "TrustyTypeDescription, UniqueKey) VALUES (:B, :D, :K, 'KIT', 'Kitchen Trusty', :K)"),
            {{QStringLiteral("B"), bookNo},
             {QStringLiteral("D"), QDateTime(QDate(2024, 3, 4 + i), QTime(0, 0))},
             {QStringLiteral("K"), QStringLiteral("WORK%1").arg(i)}});
    shootModal(
        QStringLiteral("66-HeadCount"), [] { ViewHeadCountDiscrep(); },
        [list, bookNo](QWidget *w) {
            // The preparation plays the scanning. The booking this function is about is left out
            // on purpose, so it stays unscanned when the check runs.
            auto *f = static_cast<TfrmHeadCountDiscrep *>(w);
            int n = 0;
            // `n` counts the rows visited, the skipped one included, since `continue` still runs
            // the loop's step. Of the first six rows, five are scanned when this booking is among
            // them.
            for (list->first(); !list->eof() && n < 6; list->next(), ++n) {
                const QString b = list->fieldByName(QStringLiteral("BOOKNO"))->asString();
                if (b == bookNo) continue;
                f->edBookNo->setText(b);
                f->GoAddScanned();
            }
            // The check has to run before the print button, as the printout is meant to hold its
            // result. The click sends the first preview to the handler above, which names it as
            // number 85.
            f->actHeadCountCheck->trigger();
            f->bbPrintResults->click();
        });
    // The history is opened for the booking first; the window shown next takes no argument and
    // works on what was opened here.
    OpenTrackingHist(bookNo);
    shootModal(
        QStringLiteral("67-LocationHistory"), [] { ViewTrackHist(); },
        [](QWidget *w) { static_cast<TfrmTrackingHist *>(w)->bbPrintLocationHist->click(); });
    // The scanning loop left the shared list somewhere else. It is put back on the booking, and
    // made the table in use, before the work log opens, because ShowWorkLog() is not told which
    // booking is meant.
    list->locate(QStringLiteral("BOOKNO"), bookNo);
    dtmTarvex->xsJailTableInUse = list;
    shootModal(QStringLiteral("68-WorkLog"), [] { ShowWorkLog(); });
    report::setPreviewHandler(before);
}

// Writes a few cells and beds straight into the temporary site's jail database over a connection
// of its own. The site must already have been created, and the facility code MAIN used here must
// match the one the cell-range prompt is given later.
void fillSite(const site::SiteOptions &options) {
    db::Connection jail;
    jail.setConnectionString(site::programConnectionString(options, QStringLiteral("JAIL")));
    jail.open();
    struct Cell {
        const char *key, *dorm, *pod, *no;
        QStringList beds;
    };
    // The four cells cover the shapes the prompt has to cope with: two ordinary cells of one pod,
    // one without beds, and one whose pod is empty and whose number is not a plain number.
    const QList<Cell> cells = {{"C1", "A", "1", "101", {"A", "B"}},
                               {"C2", "A", "1", "102", {"A", "B"}},
                               {"C3", "B", "2", "201", {}},
                               {"C4", "MED", "", "M1", {"1"}}};
    // Numbers the beds across cells, so that their unique keys stay distinct: cell 101 gets BED1
    // and BED2, cell 102 BED3 and BED4, and M1 gets BED5.
    int bed = 0;
    for (const Cell &c : cells) {
        jail.execute(
            QStringLiteral("INSERT INTO CfgCell (FacilityID, DormCode, Pod, CellNo, UniqueKey) VALUES "
                           "('MAIN', :D, :P, :N, :K)"),
            {{QStringLiteral("D"), c.dorm},
             {QStringLiteral("P"), c.pod},
             {QStringLiteral("N"), c.no},
             {QStringLiteral("K"), c.key}});
        // The insert above does not supply CellKey, so the number is the database's own. It is
        // read back through the unique key, because the beds refer to their cell by that number.
        const QVariant key = jail.scalar(QStringLiteral("SELECT CellKey FROM CfgCell WHERE UniqueKey = :K"),
                                         {{QStringLiteral("K"), c.key}});
        for (const QString &b : c.beds)
            jail.execute(
                QStringLiteral("INSERT INTO CfgBed (CellKey, BedDesc, UniqueKey) VALUES (:C, :B, :K)"),
                {{QStringLiteral("C"), key},
                 {QStringLiteral("B"), b},
                 {QStringLiteral("K"), QStringLiteral("BED%1").arg(++bed)}});
    }
}

// A few persons and bond companies for the lookup windows.
void fillIndexes(const site::SiteOptions &options) {
    // Persons and businesses live in two databases, so each gets its own connection. These rows go
    // in before the lookup windows of main() are opened.
    db::Connection mni;
    mni.setConnectionString(site::programConnectionString(options, QStringLiteral("MNI")));
    mni.open();
    // The surnames share their first letters, so that the search for "smi" in the lookup shot
    // returns several rows. Empty middle names and one empty SSN show how gaps look in the list.
    const QList<QStringList> persons = {{"SMITH", "JOHN", "A", "1980-03-15", "M", "W", "111-22-3333"},
                                        {"SMITH", "MARIA", "", "1992-11-02", "F", "W", "222-33-4444"},
                                        {"SMITHERS", "WAYLON", "J", "1975-07-04", "M", "W", ""},
                                        {"SMITHSON", "DARNELL", "", "2001-01-20", "M", "B", "333-44-5555"}};
    int n = 0;
    for (const QStringList &p : persons) {
        // The counter is padded to twelve digits, so the first key is MNI000000000001. The same
        // value is used as person number and as KORVID; the unique key is generated separately.
        const QString key = QStringLiteral("MNI%1").arg(++n, 12, 10, QLatin1Char('0'));
        mni.execute(
            QStringLiteral("INSERT INTO MNI (MNINO, KORVID, LNAME, FNAME, MNAME, DOB, SEX, RACE, SSN, "
                           "UNIQUEKEY) VALUES (:K, :K, :L, :F, :M, :D, :S, :R, :N, :U)"),
            {{QStringLiteral("K"), key},
             {QStringLiteral("L"), p[0]},
             {QStringLiteral("F"), p[1]},
             {QStringLiteral("M"), p[2]},
             {QStringLiteral("D"), QDateTime(QDate::fromString(p[3], Qt::ISODate), QTime(0, 0))},
             {QStringLiteral("S"), p[4]},
             {QStringLiteral("R"), p[5]},
             {QStringLiteral("N"), p[6]},
             {QStringLiteral("U"), NewUniqueKey()}});
    }
    db::Connection mbi;
    mbi.setConnectionString(site::connectionString(options, QStringLiteral("MBI")));
    mbi.open();
    // The counter starts again, so the businesses are numbered from MBI000000000001 in their own
    // table.
    n = 0;
    // The three rows carry the same business type key that main() passes to the business lookup.
    // That lookup lists businesses of the given type, so a different key here would leave its
    // picture without rows.
    for (const char *name : {"ACE BAIL BONDS", "A-1 BONDING COMPANY", "AAA FREEDOM BAIL"})
        mbi.execute(
            QStringLiteral("INSERT INTO MBI (KORVBID, NAME, City, State, Phone, BusinessTypeKey, UNIQUEKEY) "
                           "VALUES (:K, :N, 'SPRINGFIELD', 'IL', '217-555-0100', "
                           "'1YqusiiAv0qxze3SxjUgOQ', :U)"),
            {{QStringLiteral("K"), QStringLiteral("MBI%1").arg(++n, 12, 10, QLatin1Char('0'))},
             {QStringLiteral("N"), QLatin1String(name)},
             {QStringLiteral("U"), NewUniqueKey()}});
}

// Types into a search box of the lookup window on top and searches.
void searchFor(QWidget *w, const char *box, const QString &text) {
    // Finds the controls by object name, so it works for both the person and the business window
    // without knowing their classes. The pointers are used unchecked: the box named must exist in
    // the window on top. setText() replaces earlier text, it does not add to it.
    w->findChild<QLineEdit *>(QLatin1String(box))->setText(text);
    w->findChild<QPushButton *>(QStringLiteral("btnSearch"))->click();
}

// Answers the boxes the main window shows while it is photographed: questions No, others OK.
class PassingResponder : public ui::Responder {
public:
    // Answers without showing a window, so the run does not stop at a message. The text is logged
    // with its line breaks turned into blanks, which keeps one box on one line of stderr.
    ui::Answer respond(const ui::Box &box) override {
        std::fprintf(stderr, "box: %s\n", qPrintable(QString(box.text).replace(QLatin1String("\r\n"), " ")));
        ui::Answer a;
        // The list of exceptions comes first, then No when the box offers it, and OK for what is
        // left. A question thus keeps the program from doing anything further unless its exact
        // text was listed.
        a.result = yes.contains(box.text) ? ui::Yes : box.buttons.contains(ui::No) ? ui::No : ui::Ok;
        return a;
    }
    // Whole texts, compared exactly. A caller fills this before installing the responder; a
    // changed wording in the program makes the question fall back to No.
    QStringList yes; // questions answered Yes
};

// Answers Yes to a question, OK to anything else.
class YesResponder : public ui::Responder {
public:
    // Installed for the stretches where the program should go ahead, such as adding a record or
    // releasing an inmate. The object lives on the caller's stack, so the earlier responder must
    // be set again before it goes out of scope.
    ui::Answer respond(const ui::Box &box) override {
        ui::Answer a;
        // The usual answer, which the case below may replace. For "Assessment Options" the result
        // is the place of the choice counted from 1: at index 0 it is 1, and a missing choice
        // gives -1 + 1 = 0. The text is compared with its blanks and ampersand, so it has to match
        // the button's caption exactly.
        a.result = box.buttons.contains(ui::Yes) ? ui::Yes : ui::Ok;
        // A new custody classification is an initial one.
        if (box.caption == QLatin1String("Assessment Options"))
            a.result = int(box.choices.indexOf(QStringLiteral(" &Initial "))) + 1;
        return a;
    }
};

// The watches are on the Classification tab's Housing page; its commands brought up to date.
void showWatches(TfrmTvxInmRecView *rv) {
    // Brings the record view to the watches without taking a picture. Callers look at the Add and
    // Print buttons' enabled state right after it.
    TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
    // The outer tab is chosen before the inner page. Both lookups after it are guarded, so a
    // record view without these pages is left on the Classification tab.
    rv->NavigateTabs(tabClassification);
    if (auto *housing = f->findChild<QWidget *>(QStringLiteral("tsHousing")))
        if (auto *pages = f->findChild<QTabWidget *>(QStringLiteral("pgClassification")))
            pages->setCurrentWidget(housing);
    // Runs last, so that the commands are enabled or disabled for the page now showing. The normal
    // idle-time update may not have happened yet when the caller tests a button.
    rv->UpdateActions();
}

// The record view of a booking with rows on most tabs, each tab as the officer sees it.
// The bond tab of the first case in edit mode with a judge's bond, conditions, a payer and the
// site's bond types; then its state and superior bond forms over all its charges as PDF, with
// their first page as PNG.
void shootCaseBond(TfrmTvxInmRecView *rv) {
    // The site's names for the bond options are settings, not rows. They are written before the
    // case window opens, so that it can pick them up when it is built. They stay set for the rest
    // of this temporary site.
    for (const auto &[key, value] :
         {std::pair{"BondJudgeOption2", "Cash Only"}, std::pair{"BondJudgeOption3", "Any Bond"},
          std::pair{"BondJudgeOption6", "Release On Recognizance"},
          std::pair{"BondLEOOption2", "Own Recognizance"}, std::pair{"BondLEOOption3", "Cash Or Surety"}})
        dtmSharedINI->WriteStringValue(QStringLiteral("UserStrings"), QLatin1String(key),
                                       QLatin1String(value));
    dtmSharedINI->WriteBooleanValue(QStringLiteral("JailReports"),
                                    QStringLiteral("EnableCaseBondFormsButton"), true);
    db::Connection *jail = dtmTarvex->dbJAIL;
    // The case is the current row of the case list, so the record view has to stand on a booking
    // with cases. The key is kept because the statements, the reopening and the reports below all
    // refer to this one case.
    const QString caseKey = dtmTarvex->qryCases->fieldByName(QStringLiteral("UNIQUEKEY"))->asString();
    // Any other person will do as payer; the lowest number makes the choice the same on each run
    // over the same data. The inmate is excluded.
    const QString payer = jail->scalar(QStringLiteral("SELECT MIN(KORVID) FROM MNI..MNI WHERE KORVID <> :K"),
                                       {{QStringLiteral("K"), dtmTarvex->xsTvxMNINO}})
                              .toString();
    // The update fills the judge's bond in one go. Its amount is the sum of the bonds on the
    // charges with the same booking and case number, and COALESCE turns the null of a case without
    // charges into 0.
    jail->execute(
        QStringLiteral("UPDATE TVXCASE SET BONDJUD = 1, BONDLEO = 0, BONDNONE = 0, BONJUDNAME = :J, "
                       "BONDJUDGEAMOUNT = (SELECT COALESCE(SUM(BONDCHARGEAMOUNT), 0) FROM TVXCHARGE H "
                       "WHERE H.BOOKNO = TVXCASE.BOOKNO AND H.CASENO = TVXCASE.CASENO), BONDCASH = 1, "
                       "BONDROR = 1, BONDCONDNOTALCOHOL = 1, BONDCONDNOTVICTIM = 1, BONDCONDOTHER = 1, "
                       "BONDCONDCOMMENTS = :C, BondPaidByNo = :P WHERE UNIQUEKEY = :K"),
        {{QStringLiteral("J"), jail->scalar(QStringLiteral("SELECT MIN(JUDGE) FROM CFGJUDGE"))},
         {QStringLiteral("C"), QStringLiteral("Curfew from 9 PM to 6 AM")},
         {QStringLiteral("P"), payer},
         {QStringLiteral("K"), caseKey}});
    // The update went to the database past the open dataset, which still holds the old values.
    // Reopening fetches them anew while staying on the same case, so the window below shows the
    // bond just written.
    ReopenKeepPosition(dtmTarvex->qryCases);
    shootModal(
        QStringLiteral("55c-CaseRecord-BondOptions"), [rv] { rv->fraTvxInmRecView1->btnViewCase->click(); },
        [](QWidget *w) {
            // The bond page is brought up first and then switched to editing, so the picture shows
            // its controls as they look while the bond is being entered. Both finds are guarded.
            if (auto *tabs = w->findChild<QTabWidget *>(QStringLiteral("pgCases"))) tabs->setCurrentIndex(1);
            if (auto *edit = w->findChild<QPushButton *>(QStringLiteral("btnEditCase"))) edit->click();
        });
    // The questions before a form prints: the state form's court moment, and the charges.
    shootModal(QStringLiteral("55f-StateBondCourtDateTime"), [] { AskStateBondCourtDateTime(); });
    // The charge chooser is given the case number, not the unique key used elsewhere in this
    // function, together with the booking number.
    const QString caseNo = dtmTarvex->qryCases->fieldByName(QStringLiteral("CASENO"))->asString();
    shootModal(
        QStringLiteral("55g-ChargeSelect"),
        [caseNo] {
            TfrmChargeSelect select(nullptr, caseNo, dtmTarvex->xsTvxNO);
            select.exec();
        },
        [](QWidget *w) {
            if (auto *grid = w->findChild<QTableView *>(QStringLiteral("grdCharges"))) grid->selectRow(0);
        });
    // Each key is stored with its own comma and the pieces are joined without a separator, so two
    // charges give "K1,K2,". The trailing comma is part of the text handed to Prepare().
    QStringList keys;
    for (const QVariantList &r : jail->rows(
             QStringLiteral("SELECT C.UNIQUEKEY FROM TVXCHARGE C JOIN TVXCASE K ON K.BOOKNO = C.BOOKNO AND "
                            "K.CASENO = C.CASENO WHERE K.UNIQUEKEY = :K"),
             {{QStringLiteral("K"), caseKey}}))
        keys << r.value(0).toString() + QLatin1Char(',');
    // A report module of its own, used without a window. The user name is set before the first
    // form is prepared.
    TdmCaseBondForms m;
    m.xsTvxUserName = dtmTarvex->xsTvxUserName;
    // The same charges go into both forms. The state form gets a court date and time; the superior
    // form gets an empty text in that place. The names serve as file names, the titles are passed
    // to the form.
    for (const auto &[form, name, title, court] :
         {std::tuple{TCaseBondForm::State, "55d-StateBondForm", "State Bond Form", "2026-12-21 09:00"},
          std::tuple{TCaseBondForm::Superior, "55e-SuperiorBondForm", "Superior Court Bond Form", ""}}) {
        if (!m.Prepare(form, QLatin1String(title), caseKey, QLatin1String(court),
                       QStringLiteral("LAKE COUNTY COURT"), keys.join(QString())))
            continue;
        const QString pdf = g_out + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".pdf");
        // Here the report is generated and written directly instead of going through a preview
        // handler. A form that Prepare() refuses or that cannot be written is skipped and the
        // other one is still tried.
        if (!report::writePdf(report::generate(*m.rptBondForm), pdf)) continue;
        g_saved << pdf;
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-r"), QStringLiteral("90"), QStringLiteral("-png"),
                           QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                           QStringLiteral("1"), pdf, g_out + QLatin1Char('/') + QLatin1String(name)});
    }
}

// A few visitors of the booking: allowed, disallowed until a day ahead, and banned.
void addVisitorsForShots(db::DataSet *list) {
    // The visitors are added for the row the list stands on, which must be the booking whose
    // record view opens next. They are inserted before that view reads its visitors.
    const QString bookNo = list->fieldByName(QStringLiteral("BOOKNO"))->asString();
    const QString person = list->fieldByName(QStringLiteral("KORVID"))->asString();
    struct V {
        const char *no, *last, *first, *relationship;
        int status;
        int endsInDays;
    } visitors[] = {{"MNIV00000001", "GARCIA", "ELENA", "MOTHER", 1, 0},
                    {"MNIV00000002", "PRICE", "DEVON", "FRIEND", 0, 14},
                    {"MNIV00000003", "HOLT", "RAYMOND", "BROTHER", 2, 0}};
    // One moment is used for all rows, so the dates cannot fall on two sides of midnight during
    // the loop.
    const QDateTime now = QDateTime::currentDateTime();
    // Status and flags go together: 1 sets ALLOWED, 2 sets PERMANENTBAN, and 0 sets neither. The
    // 14 days of the second visitor become an expiry at 17:00 two weeks from today; 0 days is
    // stored as a null date, meaning no expiry. The visits themselves are dated three days back.
    for (const V &v : visitors)
        dtmTarvex->dbJAIL->execute(
            QStringLiteral("INSERT INTO TVXVISIT (UNIQUEKEY, INM_BOOKNO, INM_KORVID, VKORVID, LNAME, FNAME, "
                           "RELATIONSHIP, STATUS, ALLOWED, PERMANENTBAN, DisAllowedExpirationDate, DATE, TIME) "
                           "VALUES (:K, :B, :I, :V, :L, :F, :R, :S, :A, :P, :E, :D, :T)"),
            {{QStringLiteral("K"), NewUniqueKey()},
             {QStringLiteral("B"), bookNo},
             {QStringLiteral("I"), person},
             {QStringLiteral("V"), QLatin1String(v.no)},
             {QStringLiteral("L"), QLatin1String(v.last)},
             {QStringLiteral("F"), QLatin1String(v.first)},
             {QStringLiteral("R"), QLatin1String(v.relationship)},
             {QStringLiteral("S"), v.status},
             {QStringLiteral("A"), v.status == 1},
             {QStringLiteral("P"), v.status == 2},
             {QStringLiteral("E"), v.endsInDays ? QVariant(QDateTime(now.date().addDays(v.endsInDays), QTime(17, 0)))
                                                : QVariant(QMetaType::fromType<QDateTime>())},
             {QStringLiteral("D"), QDateTime(now.date().addDays(-3), QTime(0, 0))},
             {QStringLiteral("T"), now.addDays(-3)}});
}

// The Release tab's CIC page with two checks of this booking (one answered), the wait window and
// the client's query window.
void shootCicPage(TfrmTvxInmRecView *rv, db::DataSet *b) {
    // Called while the Release tab is in front, with `b` on the booking shown. It links the checks
    // to the booking by its unique key, not by its number.
    db::Connection *jail = dtmTarvex->dbJAIL;
    const QString inmate = b->fieldByName(QStringLiteral("UNIQUEKEY"))->asString();
    const QDateTime now = QDateTime::currentDateTime();
    const struct {
        const char *request;
        int minutesAgo;
        const char *type, *text;
    } checks[] = {{"SHOTCIC1", 95, "NCIC",
                   "NCIC/STATE WANTED PERSON CHECK\nNAM/RESPONSE ON FILE - NO RECORD\nNO WANTS OR WARRANTS LOCATED"},
                  {"SHOTCIC2", 12, nullptr, nullptr}};
    // Both requests are dated back from now, by 95 and 12 minutes. The first has a text and so
    // gets a reply 40 seconds after its request (-60 * 95 + 40 = -5660 seconds from now). The
    // second has a null text and stays open, so the page shows both states.
    for (const auto &c : checks) {
        jail->execute(QStringLiteral("INSERT INTO CICRequest (UniqueKey, CICRequest_FKey, EmpMast_FKey, Inmate_FKey, "
                                     "RequestDate) VALUES (:K, :R, '1001', :I, :D)"),
                      {{QStringLiteral("K"), NewUniqueKey()},
                       {QStringLiteral("R"), QLatin1String(c.request)},
                       {QStringLiteral("I"), inmate},
                       {QStringLiteral("D"), now.addSecs(-60 * c.minutesAgo)}});
        if (c.text)
            jail->execute(QStringLiteral("INSERT INTO CicReplies (UniqueKey, RequestUniqueFKey, ResponseID, DATETIME, "
                                         "MessageType, CicText) VALUES (:K, :R, :P, :D, :T, :X)"),
                          {{QStringLiteral("K"), NewUniqueKey()},
                           {QStringLiteral("R"), QLatin1String(c.request)},
                           {QStringLiteral("P"), QLatin1String(c.request) + QStringLiteral("-R")},
                           {QStringLiteral("D"), now.addSecs(-60 * c.minutesAgo + 40)},
                           {QStringLiteral("T"), QLatin1String(c.type)},
                           {QStringLiteral("X"), QLatin1String(c.text)}});
    }
    // The third inner page holds the checks. It is chosen after the rows were inserted, and the
    // first page is put back once the picture is taken, since later shots expect the Release tab
    // as it was.
    QTabWidget *pages = rv->fraTvxInmRecView1->pgRelease;
    pages->setCurrentIndex(2);
    save(rv, QStringLiteral("59h-RecordView-CicReplies"));
    pages->setCurrentIndex(0);
    // A service that signs nobody in: the wait window as the officer sees it while it waits.
    auto idle = std::make_shared<TIdleCicService>();
    // The service object is shared between this lambda and the window, so it lives at least as
    // long as the window does. The window waits until shootModal() rejects it.
    shootModal(QStringLiteral("59i-CicWorkingMessage"), [idle, jail] {
        TfrmCicWorkingMessageForm w(idle, {}, *jail);
        w.exec();
    });
    // The three values are typed in here and not taken from the booking. The name is one text with
    // commas between surname, first and middle name.
    shootModal(QStringLiteral("59j-CicQueryView"), [] {
        TfrmCicQueryView w(nullptr, {{QStringLiteral("Name"), QStringLiteral("ADAMS,ANN,LEE")},
                                     {QStringLiteral("BirthDate"), QStringLiteral("05/17/1980")},
                                     {QStringLiteral("SexCode"), QStringLiteral("F")}});
        w.exec();
    });
    shootModal(QStringLiteral("59k-CicWait"), [] {
        TfrmCicWait w(nullptr);
        w.exec();
    });
}

void shootRecordView(TfrmTvxMainMenu *w) {
    db::DataSet *list = dtmTarvex->qryTarvex_MainGrid;
    // A booking with cases, so that the lists have something to show.
    for (list->first(); !list->eof(); list->next()) {
        // The charges belong to the row the list stands on, so they must be fetched again after
        // each move before the test below means anything. The loop stops at the first booking that
        // has charges and is not marked NAMERELEAS.
        dtmTarvex->RefreshDetailTablesInUse();
        if (!dtmTarvex->qryInmatesCharges->isEmpty() &&
            !list->fieldByName(QStringLiteral("NAMERELEAS"))->asBoolean())
            break;
    }
    // Done before the window opens and after the row is chosen: the visitors hang on that booking.
    addVisitorsForShots(list);
    // The index is the tab's number in the record view. The null entry is a tab that gets no
    // picture; it has to stay in the list, or the names after it would move to the wrong tabs.
    const char *names[] = {"50-RecordView-Info",
                           "51-RecordView-Property",
                           "52-RecordView-MedicalScreening",
                           "53-RecordView-Classification",
                           "54-RecordView-Visitors",
                           "55-RecordView-Cases",
                           nullptr,
                           "57-RecordView-Events",
                           "58-RecordView-Transportation",
                           "59-RecordView-Release",
                           "60-RecordView-RelatedOfficerLog",
                           "61-RecordView-Attachments",
                           "62-RecordView-AllVictims",
                           "63-RecordView-SpecialRequirements",
                           "64-RecordView-Incidents"};
    // This lambda holds the rest of the record view's shots. It is armed before the action at the
    // end of the function, which opens the view and blocks. Everything in it runs inside the
    // view's modal loop and ends by closing the view.
    QTimer::singleShot(300, [names] {
        // The cast also catches the case where another dialog is on top. The lambda then leaves it
        // alone and stops, as the steps below need the record view itself.
        auto *rv = qobject_cast<TfrmTvxInmRecView *>(QApplication::activeModalWidget());
        if (!rv) {
            std::fprintf(stderr, "no record view\n");
            return;
        }
        {
            // A few attachments of the booking, of the kinds officers add.
            TdtmAttachments store;
            // Connection, table, owner and user are set before the count and the additions. The
            // owner is the current booking number, so the rows turn up on this booking's
            // Attachments tab.
            store.SetConnection(dtmTarvex->dbJAIL);
            store.SetTableName(QStringLiteral("TvxAttachments"));
            store.SetAttachedToFKey(dtmTarvex->xsTvxNO);
            store.SetUserFKey(QStringLiteral("1001"));
            // The sample files are added when the booking has none. The byte arrays are plain
            // filler whose length gives each row a believable size: 184320 bytes is 180 KB. The
            // names supply the file types, since the contents are not real documents.
            if (store.RecordCount() == 0) {
                QImage photo(640, 480, QImage::Format_RGB32);
                photo.fill(QColor(90, 110, 140));
                store.AddBytesAttachment(QStringLiteral("Arrest warrant 24-CR-1187.pdf"), QByteArray(184320, 'p'),
                                         QStringLiteral("Signed by Judge Harlow"));
                store.AddImageAttachment(photo, QStringLiteral("Tattoo left forearm.jpg"));
                store.AddURLAttachment(QStringLiteral("https://courts.example.gov/docket/24-CR-1187.html"));
                store.AddBytesAttachment(QStringLiteral("Property receipt.docx"), QByteArray(23552, 'd'));
                store.AddBytesAttachment(QStringLiteral("Phone call 2024-03-02.wav"), QByteArray(2411724, 'w'),
                                         QStringLiteral("Call to attorney, 4 minutes"));
                store.AddBytesAttachment(QStringLiteral("notes.txt"), QByteArray(812, 't'));
            }
        }
        for (int tab = 0; tab < 15; ++tab) {
            // The gap in the list of names is skipped without going to that tab.
            if (!names[tab]) continue;
            rv->NavigateTabs(tab);
            save(rv, QLatin1String(names[tab]));
        }
        {
            // The tab with its actions brought up to date, the grid's popup on a disallowed
            // visitor, the warnings before a visitor is added, and the end of a disallowance.
            rv->NavigateTabs(tabVisitors);
            // The plain loop above took the tabs without refreshing the commands. Here they are
            // updated first, and the picture below replaces the one of the same name from that
            // loop.
            rv->UpdateActions();
            save(rv, QStringLiteral("54-RecordView-Visitors"));
            // PRICE is the visitor stored as disallowed with an expiry date. The commands are
            // updated again after the row changes, because the popup's entries depend on the
            // visitor selected.
            if (dtmTarvex->qryVisit->locate(QStringLiteral("LNAME"), QStringLiteral("PRICE"))) {
                rv->UpdateActions();
                QTableView *grid = rv->fraTvxInmRecView1->fraVisitors->wwDBGrid1;
                QMenu *menu = rv->fraTvxInmRecView1->ppmVisitors;
                // popup() returns at once, unlike exec(), so the picture can be taken while the
                // menu is open. save() finds it as the active popup and draws it over the window.
                // It must be hidden afterwards, or later pictures would show it too.
                menu->popup(grid->viewport()->mapToGlobal(QPoint(200, 60)));
                save(rv, QStringLiteral("54c-RecordView-VisitorsPopup"));
                menu->hide();
            }
            TAddVisitorWarnings all;
            // All four warnings are switched on together, so one picture shows each of them.
            all.KeepFrom = all.Victim = all.Banned = all.WasInJail = true;
            shootModal(QStringLiteral("54a-AddVisitorWarnings"), [all] {
                TfrmAddVisitor(QStringLiteral("PRICE DEVON"), dtmTarvex->xsInmateFullName, all).exec();
            });
            shootModal(QStringLiteral("54b-DisallowedExpiration"), [] {
                // The date carries midnight and the time carries the day 1899-12-30, the same
                // split as in the database columns. The window gets the values by reference; what
                // comes back is not used, as it is rejected.
                TDisallowProperties p;
                p.ExpirationDate = QDateTime(QDate::currentDate().addDays(14), QTime(0, 0));
                p.ExpirationTime = QDateTime(QDate(1899, 12, 30), QTime(17, 0));
                p.Comments = QStringLiteral("Contraband found at the last visit.");
                bool canceled = true;
                ShowDisallowedExpiration(p, canceled);
            });
            rv->NavigateTabs(tabInfo);
        }
        {
            // A new transport record being filled in (the add question answered Yes).
            YesResponder yes;
            // setResponder() hands back the responder in force, which is kept and set again at the
            // end of the block. `yes` is a local object, so leaving the block without that would
            // keep a pointer to a dead one. The blocks below follow the same pattern.
            ui::Responder *passing = ui::setResponder(&yes);
            rv->NavigateTabs(tabTransportation);
            shootModal(
                QStringLiteral("58a-TransportRecord"), [rv] { rv->fraTvxInmRecView1->btnAddMove->click(); },
                [](QWidget *host) {
                    // The button is pressed before the destination is chosen, so that the record
                    // is being edited when its first destination is put in. Both controls must
                    // exist, as the pointers are not tested.
                    host->findChild<QPushButton *>(QStringLiteral("btnEditTransportation"))->click();
                    host->findChild<QComboBox *>(QStringLiteral("cbDestination"))->setCurrentIndex(0);
                });
            ui::setResponder(passing);
        }
        {
            // A new event being filled in, with the persons dialog, a statement, a warning and the
            // event report (PDF, first page as PNG).
            YesResponder yes;
            ui::Responder *passing = ui::setResponder(&yes);
            rv->NavigateTabs(tabEvents);
            // The event's print button at the end of this block would open a preview. The handler
            // has no captures and a fixed name, so it serves a single printout.
            const report::PreviewHandler before =
                report::setPreviewHandler([](const report::Document &doc, const report::PreviewOptions &) {
                    const QString name = g_out + QStringLiteral("/57e-EventReport");
                    if (!report::writePdf(doc, name + QStringLiteral(".pdf"))) return;
                    QProcess::execute(QStringLiteral("pdftoppm"),
                                      {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"),
                                       QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                       QStringLiteral("1"), name + QStringLiteral(".pdf"), name});
                });
            shootModal(
                QStringLiteral("57a-EventRecord"), [rv] { rv->fraTvxInmRecView1->btnAddEvent->click(); },
                [](QWidget *host) {
                    // The event is filled through its dataset rather than through the controls,
                    // after the window's own button has put the record into editing. The outer
                    // picture is taken when this whole function has returned, so it shows the
                    // filled record.
                    host->findChild<QPushButton *>(QStringLiteral("btnEditRecord"))->click();
                    db::DataSet *ev = dtmTarvex->qryEvent;
                    ev->fieldByName(QStringLiteral("OCCURFROMD"))->setValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
                    ev->fieldByName(QStringLiteral("OCCURFROMT"))->setValue(QDateTime(QDate(1899, 12, 30), QTime(14, 20)));
                    ev->fieldByName(QStringLiteral("REPOFFNAME"))->setValue(QStringLiteral("SGT. MARIA LOPEZ"));
                    ev->fieldByName(QStringLiteral("REPOFFNO"))->setValue(QStringLiteral("1001"));
                    ev->fieldByName(QStringLiteral("LOCATION"))->setValue(QStringLiteral("DAY ROOM B"));
                    ev->fieldByName(QStringLiteral("INCIDENT"))->setValue(true);
                    ev->fieldByName(QStringLiteral("USEOFFORCE"))->setValue(true);
                    ev->fieldByName(QStringLiteral("COMMENTS"))
                        ->setValue(QStringLiteral("Inmate refused to return to his cell after recreation."));
                    ev->fieldByName(QStringLiteral("USEOFFORCEJUSTIF"))
                        ->setValue(QStringLiteral("Escort hold applied after two verbal orders."));
                    // Posted before the other windows open, because they work on a stored event:
                    // the persons window is given its key, and the report below reads it.
                    ev->post();
                    // These calls are nested inside the event window's modal loop. Each opens its
                    // window, takes the picture and closes it again before the next starts, and
                    // the event window is back on top at the end.
                    shootModal(QStringLiteral("57b-EventPersons"),
                               [] { ViewEventPersonsSelection(dtmTarvex->xsEVNT_UNIQUEKEY); });
                    shootModal(QStringLiteral("57c-EventStatement"), [] { ViewPersonStatement(); });
                    shootModal(QStringLiteral("57d-InfractionWarnings"), [] { ViewTicketSelection(); });
                    if (auto *print = host->findChild<QPushButton *>(QStringLiteral("btnPrintEvent"))) print->click();
                });
            report::setPreviewHandler(before);
            ui::setResponder(passing);
        }
        {
            // The disciplinary reports of the booking's last event: the list, one report filled in,
            // and its printout (PDF, first page as PNG). A box on the way is logged and declined.
            struct DeclineResponder : ui::Responder {
                // Declines like PassingResponder, but names the block in its log, so that an
                // unexpected box among these steps can be told from the others.
                ui::Answer respond(const ui::Box &box) override {
                    std::fprintf(stderr, "disciplinary shots: box \"%s\"\n", qPrintable(box.text));
                    ui::Answer a;
                    a.result = box.buttons.contains(ui::No) ? ui::No : ui::Ok;
                    return a;
                }
            } decline;
            ui::Responder *passing = ui::setResponder(&decline);
            TdtmTarvex *t = dtmTarvex;
            // The events are read again for this booking, so the one posted in the block before is
            // among them. Without any event there is nothing to attach a report to, and the whole
            // block is skipped.
            ReopenWithParam(t->qryEvent, QStringLiteral("BookNo"), t->xsTvxNO);
            if (!t->qryEvent->isEmpty()) {
                t->qryEvent->last();
                const QString eventNo = t->qryEvent->fieldByName(QStringLiteral("EVENTNO"))->asString();
                db::DataSet *d = t->qryTvxDispln;
                // Two parameters are named in one text, separated by a semicolon, and the values
                // follow in the same order. The query then holds this event's reports, and the new
                // row is appended to it.
                ReopenWithParam(d, QStringLiteral("BookNo;EventNo"), QVariantList{t->xsTvxNO, eventNo});
                d->append();
                // Shortens the long list of assignments below. It writes into the row being added;
                // nothing reaches the database until the post.
                const auto set = [d](const char *field, const QVariant &v) {
                    d->fieldByName(QLatin1String(field))->setValue(v);
                };
                db::DataSet *b = t->xsJailTableInUse;
                set("BOOKNO", t->xsTvxNO);
                set("EVENTNO", eventNo);
                set("MNINO", b->fieldByName(QStringLiteral("KORVID"))->value());
                set("CELLNO", b->fieldByName(QStringLiteral("CELLNO"))->value());
                set("INMATE_NAME", b->fieldByName(QStringLiteral("LNAME"))->asString().trimmed() + QStringLiteral(", ") +
                                       b->fieldByName(QStringLiteral("FNAME"))->asString().trimmed());
                set("INCIDENT_DATE", QDateTime(QDate::currentDate(), QTime(0, 0)));
                set("INCIDENT_TIME", QDateTime(QDate(1899, 12, 30), QTime(14, 20)));
                set("RULE_NUM", QStringLiteral("2-04"));
                set("RULE_CHARGE", QStringLiteral("REFUSING A DIRECT ORDER"));
                set("STMT_OF_FACTS", QStringLiteral("After recreation the inmate refused two verbal orders to "
                                                    "return to his cell and sat down in the day room."));
                // The reporting officer is one of the site's employees, as the look-up offers them.
                if (db::DataSet *staff = dtmMastCfg ? dtmMastCfg->tblEmpMast : nullptr;
                    staff && staff->isActive() && !staff->isEmpty()) {
                    // A site without employees, or one whose table is not open, leaves the
                    // reporting officer empty. Name and number are taken from the same row, so
                    // they fit each other.
                    staff->first();
                    set("REPT_BY", staff->fieldByName(QStringLiteral("NAME"))->value());
                    set("REPT_BY_PERNO", staff->fieldByName(QStringLiteral("PERNO"))->value());
                }
                set("INMATE_STATEMENT", QStringLiteral("Says he wanted to finish his phone call. Calm, cooperative."));
                // These columns are yes/no boxes of the report's checklist. The ones not named
                // here keep what append() gave them, so the printout shows ticked and empty boxes
                // side by side.
                for (const char *f : {"MEMBER_COMM_INVOLVED_NO", "EXPIRED_24HRS", "SIGNED_COPY", "ONECHARGE_PERRPT",
                                      "INMATE_PRESENT", "CHARGE_READ_INMATE", "INMATE_ASSISTANCE_NO",
                                      "WITNESS_REQUESTED_NO", "INMATE_PLEA_GUILTY", "COMMITTEE_FIND_GUILTY"})
                    set(f, true);
                set("ACTIONS_PRIVILEGESUSP", QStringLiteral("COMMISSARY"));
                set("ACTIONS_PRIVILEGESUSPDAYS", 7);
                // The row has to be stored before the windows below, which read the reports
                // through their own queries or after a reopening.
                d->post();
                // The two questions are texts the site can word itself. They are kept in variables
                // because the editor and the printout must show the same wording.
                const QString q3 = QStringLiteral("Was the hearing held within five working days?");
                const QString q6 = QStringLiteral("Was the investigation begun within 24 hours of the report?");
                // Shown and closed here rather than timed: the editor takes a while to build on a
                // busy machine, and a timer could meet the record view instead.
                {
                    // Shown without a modal loop, photographed and closed in a straight line. The
                    // block destroys it before the editor is built on the same dataset.
                    TfrmTvxDISPLN list;
                    list.setFixedSize(520, 331);
                    list.show();
                    save(&list, QStringLiteral("57g-DisciplinaryReports"));
                    list.close();
                }
                // Fetches the rows again with the same key before the editor is built, whatever
                // state the list window left the dataset in.
                ReopenWithParam(d, QStringLiteral("BookNo;EventNo"), QVariantList{t->xsTvxNO, eventNo});
                {
                    TfrmTvxDISPLNedit editor;
                    editor.resize(800, 600);
                    // Set before show(), so the first picture already carries the questions.
                    editor.sQuestion3 = q3;
                    editor.sQuestion6 = q6;
                    editor.show();
                    save(&editor, QStringLiteral("57h-DisciplinaryReport"));
                    // Scrolls the form until the label of question 3 is visible with a margin of
                    // 10 pixels below and above. The second picture thus shows the checklist that
                    // lies under the first screenful.
                    editor.sbxReport->ensureWidgetVisible(editor.lblQuestion3, 0, 10);
                    save(&editor, QStringLiteral("57i-DisciplinaryReportChecklist"));
                    // Left through the editor's own exit command rather than by closing the
                    // window, so that its normal leaving steps run. The window is destroyed at the
                    // end of the block.
                    editor.EXIT1->trigger();
                }
                // This report can run longer than one page, so two pages are drawn here instead of
                // one.
                const report::PreviewHandler before =
                    report::setPreviewHandler([](const report::Document &doc, const report::PreviewOptions &) {
                        const QString name = g_out + QStringLiteral("/57j-DisciplinaryReportPrint");
                        if (!report::writePdf(doc, name + QStringLiteral(".pdf"))) return;
                        QProcess::execute(QStringLiteral("pdftoppm"),
                                          {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"),
                                           QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                           QStringLiteral("2"), name + QStringLiteral(".pdf"), name});
                    });
                // The printable forms read this booking module's rows: made for this print and freed
                // after it, as this run starts the program more than once.
                const bool made = !frmJailForms;
                // `made` remembers who created the object. One that was there before is used and
                // left alone; one made here is removed again after the print.
                if (made) frmJailForms = new TfrmJailForms(QCoreApplication::instance());
                frmJailForms->GoPrintDispReptWithData(q3, q6);
                // exchange() clears the global before the object is destroyed, so no code running
                // during the destruction can reach it through the pointer.
                if (made) delete std::exchange(frmJailForms, nullptr);
                report::setPreviewHandler(before);
                d->close();
            }
            ui::setResponder(passing);
        }
        {
            // The case record of the booking's first case with its charges; a site that does not
            // require a case level lets the shot close without one.
            const bool levelRequired = BookingIniProvider::GetCaseLevelMandatory(true);
            // The setting was read just before and is put back at the end of the block. It stays
            // off through shootCaseBond() as well, because that function opens and closes the same
            // case window.
            BookingIniProvider::SetCaseLevelMandatory(false);
            rv->NavigateTabs(tabCases);
            shootModal(QStringLiteral("55a-CaseRecord"), [rv] { rv->fraTvxInmRecView1->btnViewCase->click(); });
            // The case window is opened anew for each of these pictures. shootModal() closes it
            // after each, so a page chosen in one does not carry over to the next.
            shootModal(
                QStringLiteral("55b-CaseRecord-Victims"), [rv] { rv->fraTvxInmRecView1->btnViewCase->click(); },
                [](QWidget *w) {
                    if (auto *tabs = w->findChild<QTabWidget *>(QStringLiteral("pgCases"))) tabs->setCurrentIndex(4);
                });
            // The charge window over the first charge, then the dispositions with the sort menu open.
            shootModal(
                QStringLiteral("55c-CaseRecord-Dispositions"),
                [rv] { rv->fraTvxInmRecView1->btnViewCase->click(); },
                [](QWidget *w) {
                    // The charge window is opened from the page the case window starts with,
                    // before the dispositions page is brought up. It has been photographed and
                    // closed when this call returns.
                    shootModal(QStringLiteral("55d-ChargeWindow"), [w] {
                        w->findChild<QPushButton *>(QStringLiteral("btnViewCharge"))->click();
                    });
                    if (auto *tabs = w->findChild<QTabWidget *>(QStringLiteral("pgCases"))) tabs->setCurrentIndex(3);
                    // The menu is opened upwards: its top is placed one menu height above the
                    // button, so it does not run off the lower edge. It is left open, as the outer
                    // picture is taken after this function and should include it.
                    auto *sort = w->findChild<QPushButton *>(QStringLiteral("bbSortDispo"));
                    if (sort && sort->menu())
                        sort->menu()->popup(sort->mapToGlobal(QPoint(0, -sort->menu()->sizeHint().height())));
                });
            shootCaseBond(rv);
            BookingIniProvider::SetCaseLevelMandatory(levelRequired);
        }
        {
            // Two keep-from pairs with other current inmates (one of them deleted again), so that
            // both keep-from pages have rows.
            TdtmTarvex *t = dtmTarvex;
            db::DataSet *b = t->xsJailTableInUse;
            // The order of the columns matters: the helper below reads them by position, from
            // booking number at 0 to facility at 6, and the picture is column 7. Ordering by
            // surname makes the choice of partners the same on each run.
            const QList<QVariantList> others = t->dbJAIL->rows(
                QStringLiteral("SELECT BOOKNO, KORVID, LNAME, FNAME, MNAME, CELLNO, FACILITY, INMPICTURE FROM TARVEX WHERE "
                               "BOOKNO <> :B AND KORVID IS NOT NULL ORDER BY LNAME"),
                {{QStringLiteral("B"), t->xsTvxNO}});
            // Two pairs at most. A site with one other inmate gets a single pair, and one with
            // none leaves both pages empty.
            for (int i = 0; i < std::min<int>(2, int(others.size())); ++i) {
                const QVariantList &o = others[i];
                auto text = [&o](int c) { return o.value(c).toString().trimmed(); };
                // The demo people have no mug shots: a drawn stand-in shows where the picture goes.
                QByteArray picture = o.value(7).toByteArray();
                // The buffer writes straight into `picture`, so after the save the array holds a
                // complete JPG as it would come from the database. The painter is ended first,
                // because the image must not be painted on while it is encoded.
                if (picture.isEmpty()) {
                    QImage img(240, 300, QImage::Format_RGB32);
                    img.fill(QColor(200, 205, 215));
                    QPainter pt(&img);
                    pt.setRenderHint(QPainter::Antialiasing);
                    pt.setBrush(QColor(120, 125, 140));
                    pt.setPen(Qt::NoPen);
                    pt.drawEllipse(QRect(75, 50, 90, 110));
                    pt.drawRoundedRect(QRect(40, 170, 160, 140), 60, 60);
                    pt.end();
                    QBuffer buffer(&picture);
                    buffer.open(QIODevice::WriteOnly);
                    img.save(&buffer, "JPG");
                }
                // A pair is stored as two rows, one for each person. In this one the booking on
                // screen comes first and the partner's particulars follow.
                const TKeepFromRow mine{t->xsTvxNO, t->xsTvxMNINO, text(0), text(1), text(2), text(3), text(4),
                                        text(5), text(6), picture, {}};
                // The same pair seen from the partner: the numbers change places, and name, cell,
                // facility and picture are now those of the booking on screen. The partner's
                // record view can then show the pair as well.
                const TKeepFromRow mirror{text(0),
                                          text(1),
                                          t->xsTvxNO,
                                          t->xsTvxMNINO,
                                          b->fieldByName(QStringLiteral("LNAME"))->asString(),
                                          b->fieldByName(QStringLiteral("FNAME"))->asString(),
                                          b->fieldByName(QStringLiteral("MNAME"))->asString(),
                                          b->fieldByName(QStringLiteral("CELLNO"))->asString(),
                                          b->fieldByName(QStringLiteral("FACILITY"))->asString(),
                                          b->fieldByName(QStringLiteral("INMPICTURE"))->value().toByteArray(),
                                          {}};
                // The key returned stands for the pair and is what the deletion below needs. The
                // first pair stays active, the second is deleted with a reason, so each of the two
                // pages gets its row.
                const QString key = WriteKeepFromPair(*t->dbJAIL, mine, mirror, text(0), TdtmTarvex::Now());
                if (i == 1)
                    t->DeleteKeepFromPair(key, t->xsTvxNO, QStringLiteral("HOUSED IN SEPARATE PODS SINCE MARCH"),
                                          TdtmTarvex::Now());
            }
        }
        rv->NavigateTabs(tabClassification);
        QTabWidget *inner = rv->fraTvxInmRecView1->pgClassification;
        // Indexed by inner page. Entry 0 is null because the first page already has its picture
        // from the loop over the tabs. A page added to this control needs a name here.
        const char *pages[] = {nullptr, "53a-RecordView-Classification-Specials", "53b-RecordView-KeepFrom",
                               "53c-RecordView-KeepFromComments", "53d-RecordView-Skills"};
        for (int p = 1; p < inner->count(); ++p) {
            inner->setCurrentIndex(p);
            save(rv, QLatin1String(pages[p]));
            // Page 2 has two pages of its own, one for the current pairs and one for the deleted
            // ones. The details of each are opened while its page is in front, and the first page
            // is put back at the end.
            if (p != 2) continue;
            auto *keepPages = rv->fraTvxInmRecView1->findChild<QTabWidget *>(QStringLiteral("pgKeepFrom"));
            shootModal(QStringLiteral("53e-KeepFromDetails"),
                       [rv] { rv->fraTvxInmRecView1->btnViewKeepFrom->click(); });
            keepPages->setCurrentIndex(1);
            save(rv, QStringLiteral("53f-RecordView-DeletedKeepFrom"));
            shootModal(QStringLiteral("53g-DeletedKeepFromDetails"),
                       [rv] { rv->fraTvxInmRecView1->btnViewDeletedKeepFrom->click(); });
            keepPages->setCurrentIndex(0);
        }
        {
            // The jurisdiction window, and the release checks' two windows for this booking.
            YesResponder yes;
            // The questions on the way, such as the one before a change, are answered Yes until
            // the end of this block, including in shootCicPage().
            ui::Responder *passing = ui::setResponder(&yes);
            rv->NavigateTabs(tabInfo);
            shootModal(QStringLiteral("59a-ChangeJurisdiction"), [rv] { rv->actChangeJurisdiction->trigger(); });
            rv->NavigateTabs(tabRelease);
            db::DataSet *b = dtmTarvex->xsJailTableInUse;
            // The rules are collected and run first, then the window is shown with the finished
            // list. The list is local to the lambda, which lives until the window is closed, so
            // handing over its address is fine here.
            shootModal(QStringLiteral("59b-ReleaseValidationErrors"), [rv, b] {
                TValidationList errors;
                AddReleaseErrorRules(errors, *b, rv);
                errors.Validate();
                ShowReleaseValidationErrors(ReleaseInmateName(*b), &errors);
            });
            // The same three steps for the warnings, which have their own rules and window. They
            // do not depend on how the errors came out.
            shootModal(QStringLiteral("59c-ReleaseValidationWarnings"), [b] {
                TValidationList warnings;
                AddReleaseWarningRules(warnings, *b);
                warnings.Validate();
                ShowReleaseValidationWarnings(ReleaseInmateName(*b), &warnings);
            });
            shootCicPage(rv, b);
            ui::setResponder(passing);
        }
        {
            // The record view's printouts of this booking (PDF, first page as PNG), the watch and
            // officer log windows and the consulate notification.
            YesResponder yes;
            ui::Responder *passing = ui::setResponder(&yes);
            // From here on previews are written under g_pdfName. Each printout in this block sets
            // that name before it starts.
            const report::PreviewHandler before = pdfPreviews();
            const struct {
                const char *name;
                std::function<void()> print;
            } printouts[] = {{"59g-FaceSheet", [rv] { rv->miFaceSheetClick(); }},
                             {"59h-CasesAndCharges", [rv] { rv->Cases2Click(); }},
                             {"59i-CompleteInmateRecord", [rv] { rv->actPrintCompleteInmateRecordExecute(); }},
                             {"59j-Classification", [rv] { rv->lassification1Click(); }}};
            // Each printout is tried on its own: an exception is logged with the name and the next
            // one still runs. Left uncaught, it would leave the modal loop and end the rest of the
            // record view's shots.
            for (const auto &p : printouts) {
                g_pdfName = QLatin1String(p.name);
                try {
                    p.print();
                } catch (const std::exception &e) {
                    std::fprintf(stderr, "%s: %s\n", p.name, e.what());
                }
            }
            TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
            showWatches(rv);
            // The test is needed because click() on a disabled button does nothing. No window
            // would open, and the timer of shootModal() would then find the record view itself,
            // photograph it under this name and close it.
            if (f->btnAddWatch->isEnabled())
                shootModal(QStringLiteral("65a-AddWatch"), [f] { f->btnAddWatch->click(); });
            save(rv, QStringLiteral("65b-RecordView-Watches"));
            if (f->btnPrintWatch->isEnabled()) {
                g_pdfName = QStringLiteral("65c-WatchLogReport");
                // The selection window is confirmed so that the report is printed. If it has no OK
                // button it is rejected, since an open dialog would block the click below for
                // good.
                stepModals({{QStringLiteral("65d-WatchLogSelection"), [](QWidget *w) {
                                 if (auto *ok = w->findChild<QPushButton *>(QStringLiteral("btnOk"))) ok->click();
                                 else if (auto *d = qobject_cast<QDialog *>(w)) d->reject();
                             }}});
                // Runs after the step is armed and returns once that step has closed the window.
                // The report has gone to the PDF by then.
                f->btnPrintWatch->click();
            }
            if (f->btnConsulateNotification->isEnabled())
                shootModal(QStringLiteral("60b-ConsulateNotification"), [f] { f->btnConsulateNotification->click(); });
            rv->NavigateTabs(tabOfficerLog);
            rv->UpdateActions();
            save(rv, QStringLiteral("60a-RecordView-RelatedOfficerLog"));
            // A related log without entries gives no picture of an entry, whatever the state of
            // the button.
            if (f->btnViewOfficerLog->isEnabled() && !dtmTarvex->qryOfficerLog->isEmpty())
                shootModal(QStringLiteral("60c-OfficerLogEntry"), [f] { f->btnViewOfficerLog->click(); });
            g_pdfName = QStringLiteral("60d-RelatedOfficerLogReport");
            stepModals({{QStringLiteral("60e-RelatedOfficerLogSelection"), [](QWidget *w) {
                             if (auto *ok = w->findChild<QPushButton *>(QStringLiteral("btnOk"))) ok->click();
                             // The options stay open after their printout.
                             if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible()) d->reject();
                         }}});
            // The step armed just before handles the options window this call opens. The call
            // returns when that window is gone.
            rv->ReleatedOfficerLog2Click();
            // The custody classification: the list, a new classification's tabs, the housing-unit
            // picker and the report.
            rv->NavigateTabs(tabClassification);
            g_pdfName = QStringLiteral("98e-CustodyReport");
            // Two windows lie on top of each other here. The outer step receives the list and arms
            // the inner step before it presses Add, because that click blocks until the new
            // classification is closed again.
            stepModals({{QStringLiteral("98a-CustodyList"), [](QWidget *list) {
                             // The empty name means that this step takes no picture by itself; the
                             // loop below takes one for each tab. If the tab control is missing,
                             // the loop does not run at all.
                             stepModals({{QString(), [](QWidget *w) {
                                 auto *tabs = w->findChild<QTabWidget *>(QStringLiteral("pgcCustody"));
                                 for (int i = 0; tabs && i < tabs->count(); ++i) {
                                     tabs->setCurrentIndex(i);
                                     save(w, QStringLiteral("98b-Custody-%1").arg(i));
                                 }
                                 if (tabs) tabs->setCurrentIndex(0);
                                 // The housing-unit picker is opened over the classification
                                 // window and closed again before the report is made. The tree is
                                 // opened up first, so that the picture shows the units inside
                                 // their groups.
                                 shootModal(QStringLiteral("98c-HousingUnitPicker"), [] { ViewHousingUnitSelection(); },
                                            [](QWidget *picker) {
                                                if (auto *tree = picker->findChild<QTreeWidget *>())
                                                    tree->expandAll();
                                            });
                                 // Printed while the classification is still open, then the window
                                 // is rejected. The preview handler names the file by g_pdfName,
                                 // set before the steps were armed.
                                 PrintCustodyAssessment();
                                 if (auto *d = qobject_cast<QDialog *>(w)) d->reject();
                             }}});
                             if (auto *add = list->findChild<QPushButton *>(QStringLiteral("btnAdd"))) add->click();
                             // Reached after the Add click has returned, so the classification is
                             // already closed and the list is the window on top again.
                             if (auto *d = qobject_cast<QDialog *>(list)) d->reject();
                         }}});
            rv->custodyAssessmentClick();
            report::setPreviewHandler(before);
            ui::setResponder(passing);
            rv->NavigateTabs(tabInfo);
        }
        {
            // The Reports menu dropped down from the menu bar, photographed with the window under it.
            auto *bar = rv->findChild<QMenuBar *>();
            // Activating the menu's action drops it down as a click on the menu bar would, and the
            // events after it let the menu appear.
            bar->setActiveAction(rv->mmReports->menuAction());
            QCoreApplication::processEvents();
            // The menu is a window of its own and can hang out beyond the record view. The picture
            // is therefore taken from the screen over the area of both, rather than with save().
            const QRect area = rv->frameGeometry().united(rv->mmReports->geometry());
            QGuiApplication::primaryScreen()
                ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                .save(QDir(g_out).filePath(QStringLiteral("59d-RecordView-ReportsMenu.png")));
            // Added by hand, as this picture did not go through save().
            g_saved << QDir(g_out).filePath(QStringLiteral("59d-RecordView-ReportsMenu.png"));
            rv->mmReports->hide();
        }
        {
            // This booking's release sheet as the printer gets it: PDF, and its first page as PNG.
            SetPrinterPresenceForTests([] { return true; });
            // With a printer reported as present, the release sheet goes to the print handler,
            // which writes it to a file. Its result counts as the result of printing, so false is
            // returned when the PDF could not be written. Both settings are taken back below; the
            // empty function ends the override.
            const report::PrintHandler before = report::setPrintHandler([](const report::Document &doc) {
                const QString name = g_out + QStringLiteral("/59e-ReleaseSheet");
                if (!report::writePdf(doc, name + QStringLiteral(".pdf"))) return false;
                g_saved << name + QStringLiteral(".pdf");
                QProcess::execute(QStringLiteral("pdftoppm"),
                                  {QStringLiteral("-r"), QStringLiteral("90"), QStringLiteral("-png"),
                                   QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                   QStringLiteral("1"), name + QStringLiteral(".pdf"), name});
                return true;
            });
            rv->ReleaseSheet1Click();
            report::setPrintHandler(before);
            SetPrinterPresenceForTests({});
        }
        rv->NavigateTabs(tabInfo);
        // An edit still open on the booking is dropped before the view is left, so no half-made
        // change of these shots is stored.
        if (dtmTarvex->xsJailTableInUse->isEditing()) dtmTarvex->xsJailTableInUse->cancel();
        dtmTarvex->xbViewMode = true; // leave without the close-time questions
        // Ends the modal loop in which this whole lambda ran, and lets the call below return.
        rv->reject();
    });
    // Opens the record view and blocks until the lambda above has closed it.
    w->actViewInmate->trigger();
}

// A current booking released from its record view's Release tab (the checks' warnings and the
// last question answered Yes, no sheet printed), and the main window after it: the released tab
// searched for that booking.
void shootRelease(TfrmTvxMainMenu *w) {
    // The current inmates must be the list in front, as the row is taken from it. An empty or
    // closed list leaves nothing to release, and the function ends without a picture.
    w->pgctrlInmates->setCurrentIndex(0);
    db::DataSet *list = dtmTarvex->qryTarvex_MainGrid;
    if (!list->isActive() || list->isEmpty()) return;
    list->first();
    const QString bookNo = list->fieldByName(QStringLiteral("BOOKNO"))->asString();
    const QDateTime now = QDateTime::currentDateTime();
    // The booking is made ready for release in the database, before its record view is opened. The
    // three flags that could hold it back are cleared. COALESCE keeps a jurisdiction or status
    // already stored and fills a missing one. Date and time come from the same moment but go to
    // separate columns.
    dtmTarvex->dbJAIL->execute(
        QStringLiteral("UPDATE TARVEX SET RELDATE = :D, RELTIME = :T, RELTIMESERVED = 1, RELSUPNAME = 'JOHN "
                       "QUINCY DOE', RELOFFNAME = 'JOHN QUINCY DOE', DONOTREL = 0, HOLD = 0, HOLDEXT = 0, BONDOUT = "
                       "0, JURISDICTION = COALESCE(JURISDICTION, 'HOME COUNTY'), INMATESTATUS = "
                       "COALESCE(INMATESTATUS, 'SE') WHERE BOOKNO = :B"),
        {{QStringLiteral("D"), QDateTime(now.date(), QTime(0, 0))},
         {QStringLiteral("T"), QDateTime(QDate(1899, 12, 30), now.time())},
         {QStringLiteral("B"), bookNo}});
    // The cases of the booking are adjusted as well, because the release checks look at more than
    // the booking's own row.
    dtmTarvex->dbJAIL->execute(QStringLiteral("UPDATE TVXCASE SET BONDNONE = 0 WHERE BOOKNO = :B"),
                               {{QStringLiteral("B"), bookNo}});
    dtmSharedINI->WriteIntegerValue(QStringLiteral("Booking"), QStringLiteral("PrintReleaseSheet"), 1);
    // Armed before the action at the end of the function for the same reason as in
    // shootRecordView(): opening the record view blocks.
    QTimer::singleShot(300, [] {
        auto *rv = qobject_cast<TfrmTvxInmRecView *>(QApplication::activeModalWidget());
        if (!rv) {
            std::fprintf(stderr, "no record view to release from\n");
            return;
        }
        rv->NavigateTabs(tabRelease);
        save(rv, QStringLiteral("59f-RecordView-ReleaseReady"));
        YesResponder yes;
        // Simple questions go to the responder, the window with the warnings to the driver below.
        // Both have to be in place before the release is triggered, since that call runs through
        // all of them.
        ui::Responder *passing = ui::setResponder(&yes);
        {
            // The driver waits for the warnings window by its object name and presses its release
            // button. The block ends its life before the responder is changed back.
            ui::ModalDriver warnings([](const QString &m) { std::fprintf(stderr, "release: %s\n", qPrintable(m)); });
            warnings.then(QStringLiteral("frmReleaseValidationWarnings"),
                          [](ui::ModalWindow &v) { v.click(QStringLiteral("btnReleaseInmate")); });
            rv->acReleaseInmate->trigger();
        }
        ui::setResponder(passing);
        // A finished release closes the record view by itself. If it is still showing, something
        // stopped the release: that is reported, and the view is closed here, as the call that
        // opened it would otherwise not return.
        if (rv->isVisible()) {
            std::fprintf(stderr, "the release did not end the record view\n");
            dtmTarvex->xbViewMode = true;
            rv->reject();
        }
    });
    w->actViewInmate->trigger();
    // Taken after the record view is gone, so it shows how the main window looks once the booking
    // has left the current inmates.
    save(w, QStringLiteral("48-MainWindow-AfterRelease"));
}

// A property record with items in a container, cash in the account and kept eyeglasses, opened
// from the record view's Property tab, and one of its items in the item dialog. The list's row is
// put back afterwards.
void shootPropertyRecord(TfrmTvxMainMenu *w) {
    db::DataSet *list = dtmTarvex->qryTarvex_MainGrid;
    // The list is shared by all the shots of the main window. The bookmark lets this function
    // leave it on the row where it was found.
    const db::Bookmark was = list->bookmark();
    // Looks for one booking that shows everything at once: an item in a container, an item kept by
    // the inmate and cash. MIN makes the choice repeatable and yields null when no booking has all
    // three.
    const QVariant bookNo = dtmTarvex->dbJAIL->scalar(QStringLiteral(
        "SELECT MIN(I.BOOKNO) FROM TVXPITEMS I WHERE I.CONTAINERID > 0 AND EXISTS (SELECT 1 FROM TVXPITEMS K "
        "WHERE K.BOOKNO = I.BOOKNO AND K.KeptByInmate = 1) AND EXISTS (SELECT 1 FROM TVXPITEMS C WHERE "
        "C.BOOKNO = "
        "I.BOOKNO AND C.CASH = 1)"));
    // The booking may exist in the database and still be missing from the list as it is filtered
    // now. Both cases end here, before any step is queued or any window opened.
    if (bookNo.isNull() || !list->locate(QStringLiteral("BOOKNO"), bookNo)) {
        std::fprintf(stderr, "no booking with property\n");
        return;
    }
    // The steps are queued in the order in which the windows open: record view, property record,
    // container switch, item. Each is picked by object name. They have to be queued before the
    // action at the end, which opens the first window and blocks.
    ui::ModalDriver driver([](const QString &m) { std::fprintf(stderr, "property: %s\n", qPrintable(m)); });
    driver.then(QStringLiteral("frmTvxInmRecView"), [](ui::ModalWindow &m) {
        auto *rv = qobject_cast<TfrmTvxInmRecView *>(m.widget());
        rv->NavigateTabs(tabProperty);
        rv->UpdateActions();
        save(rv, QStringLiteral("51a-RecordView-PropertyRecords"));
        // Opens the property record and returns when the next step has finished with it. Only then
        // is the record view closed.
        rv->fraTvxInmRecView1->btnViewProperty->click();
        dtmTarvex->xbViewMode = true; // leave without the close-time questions
        rv->reject();
    });
    driver.then(QStringLiteral("frmDetails"), [](ui::ModalWindow &h) {
        // The record is put into editing first, as the picture is meant to show the controls in
        // use and the steps below change values.
        h.click(QStringLiteral("btnEditRecord"));
        save(h.widget(), QStringLiteral("51b-PropertyRecord"));
        // The storage locations as the picker lists them.
        auto *locations = h.find<QComboBox>(QStringLiteral("cbLocation"));
        // The open list is a window of its own. It is photographed through the window of its view,
        // because the picture should show the whole list and not the record around it.
        locations->showPopup();
        save(locations->view()->window(), QStringLiteral("51f-PropertyLocationList"));
        locations->hidePopup();
        // The whole record about to be returned (left unsaved), and an item in a container moved.
        h.setChecked(QStringLiteral("chkReleaseAllItems"), true);
        h.setDate(QStringLiteral("dtpRetDate"), QDate::currentDate());
        h.setTime(QStringLiteral("dtpRetTime"), QTime(14, 5));
        // An office without officers leaves the box empty. Choosing by the text of the first entry
        // avoids naming a person the demo data may not have.
        if (auto *officer = h.find<QComboBox>(QStringLiteral("cbRetOfficer")); officer->count() > 0)
            h.selectItem(QStringLiteral("cbRetOfficer"), officer->itemText(0));
        save(h.widget(), QStringLiteral("51d-PropertyRecord-ReleaseAll"));
        db::DataSet *items = dtmTarvex->qryPropItems;
        // Stops on the first item that lies in a container and is not cash; the commands below act
        // on the dataset's current row. The numbers of the window's two dialogs follow from this
        // row.
        for (items->first(); !items->eof(); items->next())
            if (items->fieldByName(QStringLiteral("CONTAINERID"))->asInteger() > 0 &&
                !items->fieldByName(QStringLiteral("CASH"))->asBoolean())
                break;
        // Opens the container switch, which the next step photographs and rejects. The item stays
        // where it was.
        if (auto *swap = h.widget()->findChild<QAction *>(QStringLiteral("actSwapContainer")))
            swap->trigger();
        // The item dialog is handled by the last step. The button after it leaves the property
        // record, which lets the click in the record view return.
        h.click(QStringLiteral("btnViewItem"));
        h.click(QStringLiteral("bbButton"));
    });
    driver.then(QStringLiteral("frmPropertySwitchContainer"), [](ui::ModalWindow &d) {
        save(d.widget(), QStringLiteral("51e-SwitchContainer"));
        d.reject();
    });
    driver.then(QStringLiteral("frmPropertyAddEdit"), [](ui::ModalWindow &d) {
        save(d.widget(), QStringLiteral("51c-PropertyItem"));
        d.reject();
    });
    // The row was changed by code just now. The view command is updated for it first, because
    // triggering a disabled action does nothing and the driver would wait for a window that does
    // not come.
    w->UpdateActions();
    w->actViewInmate->trigger();
    // Called after the windows are gone, to report through the driver's message function what did
    // not go as queued. The row of the list is restored last.
    driver.verify();
    list->gotoBookmark(was);
}

// Screenings of the first inmate with a suicide test template: a test being given, its results,
// the medical screening record's pages, and both printouts as PDF with their first page as PNG.
void shootScreenings(TfrmTvxMainMenu *w) {
    db::DataSet *list = dtmTarvex->qryTarvex_MainGrid;
    const db::Bookmark was = list->bookmark();
    list->first();
    db::Connection *jail = dtmTarvex->dbJAIL;
    // A site that has its own test keeps it. Otherwise one is added, with its questions tied to it
    // by the number 900, which is also the number asked for when the test is opened below.
    if (jail->scalar(QStringLiteral("SELECT COUNT(*) FROM CFGSUICTEST")).toInt() == 0) {
        jail->execute(QStringLiteral("INSERT INTO CFGSUICTEST (SUIC_ID, SUIC_TEST_DESC, HIGHRISK, POINTS, ACTIVE, "
                                     "LOW_RANGE, HIGH_RANGE, UNIQUEKEY) VALUES (900, 'INTAKE SUICIDE SCREEN', 1, 0, 1, 0, "
                                     "0, 'SHOTSUICTEST900')"));
        const char *questions[] = {"Has the inmate ever attempted suicide?",
                                   "Is the inmate thinking about killing himself or herself now?",
                                   "Has the inmate recently lost a loved one?",
                                   "Does the inmate show signs of depression (crying, flat affect)?",
                                   "Is the inmate under the influence of alcohol or drugs?"};
        // Five questions, numbered from 1. The first two are marked as high risk, so an answer to
        // one of them can affect the result; the points are left at 0.
        for (int i = 0; i < 5; ++i)
            jail->execute(QStringLiteral("INSERT INTO CFGCTQ (MODULE_NUM, QID, ACTIVE, QUESTION, ANSWER, HIGHRISK, "
                                         "LOWPOINTS, HIGHPOINTS, UNIQUEKEY) VALUES (900, :Q, 1, :T, 1, :H, 0, 0, :K)"),
                          {{QStringLiteral("Q"), i + 1},
                           {QStringLiteral("T"), QLatin1String(questions[i])},
                           {QStringLiteral("H"), i < 2 ? 1 : 0},
                           {QStringLiteral("K"), QStringLiteral("SHOTCTQ%1").arg(i + 1)}});
    }
    // As in the head count, the order tells the printouts apart: first the results of the test,
    // then the screening record. Two pages of each are drawn.
    static int printed = 0;
    const report::PreviewHandler before =
        report::setPreviewHandler([](const report::Document &doc, const report::PreviewOptions &) {
            const QString name = g_out + (printed++ ? QStringLiteral("/97f-MedicalScreeningReport")
                                                    : QStringLiteral("/96c-SuicideResultsReport"));
            savePdfPages(doc, name, 2);
        });
    ui::ModalDriver driver([](const QString &m) { std::fprintf(stderr, "screenings: %s\n", qPrintable(m)); });
    driver.then(QStringLiteral("frmTvxInmRecView"), [](ui::ModalWindow &m) {
        auto *rv = qobject_cast<TfrmTvxInmRecView *>(m.widget());
        // A second driver for the windows that open over the record view. The outer one is busy
        // with the current step, which does not end before these windows are closed.
        ui::ModalDriver inner([](const QString &e) { std::fprintf(stderr, "screenings: %s\n", qPrintable(e)); });
        // The answers are Yes, No, No, Yes, No. The picture is taken on the third question, after
        // its answer and comment and before going on, so it shows a question with both filled in.
        inner.then(QStringLiteral("frmSuiQuestions"), [](ui::ModalWindow &q) {
            q.click(QStringLiteral("btnStart"));
            q.click(QStringLiteral("rbYes"));
            q.click(QStringLiteral("btnNext"));
            q.click(QStringLiteral("rbNo"));
            q.click(QStringLiteral("btnNext"));
            q.click(QStringLiteral("rbNo"));
            q.setText(QStringLiteral("memComments"), QStringLiteral("Inmate states his brother died last month."));
            save(q.widget(), QStringLiteral("96a-SuicideTest"));
            q.click(QStringLiteral("btnNext"));
            q.click(QStringLiteral("rbYes"));
            q.click(QStringLiteral("btnNext"));
            q.click(QStringLiteral("rbNo"));
            q.click(QStringLiteral("btnFinish"));
            // Opens the results, which the following step handles, and returns here when they are
            // closed. The test window is rejected after that.
            q.click(QStringLiteral("btnViewResults"));
            q.reject();
        });
        inner.then(QStringLiteral("frmSuicideResults"), [](ui::ModalWindow &r) {
            save(r.widget(), QStringLiteral("96b-SuicideResults"));
            r.click(QStringLiteral("btnPrint"));
            r.click(QStringLiteral("btnClose"));
        });
        // Called directly instead of through a button. It blocks while the two queued steps work,
        // and verify() then reports on them before the outer step goes on.
        ViewSuicidalQuestions(900, true);
        inner.verify();
        rv->NavigateTabs(tabMedical);
        // The access level is set before the commands are updated, because the state of the
        // screening button is read right after.
        dtmTarvex->xsAddMedicalScreening = QStringLiteral("FA");
        rv->UpdateActions();
        // A disabled button would open no window and leave the driver waiting. The record view is
        // still closed properly below in this case.
        if (!rv->fraTvxInmRecView1->btnViewMedical->isEnabled()) {
            std::fprintf(stderr, "no medical screening to show\n");
        } else {
            ui::ModalDriver host([](const QString &e) { std::fprintf(stderr, "screenings: %s\n", qPrintable(e)); });
            host.then(QStringLiteral("frmDetails"), [](ui::ModalWindow &h) {
                h.click(QStringLiteral("btnEdit"));
                auto *pages = h.find<QTabWidget>(QStringLiteral("pgMedical"));
                const char *names[] = {"97a-MedicalScreening-General", "97b-MedicalScreening-Visual",
                                       "97d-MedicalScreening-Continued", "97e-MedicalScreening-Comments"};
                // The second page has inner pages of its own, which is why its second half gets a
                // picture between the outer ones. The names are numbered so that the files sort in
                // reading order.
                for (int i = 0; i < 4; ++i) {
                    pages->setCurrentIndex(i);
                    save(h.widget(), QLatin1String(names[i]));
                    if (i == 1) {
                        h.find<QTabWidget>(QStringLiteral("pgMedicalInner"))->setCurrentIndex(1);
                        save(h.widget(), QStringLiteral("97c-MedicalScreening-VisualContinued"));
                    }
                }
                // Saved before printing, so that the printout has a stored record to read. The
                // window is closed by its own button afterwards.
                h.click(QStringLiteral("btnSaveSoFar"));
                h.click(QStringLiteral("btnPrintRecord"));
                h.click(QStringLiteral("btnClose"));
            });
            rv->fraTvxInmRecView1->btnViewMedical->click();
            host.verify();
        }
        dtmTarvex->xbViewMode = true; // leave without the close-time questions
        rv->reject();
    });
    w->UpdateActions();
    w->actViewInmate->trigger();
    driver.verify();
    // The handler and the row are put back once both printouts have been made.
    report::setPreviewHandler(before);
    list->gotoBookmark(was);
}

// The incident report of the selected booking with a person, two narratives and a charge: every
// tab of the window, then the persons chooser, a statement and a narrative in the editor.
void shootIncidents(TfrmTvxMainMenu *) {
    // The incident is tied to the first booking of the list. shootIncidentEntries() also goes to
    // the first row, and so finds the report made here.
    db::DataSet *list = dtmTarvex->qryTarvex_MainGrid;
    list->first();
    const QString bookNo = list->fieldByName(QStringLiteral("BOOKNO"))->asString();
    const QString korvid = list->fieldByName(QStringLiteral("KORVID"))->asString();
    const QString last = list->fieldByName(QStringLiteral("LNAME"))->asString();
    const QString first = list->fieldByName(QStringLiteral("FNAME"))->asString();
    db::Connection *jail = dtmTarvex->dbJAIL;
    // The rows have fixed keys and are inserted once. If the incident is there already, the whole
    // filling is skipped and the stored one is shown.
    if (jail->scalar(QStringLiteral("SELECT COUNT(*) FROM TVXINCIDE WHERE INCIDENTNO = 'JIN-SHOT1'")).toInt() == 0) {
        const QDateTime when = QDateTime::currentDateTime().addDays(-1);
        // An officer and a charge code of the site, so that the look-ups show them.
        const QList<QVariantList> officer =
            jail->rows(QStringLiteral("SELECT NAME, PERNO FROM EmpMast..EMPMAST WHERE HIDE = 0 AND ISAPPARATUS = 0 "
                                      "AND NAME IS NOT NULL ORDER BY PERNO"));
        const QList<QVariantList> code =
            jail->rows(QStringLiteral("SELECT CHARGECODE, CHARGEDESC FROM CFGINCHG ORDER BY CHARGECODE"));
        // A name and number from the site's staff are used when there are any, so that the
        // look-ups can show them. The fixed pair stands in on a site without staff.
        const QString officerName = officer.isEmpty() ? QStringLiteral("JOHN Q DOE") : officer[0][0].toString().trimmed();
        const QString officerNo = officer.isEmpty() ? QStringLiteral("0100") : officer[0][1].toString().trimmed();
        // The charge on the incident needs a code in the site's table. One is added when the table
        // is empty; otherwise the site's first code is used for the charge below.
        if (code.isEmpty())
            jail->execute(QStringLiteral("INSERT INTO CFGINCHG (CHARGECODE, CHARGEDESC, PENALTY, UniqueKey) VALUES "
                                         "('FIGHT', 'FIGHTING WITH ANOTHER INMATE', '15 DAYS LOCKDOWN', 'SHOTCFGCHG1')"));
        const QString chargeCode = code.isEmpty() ? QStringLiteral("FIGHT") : code[0][0].toString().trimmed();
        const QString chargeDesc =
            code.isEmpty() ? QStringLiteral("FIGHTING WITH ANOTHER INMATE") : code[0][1].toString().trimmed();
        // One set of parameters serves all the statements below. Each takes the ones it names, so
        // a value such as the officer is the same in the report and in both narratives.
        const db::Params p{{QStringLiteral("B"), bookNo},      {QStringLiteral("K"), korvid},
                           {QStringLiteral("L"), last},        {QStringLiteral("F"), first},
                           {QStringLiteral("D"), QDateTime(when.date(), QTime(0, 0))},
                           {QStringLiteral("T"), QDateTime(QDate(1899, 12, 30), QTime(14, 25))},
                           {QStringLiteral("ON"), officerName}, {QStringLiteral("OP"), officerNo},
                           {QStringLiteral("CC"), chargeCode},  {QStringLiteral("CD"), chargeDesc}};
        jail->execute(QStringLiteral("INSERT INTO CfgIncidentTypes (UniqueKey, Description) VALUES ('SHOTTYPE1', "
                                     "'ASSAULT ON INMATE'), ('SHOTTYPE2', 'CONTRABAND FOUND')"));
        jail->execute(QStringLiteral(
                          "INSERT INTO TVXINCIDE (INCIDENTNO, KORVID, BOOKNO, PRIMARYTYPE, FACICODE, INMATELNAME, "
                          "INMATEFNAME, INCDATE, INCTIME, INCDATE2, INCTIMETO, REPTONDATE, REPORTONTIME, SHORTDESC, "
                          "INCLOCATION, REPOFFICERALLNAME, OFFPERNO, CASENO, WITNESS1, CONTRABAND, COMPLETED, "
                          "FK_IncidentType, UNIQUEKEY) VALUES ('JIN-SHOT1', :K, :B, 'I', 'MAIN', :L, :F, :D, :T, :D, :T, "
                          ":D, :T, 'FIGHT IN DAYROOM B', 'DAYROOM B', :ON, :OP, 'C26-00417', 'SGT. MILLS', 1, "
                          "0, 'SHOTTYPE1', 'SHOTINC1')"),
                      p);
        jail->execute(QStringLiteral("INSERT INTO TVXINCPER (INCIDENTNO, PERSONTYPE, PERKORVID, LINKTOJB, LINKINMNI, "
                                     "INVOLVED_BOOKNO, LNAME, FNAME, ST_DATE, ST_TIME, STATEMENT, UNIQUEKEY) VALUES "
                                     "('JIN-SHOT1', 'I', :K, :B, :K, :B, :L, :F, :D, :T, 'He pushed me first, then the "
                                     "others joined in.', 'SHOTPER1')"),
                      p);
        jail->execute(QStringLiteral("INSERT INTO TVXINC_NAR (uniquekey, incidentno, type, narrative, adddate, addtime, "
                                     "editdate, edittime, reptaker, officername, officerperno, finished) VALUES "
                                     "('SHOTNAR1', 'JIN-SHOT1', 'I', 'At about 14:25 I heard shouting in dayroom B and "
                                     "found two inmates fighting near the tables.', :D, :T, :D, :T, 'ADMIN', :ON, :OP, "
                                     "1), ('SHOTNAR2', 'JIN-SHOT1', 'S', 'Medical staff checked both inmates.', :D, :T, "
                                     ":D, :T, 'ADMIN', :ON, :OP, 0)"),
                      p);
        jail->execute(QStringLiteral("INSERT INTO TVXINCCHG (INCIDENTNO, TYPEOFCHARGE, SHORTDESCRIPTION, PENALTY, "
                                     "UNIQUEKEY) VALUES ('JIN-SHOT1', :CC, :CD, '15 DAYS LOCKDOWN', 'SHOTCHG1')"),
                      p);
    }
    // The incident module is told who is working, with which rights, in which facility and on
    // which booking before the report is opened, as the window itself gets no arguments.
    TdtmTvxIncident *m = dtmTvxIncident;
    m->xsJIUserName = dtmTarvex->xsTvxUserName;
    m->xsJIAccessLevel = QStringLiteral("FA");
    m->xsFACICODE = dtmTarvex->xsFacilityID;
    m->xsABookNo = bookNo;
    m->OpenIncident(QStringLiteral("JIN-SHOT1"));
    auto report = [](const QString &e) { std::fprintf(stderr, "incidents: %s\n", qPrintable(e)); };
    ui::ModalDriver driver(report);
    driver.then(QStringLiteral("frmTvxIncident"), [report](ui::ModalWindow &w) {
        auto *pages = w.find<QTabWidget>(QStringLiteral("pgcIncident"));
        // Editing is switched on before the pages are visited, so the pictures show the controls
        // as they look while the report is being written.
        w.find<QAction>(QStringLiteral("actEdit"))->trigger();
        const char *names[] = {"98a-Incident-General", "98b-Incident-Persons", "98c-Incident-Narrative",
                               "98d-Incident-Charges", "98e-Incident-Attachments"};
        // The names follow the order of the pages; a page moved or added in the window has to be
        // moved or added here.
        for (int i = 0; i < 5; ++i) {
            pages->setCurrentIndex(i);
            save(w.widget(), QLatin1String(names[i]));
        }
        pages->setCurrentIndex(1);
        // Each step is queued just before the click that opens its window, and the click returns
        // when that window is closed. The page belonging to the button is brought up first.
        ui::ModalDriver inner(report);
        inner.then(QStringLiteral("frmPersonsSelection"), [](ui::ModalWindow &p) {
            save(p.widget(), QStringLiteral("98f-Incident-PersonsChooser"));
            p.click(QStringLiteral("btnCancel"));
        });
        w.click(QStringLiteral("btnAddPerson"));
        inner.then(QStringLiteral("frmIncStatement"), [](ui::ModalWindow &s) {
            save(s.widget(), QStringLiteral("98g-Incident-Statement"));
            s.click(QStringLiteral("btnClose"));
        });
        w.click(QStringLiteral("btnStatement"));
        pages->setCurrentIndex(2);
        inner.then(QStringLiteral("frmTvxIncNarrative"), [](ui::ModalWindow &n) {
            save(n.widget(), QStringLiteral("98h-Incident-Narrative"));
            n.click(QStringLiteral("btnClose"));
        });
        w.click(QStringLiteral("btnViewNarrative"));
        pages->setCurrentIndex(3);
        inner.then(QStringLiteral("dlgIncidentCharge"), [](ui::ModalWindow &c) {
            save(c.widget(), QStringLiteral("98i-Incident-Charge"));
            c.click(QStringLiteral("btnCancel"));
        });
        w.click(QStringLiteral("btnEditCharge"));
        inner.verify();
        // Left by the window's own exit command, after the inner steps have been checked.
        w.find<QAction>(QStringLiteral("actExit"))->trigger();
    });
    ViewIncidentReport();
    driver.verify();
}

// The incident reports of the booking that owns the shot incident: its Incidents tab with the
// report listed, and the printout of that report (PDF, first page as PNG).
void shootIncidentEntries(TfrmTvxMainMenu *w) {
    // Works on the same booking as shootIncidents(), the first of the list, and has to run after
    // it. The list then goes back to the row it was on.
    db::DataSet *list = dtmTarvex->qryTarvex_MainGrid;
    const db::Bookmark was = list->bookmark();
    list->first();
    const report::PreviewHandler before =
        report::setPreviewHandler([](const report::Document &doc, const report::PreviewOptions &o) {
            // A preview may be handed a document that is not the whole report yet. When the
            // options offer a way to complete it, that document is written; otherwise the one
            // received is used as it is.
            const report::Document whole = o.complete ? o.complete() : doc;
            const QString name = g_out + QStringLiteral("/99b-IncidentPrintout");
            savePdfPages(whole, name, 2);
        });
    ui::ModalDriver driver([](const QString &m) { std::fprintf(stderr, "incident entries: %s\n", qPrintable(m)); });
    driver.then(QStringLiteral("frmTvxInmRecView"), [](ui::ModalWindow &m) {
        auto *rv = qobject_cast<TfrmTvxInmRecView *>(m.widget());
        rv->NavigateTabs(tabIncidents);
        rv->UpdateActions();
        save(rv, QStringLiteral("99a-RecordView-IncidentsTab"));
        // The report listed on this tab is printed to the handler above. The click comes after the
        // picture, so the tab is shown as it looked before.
        rv->fraTvxInmRecView1->btnPrintSelected->click();
        dtmTarvex->xbViewMode = true; // leave without the close-time questions
        rv->reject();
    });
    w->UpdateActions();
    w->actViewInmate->trigger();
    driver.verify();
    report::setPreviewHandler(before);
    list->gotoBookmark(was);
}

// Classification interviews of the first inmate: the list, an interview added and answered in
// the housing/needs/worker questionnaire and in its PREA version, and the filled and blank
// printouts of both as PDF with their first pages as PNG.
void shootInterviews(TfrmTvxMainMenu *w) {
    // The interviews are added for the first inmate. The names of the four printouts below are
    // matched by order: filled and blank for the plain questionnaire, then filled and blank for
    // the PREA version.
    db::DataSet *list = dtmTarvex->qryTarvex_MainGrid;
    const db::Bookmark was = list->bookmark();
    list->first();
    static const char *const printouts[] = {"98c-InterviewReport", "98d-InterviewReportBlank", "98f-PREAReport",
                                            "98g-PREAReportBlank"};
    static int printed = 0;
    // A static variable is initialised once, so the counter is set back by hand for each call.
    printed = 0;
    const report::PreviewHandler before =
        report::setPreviewHandler([](const report::Document &doc, const report::PreviewOptions &) {
            // Later printouts find no name in the list and are dropped. The test also keeps the
            // index inside the array.
            if (printed >= 4) return;
            const QString name = g_out + QLatin1Char('/') + QLatin1String(printouts[printed++]);
            savePdfPages(doc, name, 3);
        });
    // Fills either questionnaire, photographs it in four parts, prints it filled and blank, and
    // accepts it. It is copied into the steps that need it.
    auto answer = [](ui::ModalWindow &q, bool prea, const char *shot) {
        // The two versions do not have the same boxes. A box that is missing from the one on
        // screen is passed over, so the list below can serve both.
        auto tick = [&q](const char *box) {
            if (auto *b = q.widget()->findChild<QCheckBox *>(QStringLiteral("chk") + QLatin1String(box))) b->click();
        };
        // Names of columns, to which the helper adds the prefix of the controls. They are given as
        // spelled in the form, since object names are compared letter by letter.
        for (const char *b : {"CTYRESIDENT", "M_MARRIED", "ARREST_BEFORE", "PRISON_BEFORENO", "PROBATION",
                              "ESCAPEDNO", "INFORMANTNO", "READ_WRITE", "HSDIP_GED", "EMPLOYED", "WELFARE",
                              "GEDCLASS", "NOAA", "NONA", "FACWORK", "ALCOHOLDRINK", "ALCOHOL_DT_BLOWOUTSNO",
                              "DRUGSUSENO", "MEDPROBLEMS", "MEDSTAKENNO", "HEADINJURYNO", "PHYSICALIMPAIREDNO",
                              "MEDSMENTALHEALTHNO", "CARENERVESNO", "SUICIDE_THOUGHTNO", "SUICIDE_ATTEMPTEDNO",
                              "KNOWCODEFEND_INJAIL_NO", "KNOWNENEMY_INJAIL", "KNOWOTHER_INJAIL_N0", "GANGAFFILNO",
                              "ATTITUDE_COOPERATIVE", "INSTITUTIONALVIOL_NOINFO", "ESCAPE_NONE", "ESCAPERISK_LOW",
                              "CHARGE_MISDEMEANOR", "TYPEOFF_PROPERTY", "CASEWORKER_IMPRESSION_LOW",
                              "SmallPhysicalStatureNo", "CLASS_MEDIUM", "EnglishSpeaker", "JASANo", "HomosexualNo",
                              "FeelAtRiskOfYourPersonalSafetyNo", "SEXABUSEINPRISIONNO",
                              "SexuallyAssaultedAnotherPersonNo", "SEXCONVICTIONNO",
                              "RiskOfCommitSexualAssaultOrBeingVictimizedNo", "PendingChargesNo",
                              "LawEnforcementEmployedNO"})
            tick(b);
        // Works like the helper for the boxes: a field the questionnaire does not have is left out
        // without a message.
        auto text = [&q](const char *column, const char *value) {
            if (auto *e = q.widget()->findChild<QLineEdit *>(QStringLiteral("edt") + QLatin1String(column)))
                q.setText(e->objectName(), QLatin1String(value));
        };
        text("RESTIME", "12");
        text("NOK_NAME", "MARY SMITH");
        text("NOK_PHONE", "555-0142");
        text("NOK_RELATION", "SISTER");
        text("CURRENT_CHARGES", "RETAIL THEFT");
        text("OFFENSE1", "DUI");
        text("DISPO1", "PROBATION");
        text("HIGHGRADE", "12");
        text("SCLNAME", "CENTRAL HIGH");
        text("OCCUPAT", "WELDER");
        text("EMPLOYER", "ACME FABRICATION");
        text("ALCOHOL_TYPE", "BEER");
        text("ALCOHOL_AMT", "6 CANS");
        text("ALCOHOL_DAYSPERWEEK", "2");
        text("KNOWNENEMY_INJAIL_NAME", "JOHN ROE");
        if (auto *m = q.widget()->findChild<QPlainTextEdit *>(QStringLiteral("memCLASS_REASONCMTS")))
            q.setText(m->objectName(), QStringLiteral("Keep apart from JOHN ROE (enemy, same charge)."));
        save(q.widget(), QLatin1String(shot));
        // The form is longer than the window. Parts 2 to 4 scroll to one, two and three thirds of
        // the way: with a maximum of 900 that is 300, 600 and 900. The first part was taken at the
        // top just before.
        if (auto *bar = q.widget()->findChild<QScrollArea *>(QStringLiteral("sbxAssesmentReport"))->verticalScrollBar()) {
            for (int part : {2, 3, 4}) {
                bar->setValue(bar->maximum() * (part - 1) / 3);
                save(q.widget(), QLatin1String(shot) + QStringLiteral("-%1").arg(part));
            }
        }
        // The filled printout has to come before the blank one, because the preview handler gives
        // out its names in that order.
        q.widget()->findChild<QAction *>(QStringLiteral("mnuPrintAsseesRpt"))->trigger();
        q.widget()->findChild<QAction *>(QStringLiteral("BlankInmateAssessmentReport1"))->trigger();
        Q_UNUSED(prea);
        // Accepted, not rejected, so that the interview is kept and the list opened again
        // afterwards has a row to show.
        q.accept();
    };
    ui::ModalDriver driver([](const QString &m) { std::fprintf(stderr, "interviews: %s\n", qPrintable(m)); });
    // The value is in milliseconds, so two minutes. The default may be too short here: the step
    // that holds the record view does not end until all the questionnaires inside it are done.
    driver.setPatience(120000);
    driver.then(QStringLiteral("frmTvxInmRecView"), [answer](ui::ModalWindow &m) {
        auto *rv = qobject_cast<TfrmTvxInmRecView *>(m.widget());
        TdtmTarvex *t = dtmTarvex;
        // The loop writes through pointers to the members themselves. The rights must be raised
        // before the update below, which enables the interview commands from them.
        for (QString *right : {&t->xsViewAssessmentAccess, &t->xsAddEditAssessmentAccess, &t->xsPrintAssessmentAccess,
                               &t->xsTvxCLASSIAccessLevel})
            *right = QStringLiteral("FA");
        rv->UpdateActions();
        // The whole round runs twice, first for the plain questionnaire and then for the PREA
        // version, each time with a new driver and the menu entry that belongs to it.
        for (bool prea : {false, true}) {
            ui::ModalDriver inner([](const QString &e) { std::fprintf(stderr, "interviews: %s\n", qPrintable(e)); });
            inner.setPatience(120000); // a step prints two forms to PDF and pictures
            // The list window appears in two steps of this queue. The first time Add is pressed;
            // once the questionnaire is accepted, the list is met again and closed.
            inner.then(QStringLiteral("frmAssesSelection"), [](ui::ModalWindow &s) { s.click(QStringLiteral("btnAdd")); });
            inner.then(prea ? QStringLiteral("frmTvxInmateAssessment_PREA") : QStringLiteral("frmTvxInmateAssessment"),
                       [answer, prea](ui::ModalWindow &q) {
                           answer(q, prea, prea ? "98e-PREAQuestionnaire" : "98b-HousingNeedsQuestionnaire");
                       });
            inner.then(QStringLiteral("frmAssesSelection"), [prea](ui::ModalWindow &s) {
                // One picture of the list is enough. It is taken on the first round, when the
                // interview just answered is already listed.
                if (!prea) save(s.widget(), QStringLiteral("98a-InterviewSelection"));
                s.click(QStringLiteral("btnClose"));
            });
            (prea ? rv->fraTvxInmRecView1->miDefaultClassificationInterview : rv->fraTvxInmRecView1->miClassificationInterview)
                ->trigger();
            inner.verify();
        }
        // The demo site's own interview form: filled in, then laid out in the designer.
        if (QAction *site = rv->fraTvxInmRecView1->findChild<QAction *>(QStringLiteral("ClassificationForm1"))) {
            // The site's own form is optional. Its entry exists only when the site has defined
            // one, and its command is brought up to date before it is used.
            rv->UpdateActions();
            ui::ModalDriver inner([](const QString &e) { std::fprintf(stderr, "site interview: %s\n", qPrintable(e)); });
            inner.setPatience(60000);
            inner.then(QStringLiteral("frmAssesSelection"), [](ui::ModalWindow &s) { s.click(QStringLiteral("btnAdd")); });
            // The controls of this form come from its stored layout, so their names are those in
            // the demo site's definition. The form is left through its own exit entry, like an
            // officer would leave it.
            inner.then(QStringLiteral("frmClassificationInterview"), [](ui::ModalWindow &q) {
                q.setText(QStringLiteral("edtCharges"), QStringLiteral("RETAIL THEFT; DUI"));
                q.setText(QStringLiteral("edtContact"), QStringLiteral("MARY SMITH (SISTER)"));
                q.setText(QStringLiteral("edtContactPhone"), QStringLiteral("606-555-0142"));
                q.selectItem(QStringLiteral("cboLanguage"), QStringLiteral("English"));
                q.setChecked(QStringLiteral("chkEscaped"), false);
                q.setChecked(QStringLiteral("chkInformant"), true);
                q.setText(QStringLiteral("memComments"), QStringLiteral("Keep apart from co-defendant in A Block."));
                save(q.widget(), QStringLiteral("98h-SiteDefinedInterview"));
                q.widget()->findChild<QAction *>(QStringLiteral("Exit1"))->trigger();
            });
            inner.then(QStringLiteral("frmAssesSelection"), [](ui::ModalWindow &s) {
                save(s.widget(), QStringLiteral("98i-SiteDefinedInterviewList"));
                s.click(QStringLiteral("btnDesignForm"));
            });
            inner.then(QStringLiteral("frmClassificationInterview"), [](ui::ModalWindow &q) {
                // The form opens a second time, now with the designer beside it. If the designer
                // did not come up, both pictures are skipped, but the form is still closed so that
                // the queue can go on.
                if (TfrmUserDefForms *designer = UserDefinedFormDesigner()) {
                    // Places the designer 12 pixels to the right of the form and level with it, so
                    // neither covers the other in a picture taken from the screen.
                    designer->move(q.widget()->frameGeometry().right() + 12, q.widget()->y());
                    save(q.widget(), QStringLiteral("98j-SiteDefinedInterviewDesign"));
                    save(designer, QStringLiteral("98k-DesignerFromInterview"));
                }
                q.widget()->findChild<QAction *>(QStringLiteral("Exit1"))->trigger();
            });
            inner.then(QStringLiteral("frmAssesSelection"), [](ui::ModalWindow &s) { s.click(QStringLiteral("btnClose")); });
            site->trigger();
            inner.verify();
        }
        dtmTarvex->xbViewMode = true; // leave without the close-time questions
        rv->reject();
    });
    w->UpdateActions();
    w->actViewInmate->trigger();
    driver.verify();
    report::setPreviewHandler(before);
    list->gotoBookmark(was);
}

// The arrest reports window opened from the case record of a person with several arrest
// reports: the newest report chosen and two of its charges selected. The list's row is put back.
void shootArrestReports(TfrmTvxMainMenu *w) {
    db::DataSet *list = dtmTarvex->qryTarvex_MainGrid;
    const db::Bookmark was = list->bookmark();
    // Persons are ordered by how many arrest reports they have, the most first, so the window has
    // several to list. The number of the person settles ties and keeps the choice repeatable.
    const auto people = dtmJailArrest->dbArrest->rows(QStringLiteral(
        "SELECT KORVID FROM Arr_Per WHERE CODE = 'A' GROUP BY KORVID ORDER BY COUNT(*) DESC, KORVID"));
    bool found = false;
    // Not each of these persons needs to have a booking in the list. The first one who does is
    // taken, and locate() leaves the list on that booking.
    for (const QVariantList &p : people)
        if ((found = list->locate(QStringLiteral("KORVID"), p[0]))) break;
    if (!found) {
        std::fprintf(stderr, "no booking with arrest reports\n");
        return;
    }
    // Changed after the early return above, so the return needs no clean-up. The case window can
    // now be closed without a case level; the old value is set again at the end.
    const bool levelRequired = BookingIniProvider::GetCaseLevelMandatory(true);
    BookingIniProvider::SetCaseLevelMandatory(false);
    ui::ModalDriver driver(
        [](const QString &m) { std::fprintf(stderr, "arrest reports: %s\n", qPrintable(m)); });
    driver.then(QStringLiteral("frmTvxInmRecView"), [](ui::ModalWindow &m) {
        auto *rv = qobject_cast<TfrmTvxInmRecView *>(m.widget());
        rv->NavigateTabs(tabCases);
        // Opens the case window and returns when both steps below are through with it and with the
        // arrest reports.
        rv->fraTvxInmRecView1->btnViewCase->click();
        dtmTarvex->xbViewMode = true; // leave without the close-time questions
        rv->reject();
    });
    driver.then(QStringLiteral("frmDetails"), [](ui::ModalWindow &h) {
        // The import button opens the arrest reports, and the next step closes them. The second
        // click then leaves the case window.
        h.click(QStringLiteral("btnImportArrestCharges"));
        h.click(QStringLiteral("bbButton"));
    });
    driver.then(QStringLiteral("frmTvxArrestReports"), [](ui::ModalWindow &d) {
        // The names belong to frames that hold the grid, so the table is looked up inside the
        // frame.
        auto grid = [&d](const char *name) {
            return d.widget()->findChild<QWidget *>(QLatin1String(name))->findChild<QTableView *>();
        };
        QTableView *reports = grid("grdArrest");
        // The report is chosen before the charges are touched, as the lower list shows the charges
        // of the report selected above.
        reports->selectRow(0);
        QTableView *charges = grid("grdCharges");
        charges->selectRow(0);
        // Adds the second row to the selection. Without a clearing flag the first stays selected,
        // and Rows extends the choice over all columns. With a single charge there is nothing to
        // add.
        if (charges->model()->rowCount() > 1)
            charges->selectionModel()->select(charges->model()->index(1, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        save(d.widget(), QStringLiteral("55c-ArrestReports"));
        d.click(QStringLiteral("btnClose"));
    });
    w->UpdateActions();
    w->actViewInmate->trigger();
    driver.verify();
    // Put back after the driver has finished, because the case window reads the setting while it
    // is being closed.
    BookingIniProvider::SetCaseLevelMandatory(levelRequired);
    list->gotoBookmark(was);
}

// A new booking from the main window: the empty record view, the person search with a new person
// entered, the arrival time, the person added, and the saved booking in the list.
void shootNewBooking(TfrmTvxMainMenu *w) {
    // The steps follow the order in which the windows open: the empty record view, the search, the
    // new person, the search again with that person, and the time of arrival.
    ui::ModalDriver driver(
        [](const QString &m) { std::fprintf(stderr, "new booking: %s\n", qPrintable(m)); });
    driver.then(QStringLiteral("frmTvxInmRecView"), [](ui::ModalWindow &m) {
        auto *rv = qobject_cast<TfrmTvxInmRecView *>(m.widget());
        save(rv, QStringLiteral("70-NewBooking-RecordView"));
        rv->UpdateActions();
        // Starts the search for a person. It returns after the four windows that follow have been
        // answered, so the next lines find the person in the record.
        rv->acAddInmate->trigger();
        rv->UpdateActions();
        save(rv, QStringLiteral("75-NewBooking-PersonAdded"));
        db::DataSet *row = dtmTarvex->tblTarvex;
        // The row may already be in editing after the person was added; a second edit() is
        // avoided. Jurisdiction and status are filled in so that the save below is not held up by
        // empty fields.
        if (!row->isEditing()) row->edit();
        row->fieldByName(QStringLiteral("JURISDICTION"))->setValue(QStringLiteral("HARLAN COUNTY"));
        row->fieldByName(QStringLiteral("INMATESTATUS"))->setValue(QStringLiteral("SE"));
        rv->UpdateActions();
        save(rv, QStringLiteral("75b-NewBooking-ReadyToSave"));
        // Stores the booking and closes the record view through the program's own command, which
        // ends this step.
        rv->actSaveAndExit->trigger();
    });
    driver.then(QStringLiteral("frmMNILookup"), [](ui::ModalWindow &m) {
        m.setText(QStringLiteral("edtLastName"), QStringLiteral("Newman"));
        m.click(QStringLiteral("btnSearch"));
        // Taken after a search under a name the demo data should not have, so that adding a new
        // person is the natural next step.
        save(m.widget(), QStringLiteral("71-NewBooking-PersonSearch"));
        m.click(QStringLiteral("btnAddNew"));
    });
    driver.then(QStringLiteral("frmMNIAddPerson"), [](ui::ModalWindow &m) {
        m.setText(QStringLiteral("edtNewFirstName"), QStringLiteral("Alfred"));
        // Typed as digits without separators, month first: 29 February 1988, a date that exists in
        // leap years alone.
        m.setText(QStringLiteral("edtNewDOB"), QStringLiteral("02291988"));
        m.selectItem(QStringLiteral("cbNewSex"), QStringLiteral("Male"));
        m.selectItem(QStringLiteral("cbNewRace"), QStringLiteral("White"));
        m.setText(QStringLiteral("edtNewHouseNo"), QStringLiteral("12"));
        m.setText(QStringLiteral("edtNewStreet"), QStringLiteral("Elm St"));
        m.setText(QStringLiteral("edtNewCity"), QStringLiteral("Harlan"));
        m.setText(QStringLiteral("edtNewState"), QStringLiteral("KY"));
        m.setText(QStringLiteral("edtNewZip"), QStringLiteral("40831"));
        save(m.widget(), QStringLiteral("72-NewBooking-AddPerson"));
        m.click(QStringLiteral("btnOK"));
    });
    // The search window comes to the front again once the person is stored. The same object name
    // is therefore queued twice, around the step for the new person.
    driver.then(QStringLiteral("frmMNILookup"), [](ui::ModalWindow &m) {
        save(m.widget(), QStringLiteral("73-NewBooking-PersonChosen"));
        m.click(QStringLiteral("btnSelect"));
    });
    driver.then(QStringLiteral("frmTimeStampEntry"), [](ui::ModalWindow &m) {
        // Twenty minutes ago, cut to the full minute, since the time is entered without seconds.
        const QDateTime t = QDateTime::currentDateTime().addSecs(-20 * 60);
        m.setDateTime(QStringLiteral("dtpDateTime"),
                      QDateTime(t.date(), QTime(t.time().hour(), t.time().minute())));
        save(m.widget(), QStringLiteral("74-NewBooking-ArrivalTime"));
        m.click(QStringLiteral("btnOK"));
    });
    w->UpdateActions();
    w->actNewBooking->trigger();
    driver.verify();
    // The record view is closed at this point, so the picture shows the main window with the new
    // booking.
    save(w, QStringLiteral("76-NewBooking-Saved"));
}

// The main window on a generated demo site, signed in as its first user: each tab, a search and
// the detail panels of a selected booking.
// Reservations (one of them next to an inmate kept away), cells on hold, and the housing windows
// that show them.
void shootHousing() {
    db::Connection *jail = dtmCell->dbJail;
    // Bookings that have a cell, in a fixed order. The positions in this list decide below who
    // gets a reservation and who is kept apart.
    const auto housed = jail->rows(QStringLiteral("SELECT BOOKNO, KORVID, CELLKEY FROM TARVEX WHERE CELLKEY "
                                                  "IS NOT NULL AND CELLKEY <> 0 ORDER BY BOOKNO"));
    // Free beds of the current facility. The code is trimmed, because the stored setting may carry
    // trailing blanks.
    const auto freeBeds = jail->rows(QStringLiteral("SELECT B.CellKey, B.BedNo FROM CfgBed B JOIN CfgCell C "
                                                    "ON C.CellKey = B.CellKey WHERE B.Available = 1 AND "
                                                    "C.FacilityID = :F ORDER BY B.BedNo"),
                                     {{QStringLiteral("F"), dtmTarvex->xsFacilityID.trimmed()}});
    // Steps of three through the free beds spread the reservations over the cells. With ten beds
    // the picks are 0, 3, 6, 9, then 12 % 10 = 2 and 15 % 10 = 5. The loop also ends when either
    // list runs out.
    for (int i = 0; i < 6 && i < housed.size() && i < freeBeds.size(); ++i)
        dtmCell->ReserveCell(housed[i].value(0).toString(),
                             freeBeds[i * 3 % freeBeds.size()].value(0).toInt(),
                             freeBeds[i * 3 % freeBeds.size()].value(1).toInt());
    // The rows at index 6 and 7 are used here, and no earlier loop reserved a bed for them: it
    // stopped at index 5.
    if (housed.size() > 8) {
        // The seventh keeps the eighth away and is to move into the eighth's cell.
        jail->execute(
            QStringLiteral("INSERT INTO TVXKPFROM (BOOKNO, KORVID, KPF_MNINO, UNIQUEKEY) VALUES (:B, :K, "
                           ":E, :U)"),
            {{QStringLiteral("B"), housed[6].value(0)},
             {QStringLiteral("K"), housed[6].value(1)},
             {QStringLiteral("E"), housed[7].value(1)},
             {QStringLiteral("U"), NewUniqueKey()}});
        // Looks for any bed of the other inmate's cell that nobody has reserved, whether the
        // column is null or empty. Without one the reservation is left out, while the keep-from
        // row stays.
        const QVariant bed = jail->scalar(QStringLiteral("SELECT BedNo FROM CfgBed WHERE CellKey = :C AND "
                                                         "(ReserveBookFKey IS NULL OR ReserveBookFKey = '')"),
                                          {{QStringLiteral("C"), housed[7].value(2)}});
        if (!bed.isNull())
            dtmCell->ReserveCell(housed[6].value(0).toString(), housed[7].value(2).toInt(), bed.toInt());
    }
    // One cell in each dorm is put on hold: the lowest key among those with OnCell 0. An occupied
    // cell is not touched, and a dorm without an empty cell gets no hold.
    jail->execute(QStringLiteral("UPDATE CfgCell SET MaintenanceHold = 1, MaintenanceHoldComment = 'Broken "
                                 "window, glass ordered', "
                                 "MaintenanceHoldBy = 'John Quincy Doe', MaintenanceHoldDateTime = :AT WHERE "
                                 "CellKey IN (SELECT MIN(CellKey) "
                                 "FROM CfgCell WHERE OnCell = 0 GROUP BY DormCode)"),
                  {{QStringLiteral("AT"), QDateTime::currentDateTime()}});
    shootModal(
        QStringLiteral("66-CellReservation"),
        [] { ViewCellAssignment(TfrmTvxCellAssigment::TCellViewMode::Reserve); },
        [](QWidget *w) {
            // A cell with a reserved bed, so that the bed list shows it.
            auto *d = qobject_cast<TfrmTvxCellAssigment *>(w);
            // The bed list follows the cell the outer dataset stands on. The loop breaks as soon
            // as a reserved bed is found, which leaves both lists on the rows to be shown.
            for (d->QryCfgCell->first(); !d->QryCfgCell->eof(); d->QryCfgCell->next())
                if (d->qryCfgBed->locate(QStringLiteral("ReservedStatus"), QStringLiteral("Yes"))) break;
        });
    shootModal(QStringLiteral("67-ReservedCellListing"), [] { ViewReservedCells(); });
    shootModal(
        QStringLiteral("68-CellMaintenanceHold"), [] { ViewCellMaintenanceHold(); },
        [](QWidget *w) {
            // A dorm with a cell on hold.
            auto *m = qobject_cast<TfrmCellMaintenanceHold *>(w);
            // The same search by dorm: the cells follow the dorm, and the loop stops on the one
            // that has a cell on hold.
            for (m->qryCfgDorms->first(); !m->qryCfgDorms->eof(); m->qryCfgDorms->next())
                if (m->QryCfgCell->locate(QStringLiteral("Status"), QStringLiteral("Maintenance Hold")))
                    break;
        });
}

// The IDs menu: arm bands on a configured label stock (the choice of inmates, the label sheet as
// PDF), the ID card template choice and a card page, the label-printer
// labels of one booking.
void shootIdentifications() {
    db::Connection *jail = dtmTarvex->dbJAIL;
    // The label stock has a fixed key. Deleting it first lets the insert below work again on a
    // site where it is already stored.
    jail->execute(QStringLiteral("DELETE FROM CfgLabelPrinters WHERE UniqueKey = 'SHOTSHEET'"));
    jail->execute(QStringLiteral("INSERT INTO CfgLabelPrinters (UniqueKey, Description, PageWidth, PageHeight, MarginTop, "
                                 "MarginBottom, MarginLeft, MarginRight, ColumnCount, RowSpacing, Portrait, "
                                 "ColumnPositions) VALUES ('SHOTSHEET', 'Letter Sheet 3 Across', 8.5, 11, 0.5, 0.25, "
                                 "0.19, 0, 3, 0, 1, '0.19,2.94,5.69')"));
    // A site's own card templates are kept. One is added when there are none, as the template
    // window needs something to choose from.
    if (jail->scalar(QStringLiteral("SELECT COUNT(*) FROM CFGINMATEIDTEMPLATES")).toInt() == 0)
        jail->execute(QStringLiteral("INSERT INTO CFGINMATEIDTEMPLATES (UNIQUEKEY, TITLE, ColorValue, IDLAYOUT, MarginTop, "
                                     "MarginBottom, MarginLeft, MarginRight) VALUES ('SHOTCARD', 'INMATE', 255, "
                                     "'LANDSCAPE', 0, 0, 0, 0)"));
    db::DataSet *list = dtmTarvex->qryTarvex_MainGrid;
    list->first();
    // The last value is the key of the label stock stored above, which is how the arm bands find
    // their page layout. The ID cards further down are started with an empty key there.
    const TKvxReportLaunchContext c{dtmTarvex->xsTvxUserName, dtmTarvex->xsFacilityID, 0, QStringLiteral("SHOTSHEET")};
    const report::PreviewHandler before = pdfPreviews();
    // The label counts are answered by the session's responder; the choice of inmates is a window.
    g_pdfName = QStringLiteral("86b-ArmBandLabels");
    // The step is armed first, then the printing starts and opens the window with the choice.
    // Pressing its button closes it, and the labels go to the preview handler.
    stepModals({{QStringLiteral("86a-ArmBand-WhichInmates"), [](QWidget *w) {
                     if (auto *b = w->findChild<QPushButton *>(QStringLiteral("btnSecond"))) b->click();
                 }}});
    PrintMainMenuArmBands(c);
    g_pdfName = QStringLiteral("87c-IDCards");
    // Two windows come one after the other: the template is accepted, then the choice of inmates
    // is answered with its first button.
    stepModals({{QStringLiteral("87a-IDCard-Template"),
                 [](QWidget *w) {
                     if (auto *d = qobject_cast<QDialog *>(w)) d->accept();
                 }},
                {QStringLiteral("87b-IDCard-WhichInmates"), [](QWidget *w) {
                     if (auto *b = w->findChild<QPushButton *>(QStringLiteral("btnFirst"))) b->click();
                 }}});
    PrintMainMenuIDCards(false, {dtmTarvex->xsTvxUserName, dtmTarvex->xsFacilityID, 0, QString()});
    {
        g_pdfName = QStringLiteral("88-LabelPrinterLabel");
        // The label's columns of the first booking listed.
        db::DataSet *rows = dtmTarvex->qryGeneric;
        // A query object shared with the rest of the program. It is closed before it gets a new
        // statement, and closed again once the labels are printed, so that it does not stay open
        // on this one booking.
        rows->close();
        rows->setSql(QStringLiteral("SELECT * FROM TARVEX WHERE BOOKNO = :BOOKNO"));
        rows->setParam(QStringLiteral("BOOKNO"), list->fieldByName(QStringLiteral("BOOKNO"))->asString());
        rows->open();
        TdtmInmateIDLabelsForLabelPrinter labels;
        // The labels take their columns from the bound rows, so the query has to be open on the
        // booking before this, and stay open until the report is done.
        labels.Bind(rows);
        labels.PrintReport();
        rows->close();
    }
    report::setPreviewHandler(before);
}

// The demo's inmate on watch: the Housing page with an open and a suspended watch, the open
// watch's log as PDF, the Related Officer Log tab and one entry's dialog; then the foreign
// national's consulate notification window (closed unrecorded). The list's row is put back.
void shootDemoWatchAndConsulate(TfrmTvxMainMenu *w) {
    // May run by itself or between the other shots: it works on two bookings it looks up, and
    // restores responder, preview handler and row at its end.
    db::DataSet *list = dtmTarvex->qryTarvex_MainGrid;
    const db::Bookmark was = list->bookmark();
    // The booking sought has a watch that is suspended and not complete. MIN makes a null of "none
    // found", which the helper below turns into a message.
    const QVariant onWatch = dtmTarvex->dbJAIL->scalar(
        QStringLiteral("SELECT MIN(BookNo) FROM TvxWatchLog WHERE Complete = 0 AND Suspend = 1"));
    const QVariant foreign = dtmTarvex->dbJAIL->scalar(
        QStringLiteral("SELECT MIN(B.BOOKNO) FROM TARVEX B JOIN CFGINSCOUNTRYCODE C ON C.COUNTRYCODE = "
                       "B.INSCOUNTRYCODE WHERE C.Notification = 1"));
    YesResponder yes;
    ui::Responder *passing = ui::setResponder(&yes);
    const report::PreviewHandler before = pdfPreviews();
    // Opens the record view of one booking, runs the given shots in it and closes it. The shots
    // are passed on into the driver's step, and an edit still open is cancelled before the view is
    // left.
    auto open = [w, list](const QVariant &bookNo, const char *what,
                          std::function<void(TfrmTvxInmRecView *)> shots) {
        // A booking that is missing from the data or from the current list is reported and
        // skipped, so the other one still gets its pictures.
        if (bookNo.isNull() || !list->locate(QStringLiteral("BOOKNO"), bookNo)) {
            std::fprintf(stderr, "no demo booking %s\n", what);
            return;
        }
        ui::ModalDriver driver([what](const QString &m) { std::fprintf(stderr, "%s: %s\n", what, qPrintable(m)); });
        // Five minutes, as the step holds several windows and a printout and counts as one step
        // for the driver.
        driver.setPatience(5 * 60 * 1000);
        driver.then(QStringLiteral("frmTvxInmRecView"), [shots](ui::ModalWindow &m) {
            auto *rv = qobject_cast<TfrmTvxInmRecView *>(m.widget());
            shots(rv);
            if (dtmTarvex->xsJailTableInUse->isEditing()) dtmTarvex->xsJailTableInUse->cancel();
            dtmTarvex->xbViewMode = true; // leave without the close-time questions
            rv->reject();
        });
        w->UpdateActions();
        w->actViewInmate->trigger();
        driver.verify();
    };
    open(onWatch, "on watch", [](TfrmTvxInmRecView *rv) {
        TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
        showWatches(rv);
        db::DataSet *watches = dtmTarvex->qryTvxWatchLog;
        // Stops on a watch that is not suspended. The log printed below is that of the row
        // selected here, so the commands are updated again after the move.
        for (watches->first(); !watches->eof(); watches->next())
            if (!watches->fieldByName(QStringLiteral("Suspend"))->asBoolean()) break;
        rv->UpdateActions();
        save(rv, QStringLiteral("65e-RecordView-WatchesOpenAndSuspended"));
        g_pdfName = QStringLiteral("65f-WatchLogReport");
        // No picture, as the window has one from the earlier watch shots. All dates are ticked
        // before the button is pressed, so that the report is not cut down to the window's default
        // range.
        stepModals({{QString(), [](QWidget *d) {
                         if (auto *all = d->findChild<QCheckBox *>(QStringLiteral("chkAllDates"))) all->setChecked(true);
                         if (auto *ok = d->findChild<QPushButton *>(QStringLiteral("btnOk"))) ok->click();
                         else if (auto *dlg = qobject_cast<QDialog *>(d)) dlg->reject();
                     }}});
        f->btnPrintWatch->click();
        rv->NavigateTabs(tabOfficerLog);
        rv->UpdateActions();
        save(rv, QStringLiteral("60g-RecordView-RelatedOfficerLog"));
        shootModal(QStringLiteral("60h-OfficerLogEntry"), [f] { f->btnViewOfficerLog->click(); });
    });
    open(foreign, "of a foreign national", [](TfrmTvxInmRecView *rv) {
        save(rv, QStringLiteral("60i-RecordView-ForeignNational"));
        // No watches, also after an added one is cancelled.
        TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
        showWatches(rv);
        // The dialog for a new watch is opened and rejected at once. The picture after it shows
        // whether the page is still empty then.
        if (f->btnAddWatch->isEnabled()) {
            stepModals({{QString(), [](QWidget *d) {
                             if (auto *dlg = qobject_cast<QDialog *>(d)) dlg->reject();
                         }}});
            f->btnAddWatch->click();
        }
        save(rv, QStringLiteral("65g-RecordView-NoWatches"));
        rv->NavigateTabs(tabInfo);
        // Called on the record view directly, on its Info tab, and not through the button used in
        // the other shot.
        shootModal(QStringLiteral("60f-ConsulateNotification"), [rv] { rv->ConsulateNotification(); });
    });
    report::setPreviewHandler(before);
    ui::setResponder(passing);
    list->gotoBookmark(was);
}

// The demo site's code tables, with the signing of printouts off: the shots show the printouts'
// previews, and the signing windows have shots of their own.
void loadDemoCodes(const QString &siteDir) {
    // Has to run on a site that exists already, and in all the demo sites it comes before the
    // people are filled in, whose rows refer to these codes.
    site::loadCodeTables(siteDir, site::demoCodeTables(), QStringLiteral("demo-codes.txt"));
    site::setSignatureCapture(siteDir, false);
}

void shootMainWindow() {
    // The folder and all its databases are deleted when this function returns. What is opened on
    // them must be freed before that, which FreeAll() at the end does.
    QTemporaryDir dir;
    const QString siteDir = dir.path();
    try {
        site::SiteOptions options;
        // The user is created together with the site. The sign-in step below types the same name
        // and password, so both places have to be changed together.
        options.siteDir = siteDir;
        site::FirstUser admin;
        admin.userName = QStringLiteral("JDOE");
        admin.password = QStringLiteral("Corn-Field-42");
        admin.fullName = QStringLiteral("John Quincy Doe");
        site::createSite(options, nullptr, &admin);
        loadDemoCodes(siteDir);
        site::seedDemoInterviewForm(siteDir);
        // The tables, codes and the site's own form are in place before the demo data is written.
        // If any of these steps throws, this group of pictures is left out and main() goes on with
        // the next.
        site::fillDemoData(siteDir, demo::optionsForTotal(600, 7));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "demo site: %s\n", e.what());
        return;
    }
    // The search for the settings starts from the folder of this path, so the program reads the
    // temporary site instead of one installed on the machine. It is set back to empty at the end.
    TPelorinIni::SetExecutablePathForSearch(site::appDir(siteDir) + QStringLiteral("/tarvex"));
    PassingResponder boxes;
    // The one question that has to be answered Yes: shootNewBooking() would otherwise be stopped
    // before the record view opens.
    boxes.yes << QStringLiteral("Add a new Tarvex Record?");
    ui::Responder *previous = ui::setResponder(&boxes);
    ui::ModalDriver driver([](const QString &m) { std::fprintf(stderr, "sign-in: %s\n", qPrintable(m)); });
    // The record view stays open over its many shots, which on a busy machine takes minutes.
    driver.setPatience(10 * 60 * 1000);
    // Queued before the program is started below, because the sign-in window opens inside Start()
    // and blocks there.
    driver.then(QStringLiteral("frmLoginDialog"), [](ui::ModalWindow &w) {
        w.setText(QStringLiteral("edtUserName"), QStringLiteral("JDOE"));
        w.setText(QStringLiteral("edtPassword"), QStringLiteral("Corn-Field-42"));
        w.click(QStringLiteral("btnLogin"));
    });
    RegisterMainWindow(nullptr);
    TProgramStartup startup;
    // The start can report success without a main window, so both are tested. When either is
    // missing the pictures are skipped, but the cleaning up at the end still takes place.
    const bool ready = startup.Start() == TProgramStartup::Outcome::Ready && frmTvxMainMenu;
    // TVX_SHOTS_ONLY=watches: the demo's inmate on watch and its foreign national alone.
    if (ready && qgetenv("TVX_SHOTS_ONLY") == "watches") {
        if (frmTvxMainMenu->isMaximized()) frmTvxMainMenu->setGeometry(frmTvxMainMenu->screen()->availableGeometry());
        // The wide choice of current inmates is needed, since the helper looks for its two
        // bookings in the list as it stands. The change handler is called directly to load the
        // list for it.
        frmTvxMainMenu->SetTimeWindowItem(4); // all current inmates
        frmTvxMainMenu->pgctrlInmatesChange();
        shootDemoWatchAndConsulate(frmTvxMainMenu);
    } else if (ready) {
        TfrmTvxMainMenu *w = frmTvxMainMenu;
        // The window opens maximised; the virtual screen has no window manager to do it.
        if (w->isMaximized()) w->setGeometry(w->screen()->availableGeometry());
        QTabWidget *tabs = w->pgctrlInmates;
        const char *names[] = {"40-MainWindow-AllInmates", "41-MainWindow-Weekenders",
                               "42-MainWindow-Federal", "43-MainWindow-OtherJurisdictions",
                               "44-MainWindow-Released"};
        // Every tab over a week, so that each shows rows.
        w->SetTimeWindowItem(2);
        dtmTarvex->WaitForReleasedCount(); // the released tab's caption follows the others
        // The names are taken by the tab's position, so a tab added to the window needs an entry
        // in the list. The details are fetched for the row each tab starts on before its picture
        // is taken.
        for (int t = 0; t < tabs->count(); ++t) {
            tabs->setCurrentIndex(t);
            dtmTarvex->RefreshDetailTablesInUse();
            save(w, QLatin1String(names[t]));
            // The first and the released list get pictures of their hidden columns; the others are
            // left with one.
            if (t != 0 && t != 4) continue;
            // The list is wider than the screen: its other columns, a screen further right each.
            QScrollBar *across = w->fraInmGrid->wwdbgrdInmates->horizontalScrollBar();
            // setValue() stops at the maximum, so the loop ends: with a maximum of 1000 and a page
            // of 400 it visits 400, 800 and 1000. A list that fits has a maximum of 0 and gets no
            // further picture.
            for (int part = 1; across->value() < across->maximum(); ++part) {
                across->setValue(across->value() + across->pageStep());
                save(w, QStringLiteral("%1-%2").arg(QLatin1String(names[t])).arg(part));
            }
            across->setValue(0);
        }
        // A name search on all current inmates, with the first one's charges and bookings below.
        tabs->setCurrentIndex(0);
        w->SetTimeWindowItem(4);
        w->pgctrlInmatesChange();
        const QString last = dtmTarvex->qryTarvex_MainGrid->fieldByName(QStringLiteral("LNAME"))->asString();
        // The first two letters come from a person who is in the list, so the search is sure to
        // find at least one.
        w->fraTvxSearch->edtLastName->setText(last.left(2));
        w->fraTvxSearch->actApply->trigger();
        dtmTarvex->RefreshDetailTablesInUse();
        save(w, QStringLiteral("45-MainWindow-NameSearch"));
        // The search is cleared and applied again, because the shots that follow need the full
        // list and not the result of this one.
        w->fraTvxSearch->ClearAll();
        w->fraTvxSearch->actApply->trigger();
        // A booking with charges and previous bookings selected.
        db::DataSet *list = dtmTarvex->qryTarvex_MainGrid;
        // Looks for a booking that fills both lower panels. The details have to be fetched after
        // each move before they can be tested.
        for (list->first(); !list->eof(); list->next()) {
            dtmTarvex->RefreshDetailTablesInUse();
            if (!dtmTarvex->qryInmatesCharges->isEmpty() && !dtmTarvex->qryPrevBookings->isEmpty()) break;
        }
        save(w, QStringLiteral("46-MainWindow-DetailPanels"));
        // The same call locks and unlocks. The second one is needed, as the station would
        // otherwise stay locked for the rest of the pictures.
        w->LockOrUnlockStation();
        save(w, QStringLiteral("47-MainWindow-StationLocked"));
        w->LockOrUnlockStation();
        // The order of these calls matters in places: the incident entries show what
        // shootIncidents() stored, and the new booking and the release change who is in the list,
        // so they come late.
        shootRecordView(w);
        shootDemoWatchAndConsulate(w);
        shootPropertyRecord(w);
        shootIdentifications();
        shootArrestReports(w);
        shootScreenings(w);
        shootInterviews(w);
        shootIncidents(w);
        shootIncidentEntries(w);
        // The cell dialog for the booking selected, on the demo facility's dorms.
        dtmTarvex->xsTvxNO = list->fieldByName(QStringLiteral("BOOKNO"))->asString();
        // The cell dialog is not given a booking. It works on the number and name set here, which
        // therefore have to come from the same row.
        dtmTarvex->xsInmateFullName = list->fieldByName(QStringLiteral("LNAME"))->asString();
        shootModal(QStringLiteral("65-CellAssignment"), [] { ViewCellAssignmentForAssign(); });
        shootModal(QStringLiteral("66-CellHistoryOptions"),
                   [] { SetupCellHistoryReport(dtmTarvex->xsTvxUserName, dtmTarvex->xsFacilityID); });
        shootHousing();
        shootNewBooking(w);
        // The check-out's reason and time prompts.
        shootModal(QStringLiteral("80-CheckOutReason"), [w] {
            // The check-out object is used without a main-window command. The prompt is closed as
            // cancelled, so nobody is checked out by this.
            TdmCheckInOut checkInOut;
            TReasonInfo reason;
            checkInOut.TryGetCheckOutReason(reason, w);
        });
        shootModal(QStringLiteral("82-GroupCheckOut"), [] { ViewGroupCheckOut(); },
                   [](QWidget *w) { qobject_cast<TfrmGroupCheckOut *>(w)->dgrInmates->selectRow(1); });
        // Two inmates checked out for the group check-in and the log.
        {
            TdmCheckInOut checkInOut;
            TReasonInfo leave;
            leave.ReasonCode = 5;
            list->first();
            // The first two inmates leave at different times: two hours ago (3600 * 2 seconds) and
            // three hours ago. They are what the check-in window and the log below have to show.
            for (int i = 0; i < 2 && !list->eof(); ++i, list->next()) {
                // The current booking and person are set along with the list's row before the
                // check-out is made for it.
                dtmTarvex->xsTvxNO = list->fieldByName(QStringLiteral("BOOKNO"))->asString();
                dtmTarvex->xsTvxMNINO = list->fieldByName(QStringLiteral("KORVID"))->asString();
                checkInOut.CheckOutInmate(list, leave, QDateTime::currentDateTime().addSecs(-3600 * (i + 2)),
                                          false);
            }
            list->first();
        }
        shootModal(QStringLiteral("83-GroupCheckIn"), [] { ViewGroupCheckIn(); },
                   [](QWidget *w) { qobject_cast<TfrmCheckInGroup *>(w)->dgrInmates->selectRow(0); });
        shootModal(QStringLiteral("84-CheckInOutLogAllInmates"),
                   [] { TfrmCheckInOut::ViewCheckInOutAllInmates(); });
        // The window gets an empty value for the result and the present time as its suggestion.
        shootModal(QStringLiteral("81-CheckOutTime"), [] {
            QDateTime at;
            EnterTimeStampEx(QStringLiteral("Check Out"), QStringLiteral("Set time for Check Out."), at,
                             QDateTime::currentDateTime(), false);
        });
        shootHeadCountAndWorkLog(list);
        shootVisitation(list);
        shootRelease(w);
    }
    // The teardown goes backwards: the driver is checked, the program's modules are freed while
    // the responder can still answer a box, and the responder and the search path are put back
    // last.
    driver.verify();
    startup.FreeAll();
    ui::setResponder(previous);
    TPelorinIni::SetExecutablePathForSearch(QString());
}

} // namespace

// A stroke pattern of three words on a pad, `seed` varying its shape.
void signShotPad(capture::SignaturePad *pad, int seed) {
    // The pad must be capturing before points are sent to it, so callers press the box's edit
    // button first and call this afterwards.
    pad->setCapturing(true);
    // Three words, starting at x = 200, 720 and 1240. Each is 480 wide, which leaves gaps of 40
    // between them.
    for (int s = 0; s < 3; ++s) {
        for (int i = 0; i < 40; ++i) {
            // Runs from exactly 0 to exactly 1 over 40 points, hence the division by 39. It moves
            // the pen to the right and, through the factor 1 - t * 0.5, lets the wave shrink to
            // half its height by the end of the word.
            const double t = i / 39.0;
            pad->penPoint(QPoint(200 + s * 520 + int(t * 480),
                                 int(350 + 160 * std::sin(t * 9.0 + s + seed) * (1 - t * 0.5))));
        }
        // Lifts the pen, so the next word starts a new stroke instead of being joined to this one
        // by a line.
        pad->penUp();
    }
}

// A new site with the signature module on its jail database, for `shoot` (nothing when the site
// cannot be made).
void withSigningSite(const char *what, const std::function<void(TKvxSQLDatabase *jail, TdtmSignatures &)> &shoot) {
    // The site lives as long as this call. Whatever `shoot` wants to keep has to be copied to the
    // output folder before it returns.
    QTemporaryDir dir;
    const QString siteDir = dir.path();
    try {
        site::SiteOptions options;
        options.siteDir = siteDir;
        site::createSite(options, nullptr);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s site: %s\n", what, e.what());
        return;
    }
    TPelorinIni::SetExecutablePathForSearch(site::appDir(siteDir) + QStringLiteral("/tarvex"));
    {
        // The configuration object is declared first and so outlives the connection made with it.
        // The block ends the life of these objects before the search path is reset.
        TKvxConfigInfo info;
        TKvxSQLDatabase *jail = TKvxSQLDatabase::Create(nullptr, QStringLiteral("dbJAIL"), QStringLiteral("JAIL"), &info);
        TdtmSignatures signatures;
        // The signing windows reach the module through this global, not through an argument. It is
        // valid while `shoot` runs and cleared right after.
        dtmSignatures = &signatures;
        // Connection and both table names are set before `shoot` is called, so signed reports are
        // stored in the temporary site's jail database.
        signatures.SetConnection(jail);
        signatures.SetAttachmentTableName(QStringLiteral("TvxAttachments"));
        signatures.SetSignatureTableName(QStringLiteral("AttachmentSignatures"));
        shoot(jail, signatures);
        dtmSignatures = nullptr;
        delete jail;
    }
    TPelorinIni::SetExecutablePathForSearch(QString());
}

// Two signature boxes of signature report `key`: the inmate (1) and an officer (2).
void addShotBoxes(TdtmSignatures &signatures, const QString &key, const QString &officerCaption) {
    // The order here is the order of the boxes: the inmate first, the officer second. The callers
    // rely on it when they take the boxes by index.
    const QString captions[] = {QStringLiteral("Inmate"), officerCaption};
    // The rows get keys such as 40-0 and 40-1, while position and signature type count from 1.
    // `key` has to be that of a signature report already stored or about to be used.
    for (int i = 0; i < 2; ++i)
        signatures.dbCFG->execute(
            QStringLiteral("INSERT INTO CfgSignatureFields (UniqueKey, ReportTypeFKey, Pos, Caption, DeviceType, "
                           "SignatureField, BindingField, SignatureType, ComPort, Capture) VALUES (:K, :R, :P, "
                           ":C, 0, 'SIGNATUREIMAGE', 'BINDINGINFO', :T, 0, 1)"),
            {{QStringLiteral("K"), key + QStringLiteral("-%1").arg(i)}, {QStringLiteral("R"), key},
             {QStringLiteral("P"), i + 1}, {QStringLiteral("C"), captions[i]}, {QStringLiteral("T"), i + 1}});
}

// The signing window of a face sheet with the on-screen pad: the inmate's signature accepted, the
// officer's being written.
void shootSigning() {
    // The key 40 ties three things together: the stored report type, its two boxes and the call
    // that opens the window. A change in one place has to be made in all.
    withSigningSite("signing", [](TKvxSQLDatabase *, TdtmSignatures &signatures) {
        signatures.dbCFG->execute(QStringLiteral("INSERT INTO CfgSignatureReports (UniqueKey, ReportName, Used) VALUES "
                                                 "('40', 'Face Sheet', 1)"));
        addShotBoxes(signatures, QStringLiteral("40"), QStringLiteral("Booking Officer"));
        // A small report built in memory is enough, with three lines in its title band. It has to
        // outlive the window, which refers to it, and does so because the lambdas run inside this
        // function.
        report::Report rpt;
        rpt.name = QStringLiteral("rptFaceSheet");
        rpt.titleBand.height = 40;
        rpt.titleBand.addLabel(QStringLiteral("lblAgency"), {0, 0, 200, 8}, QStringLiteral("Demo County Sheriff's Office"));
        rpt.titleBand.addLabel(QStringLiteral("lblTitle"), {0, 10, 200, 10}, QStringLiteral("Booking Face Sheet"));
        rpt.titleBand.addLabel(QStringLiteral("lblName"), {0, 24, 200, 6},
                               QStringLiteral("Booking 2026-000412   SMITH, JOHN ALLEN   DOB 04/12/1988"));
        shootModal(
            QStringLiteral("33-SignatureReports"),
            [&] { CreateRBSignatureReport(QStringLiteral("Jail Signature Reports"), QStringLiteral("40"), rpt); },
            [&](QWidget *w) {
                // The window and its number of boxes are checked before the boxes are taken by
                // index. If something is missing the picture is still taken, but without
                // signatures.
                auto *form = qobject_cast<TfrmSignatureReporting *>(w);
                if (!form || form->Boxes.size() < 2) return;
                auto *inmate = static_cast<TfraSignatureTopaz1By5 *>(form->Boxes[0]);
                // Edit, write, accept: the pad takes points after the first click, and the last
                // one turns them into the signature shown.
                inmate->pbEditing->click();
                signShotPad(inmate->Pad(), 0);
                inmate->pbAccept->click();
                auto *officer = static_cast<TfraSignatureTopaz1By5 *>(form->Boxes[1]);
                // This box is left without accepting, so the picture shows a pad in use next to a
                // finished signature. The events afterwards let the strokes be painted.
                officer->pbEditing->click();
                signShotPad(officer->Pad(), 2);
                QCoreApplication::processEvents();
            });
    });
}

// The signing window of a site-defined form's report run by the outside report library (the
// stand-in): both signatures accepted and saved (answering No to closing), so that the library's
// viewer shows the report again with the stored signatures; then the signed PDF as kept.
void shootLibrarySigning() {
    // The process number keeps two runs on one machine from using the same file. It is removed at
    // the end of the function.
    const QString reportFile = QStringLiteral("%1/tvx-shot-intake-%2.rpt").arg(QDir::tempPath()).arg(QCoreApplication::applicationPid());
    {
        // The block closes the file, so that the whole text is on disk before the report library
        // reads it. The names in braces are filled in at run time.
        QFile f(reportFile);
        if (f.open(QIODevice::WriteOnly))
            f.write("Description: Intake Interview\n"
                    "DEMO COUNTY SHERIFF'S OFFICE - INTAKE INTERVIEW\n\n"
                    "Booking:     {BookNo}\nInmate:      SMITH, JOHN ALLEN\nInterviewer: Deputy R. HALE\n\n"
                    "1. Do you have any medical condition we should know of?   NO\n"
                    "2. Are you taking any medication?                         YES - insulin\n"
                    "3. Do you fear for your safety in this facility?          NO\n\n"
                    "Signatures:\n{Signatures:DocKey}\nEnd of interview.\n");
    }
    withSigningSite("library signing", [&](TKvxSQLDatabase *jail, TdtmSignatures &signatures) {
        // The signed document will be stored for this booking number, which is the same one the
        // report is started with below.
        signatures.SetAttachedToFKey(QStringLiteral("2026-000412"));
        signatures.dbCFG->execute(
            QStringLiteral("INSERT INTO CfgSignatureReports (UniqueKey, ReportName, ExportType, ReportDesigner, "
                           "SubReportParamNames, Used) VALUES ('9', 'Intake Interview', 0, 'C', 'DocKey', 1)"));
        // The boxes belong to report 9, stored just before, and the name DocKey in its row matches
        // the one in the report file's signature line.
        addShotBoxes(signatures, QStringLiteral("9"), QStringLiteral("Interviewing Officer"));
        // Saving leads to the question whether to close the window. No keeps it open, so that the
        // report can be photographed with its signatures.
        PassingResponder declineClosing; // "Do you want to close this form?": No
        ui::Responder *passing = ui::setResponder(&declineClosing);
        shootModal(
            QStringLiteral("33b-SignatureReportsLibrary"),
            [&] {
                CreateCRSignatureReport(QStringLiteral("Jail Signature Reports"), QStringLiteral("9"), reportFile, {},
                                        QStringLiteral("2026-000412"), QStringLiteral("BookNo"));
            },
            [&](QWidget *w) {
                auto *form = qobject_cast<TfrmSignatureReporting *>(w);
                if (!form || form->Boxes.size() < 2) return;
                // Both boxes are signed and accepted before the save. The pad's seed is 0 and then
                // 2, which gives the two signatures different shapes.
                for (int i = 0; i < 2; ++i) {
                    auto *box = static_cast<TfraSignatureTopaz1By5 *>(form->Boxes[i]);
                    box->pbEditing->click();
                    signShotPad(box->Pad(), i * 2);
                    box->pbAccept->click();
                }
                form->pbSave->click();
                // The viewer shows the report again through events after the save. Running the
                // loop for 400 ms gives it the time for that, and the picture is taken afterwards.
                QElapsedTimer t;
                t.start();
                while (t.elapsed() < 400)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            });
        ui::setResponder(passing);
        // The database is asked for the stored document as proof that the save worked. The site is
        // new, so the first row is the one just signed.
        const auto docs = jail->rows(QStringLiteral("SELECT UniqueKey FROM TvxAttachments"));
        if (docs.isEmpty()) {
            std::fprintf(stderr, "library signing: nothing was stored\n");
            return;
        }
        TdtmAttachments store;
        store.SetConnection(jail);
        store.SetTableName(QStringLiteral("TvxAttachments"));
        const QString name = g_out + QStringLiteral("/33c-SignedLibraryReport");
        QFile out(name + QStringLiteral(".pdf"));
        if (!out.open(QIODevice::WriteOnly)) return;
        // The file is written exactly as it was stored, not made again from the report, so the
        // pictures show what the site would keep.
        out.write(store.ReadAttachment(docs.first().value(0).toString()));
        out.close();
        g_saved << name + QStringLiteral(".pdf");
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), QStringLiteral("-f"),
                           QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), name + QStringLiteral(".pdf"),
                           name});
    });
    // The report file lies outside the site's temporary folder and is not deleted with it.
    QFile::remove(reportFile);
}

// Each roster of a demo site as PDF, and its first pages as PNG (pdftoppm), to be read as a
// records clerk reads them.
void shootRosters() {
    // A site of its own, filled with the same arguments as the one for the main window but without
    // a user, as the report modules are used here without signing in.
    QTemporaryDir dir;
    const QString siteDir = dir.path();
    try {
        site::SiteOptions options;
        options.siteDir = siteDir;
        site::createSite(options, nullptr);
        loadDemoCodes(siteDir);
        site::fillDemoData(siteDir, demo::optionsForTotal(600, 7));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "roster site: %s\n", e.what());
        return;
    }
    TPelorinIni::SetExecutablePathForSearch(site::appDir(siteDir) + QStringLiteral("/tarvex"));
    PassingResponder boxes;
    ui::Responder *previous = ui::setResponder(&boxes);
    // The handler below holds a reference to this variable. It has to be set before each report,
    // and the handler must be replaced before the variable goes out of scope.
    QString name;
    const report::PreviewHandler before = report::setPreviewHandler(
        [&name](const report::Document &doc, const report::PreviewOptions &) {
            const QString pdf = g_out + '/' + name + QStringLiteral(".pdf");
            if (!report::writePdf(doc, pdf)) return;
            g_saved << pdf;
            QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("90"), QStringLiteral("-png"),
                                                          QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                          QStringLiteral("2"), pdf, g_out + '/' + name});
            // The first roster in the preview window, at a small and at the actual zoom.
            if (name != QLatin1String("80-RosterByNameLong")) return;
            // The preview window is built inside the handler while the document is valid. It is
            // not modal, so it needs no timer: it is shown, photographed at two zoom levels and
            // destroyed.
            report::PreviewWindow w(doc, {});
            w.resize(1366, 740);
            w.show();
            for (int percent : {65, 100}) {
                w.viewer()->setZoomPercent(percent);
                save(&w, QStringLiteral("80p-RosterPreview-%1").arg(percent));
            }
        });
    {
        TdtmInmNameLongRpt m;
        m.xsTvxUserName = QStringLiteral("JDOE");
        // The reports of the next lines share this connection, so it is opened once if the module
        // has not done so.
        if (!m.dbJail->isOpen()) m.dbJail->open();
        const QString faci = m.dbJail->scalar(QStringLiteral("SELECT TOP 1 FACICODE FROM TARVEX")).toString();
        m.xsFacilityID = faci;
        db::Params p;
        // The parameter has the name used in the condition passed to the report below; the two
        // have to match.
        p.set(QStringLiteral("FaciCode1"), faci);
        name = QStringLiteral("80-RosterByNameLong");
        m.PrintInmateLong(false, QStringLiteral("AND ( FaciCode = :FaciCode1)"), p, true);
        name = QStringLiteral("81-RosterByNameLongReleased");
        m.PrintInmateLong(true, QStringLiteral("AND ( FaciCode = :FaciCode1)"), p, true);
        // The ranges end on the last dates found in the data rather than today, so they contain
        // rows whenever the demo data was dated.
        const QDateTime lastBooked = m.dbJail->scalar(QStringLiteral("SELECT MAX(BOOKDATE) FROM TARVEX")).toDateTime();
        const QDateTime lastReleased = m.dbJail->scalar(QStringLiteral("SELECT MAX(RELDATE) FROM TVXHISTO")).toDateTime();
        // Gives the day `back` days before a date as text, month first: 10 back from 03/14/2024 is
        // 03/04/2024.
        auto day = [](const QDateTime &d, int back) { return d.date().addDays(-back).toString(QStringLiteral("MM/dd/yyyy")); };
        TdtmBookDateActOrInActLongRpt b;
        b.xsTvxUserName = QStringLiteral("JDOE");
        b.xsFacilityID = faci;
        name = QStringLiteral("82-RosterByBookingDate");
        // From midnight to 23:59, so both the first and the last day are covered as a whole.
        b.PrintRange(roBoth, day(lastBooked, 10), QStringLiteral("00:00"), day(lastBooked, 0), QStringLiteral("23:59"));
        TdtmInmateReleaseDateLongRpt r;
        r.xsTvxUserName = QStringLiteral("JDOE");
        r.xsFacilityID = faci;
        name = QStringLiteral("83-RosterByReleaseDateLong");
        r.PrintRange(false, day(lastReleased, 10), QStringLiteral("00:00"), day(lastReleased, 0), QStringLiteral("23:59"));
        // The same range once more, with the first argument true for the short form.
        name = QStringLiteral("84-RosterByReleaseDateShort");
        r.PrintRange(true, day(lastReleased, 10), QStringLiteral("00:00"), day(lastReleased, 0), QStringLiteral("23:59"));
        TdtmCheckInOutReport c;
        c.xsTvxUserName = QStringLiteral("JDOE");
        c.xsFacilityID = faci;
        name = QStringLiteral("85-CheckInOutReport");
        c.PrintRange(cirAllRows);
        TdtmWeekenderAbsenceRpt w;
        w.xsTvxUserName = QStringLiteral("JDOE");
        w.xsFacilityID = faci;
        name = QStringLiteral("86-AbsenceReportAll");
        w.WeekenderPrint(3);
        name = QStringLiteral("87-WeekenderRosterBoth");
        // The weekenders are taken over 3000 days, a little more than eight years, because there
        // may be few of them in the last days.
        w.PrintWeekenderRoster(wrBoth, day(lastBooked, 3000), QStringLiteral("00:00"), day(lastBooked, 0),
                               QStringLiteral("23:59"));
        // The checked-out reason report over the demo site's last ten days, every reason ticked.
        struct Master : IReportMaster, IUserInformation, IPrimaryAgencyInfoProvider {
            // One object plays all three roles the report window asks for, and is passed three
            // times below. Its connection and facility are filled in before the window is built.
            db::Connection *connection = nullptr;
            QString faci;
            db::Connection *GetDatabaseConnection() override { return connection; }
            void GetFacility(TFacilityInformation &f) override { f = {QStringLiteral("Demo County Jail"), faci}; }
            void GetCurrentUser(TUserInformation &u) override { u = {QStringLiteral("JDOE"), QStringLiteral("7")}; }
            const QImage *GetLogoAsJpeg() override { return nullptr; }
            QString GetAgencyName() override { return QStringLiteral("WESTBROOK COUNTY SHERIFF'S OFFICE"); }
        } master;
        master.connection = m.dbJail;
        master.faci = faci;
        {
            TfrmCheckedOutReport reasons(&master, &master, &master);
            // The window is used without being shown. Every reason is ticked and the dates are set
            // before the print button is pressed, which sends the report to the handler.
            reasons.btnSelectAll->click();
            reasons.dtpStartingDate->setDate(lastBooked.date().addDays(-10));
            // One day past the last booking, so that check-outs later than that date's start are
            // still inside the range.
            reasons.dtpEndingDate->setDate(lastBooked.date().addDays(1));
            name = QStringLiteral("89-CheckedOutReasonReport");
            reasons.btnPrint->click();
        }
        TdtmInmCheckInOutLog l;
        l.xsTvxUserName = QStringLiteral("JDOE");
        name = QStringLiteral("88-InmateCheckInOutLog");
        // The log is printed for one booking that is still in the list and has at least one
        // check-out. The inner query supplies it.
        l.PrintLog(
            clAll, false,
            m.dbJail
                ->scalar(QStringLiteral("SELECT TOP 1 C.BookNo FROM CheckInOut C INNER JOIN TARVEX T ON "
                                        "T.BookNo = C.BookNo WHERE C.CheckOutTime IS NOT NULL"))
                .toString());
    }
    // The handler that refers to the local name is taken out while that name still exists.
    report::setPreviewHandler(before);
    ui::setResponder(previous);
    TPelorinIni::SetExecutablePathForSearch(QString());
}

// Site-defined forms and the printable jail forms: a classification interview shown from its stored
// layout, then laid out in the form designer beside it; three jail forms of a booking as PDF.
void shootSiteDefinedForms() {
    // The folder has to outlive the modules below, which keep databases in it open until they are
    // destroyed at the end of the function.
    QTemporaryDir dir;
    try {
        site::SiteOptions options;
        options.siteDir = dir.path();
        site::createSite(options, nullptr);
        loadDemoCodes(dir.path());
        site::fillDemoData(dir.path(), demo::optionsForTotal(50, 11));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "forms site: %s\n", e.what());
        return;
    }
    TPelorinIni::SetExecutablePathForSearch(site::appDir(dir.path()) + QStringLiteral("/tarvex"));
    PassingResponder boxes;
    ui::Responder *previous = ui::setResponder(&boxes);
    // These modules are local objects, while the program's code reaches them through the globals.
    // Each global is set as soon as its module exists, since the next module may look at it while
    // it is built.
    TdtmSharedINI settings;
    dtmSharedINI = &settings;
    TdtmMastCfg mast;
    dtmMastCfg = &mast;
    TdtmJAILCFG jailCfg;
    dtmJAILCFG = &jailCfg;
    TdtmTarvex tarvex;
    dtmTarvex = &tarvex;
    tarvex.xsTvxUserName = QStringLiteral("JDOE");
    TdtmUserDefForms store;
    dtmUserDefForms = &store;
    // Everything that can throw is inside this block, so the globals below are cleared in each
    // case before the modules are destroyed.
    try {
        db::Connection *jail = tarvex.dbJAIL;
        if (!jail->isOpen()) jail->open();
        // Facility and booking come from the same first row by booking number, so the forms are
        // asked for a booking of that facility.
        const QString faci = jail->scalar(QStringLiteral("SELECT TOP 1 FACICODE FROM TARVEX ORDER BY BOOKNO")).toString();
        const QString bookNo = jail->scalar(QStringLiteral("SELECT TOP 1 BOOKNO FROM TARVEX ORDER BY BOOKNO")).toString();
        tarvex.xsFacilityID = faci;
        QString name;
        const report::PreviewHandler before =
            report::setPreviewHandler([&name](const report::Document &doc, const report::PreviewOptions &) {
                const QString pdf = g_out + '/' + name + QStringLiteral(".pdf");
                if (!report::writePdf(doc, pdf)) return;
                g_saved << pdf;
                QProcess::execute(QStringLiteral("pdftoppm"),
                                  {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), QStringLiteral("-f"),
                                   QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf, g_out + '/' + name});
            });
        int n = 0;
        // Three of the known forms are picked out; the rest are passed over. The handler stored
        // with each is handed on when it is printed.
        for (const auto &[handler, form] : JailFormEntries()) {
            if (form != TJailForm::InmVisitorsList && form != TJailForm::PhysicalInfo && form != TJailForm::Protective)
                continue;
            // Counts the forms that are printed and not the entries looked at, so the files are
            // numbered 1 to 3 without gaps. The Protective form gets no booking number.
            name = QStringLiteral("120-JailForm-%1").arg(++n);
            PrintJailFormEntry(form, faci, form == TJailForm::Protective ? QString() : bookNo, false, handler);
        }
        // The next part makes no printouts. The handler refers to `name` in this block and is
        // taken out before that goes away.
        report::setPreviewHandler(before);

        // The form type's bindable fields and a stored interview.
        db::Connection *cfg = store.dbCfg;
        if (!cfg->isOpen()) cfg->open();
        cfg->execute(QStringLiteral("INSERT INTO cfg_userdef_formtype (uniquekey, form_type, form_name) VALUES "
                                    "('UDF1', 1, 'Classification Interview')"));
        // Each kind of control used below has a field here. The names must match the field given
        // to the control, or the designer would have nothing to offer for it.
        const QList<QPair<const char *, int>> fields{{"CHARGES", ufkText},   {"PRIORS", ufkText},
                                                     {"NOTES", ufkMemo},     {"GANG", ufkComboBox},
                                                     {"MEDICAL", ufkCheckBox}, {"INTERVIEWED", ufkDateTime},
                                                     {"OFFICER", ufkLookup}};
        // The fields are numbered UDFF1 to UDFF7, and all of them point to the form type UDF1
        // stored just above.
        int key = 0;
        for (const auto &[field, kind] : fields)
            cfg->execute(QStringLiteral("INSERT INTO cfg_userdef_formfields (uniquekey, userdef_formtype_fkey, "
                                        "sel_fieldname, sel_fieldtype) VALUES (:U, 'UDF1', :F, :T)"),
                         {{QStringLiteral("U"), QStringLiteral("UDFF%1").arg(++key)},
                          {QStringLiteral("F"), QLatin1String(field)},
                          {QStringLiteral("T"), kind}});
        // The layout is built in memory as a tree of components, the way a stored form is read.
        // Its class and name are those of the interview window.
        TKvxFormComponent root;
        root.ClassName = QStringLiteral("TfrmClassificationInterview");
        root.Name = QStringLiteral("frmClassificationInterview");
        auto add = [](TKvxFormComponent &parent, const char *cls, const char *cname, QRect r) {
            return AddKvxFormControl(parent, QLatin1String(cls), QLatin1String(cname), r);
        };
        auto label = [&](const char *cname, const char *caption, QRect r) {
            add(root, "TLabel", cname, r)->setValue(QStringLiteral("Caption"), QLatin1String(caption));
        };
        // Adds a control and ties it to a column through its DataField property. It returns the
        // control, so that properties such as the entries of a list can be set on it.
        auto bound = [&](TKvxFormComponent &parent, const char *cls, const char *cname, const char *field, QRect r) {
            TKvxFormComponent *c = add(parent, cls, cname, r);
            c->setValue(QStringLiteral("DataField"), QLatin1String(field));
            return c;
        };
        label("lblCharges", "Current charges", {16, 16, 120, 16});
        bound(root, "TDBEdit", "edtCharges", "CHARGES", {144, 12, 280, 21});
        label("lblPriors", "Prior incarcerations", {16, 44, 120, 16});
        bound(root, "TDBEdit", "edtPriors", "PRIORS", {144, 40, 120, 21});
        label("lblGang", "Gang affiliation", {16, 72, 120, 16});
        bound(root, "TDBComboBox", "cboGang", "GANG", {144, 68, 160, 21})
            ->setStrings(QStringLiteral("Items.Strings"), {QStringLiteral("None claimed"), QStringLiteral("Claimed"),
                                                          QStringLiteral("Validated")});
        // The positions of the controls inside the group count from the group's own corner: 12, 24
        // there is 28, 128 on the form.
        TKvxFormComponent *health = add(root, "TGroupBox", "grpHealth", {16, 104, 408, 120});
        health->setValue(QStringLiteral("Caption"), QStringLiteral("Health and safety"));
        bound(*health, "TDBCheckBox", "chkMedical", "MEDICAL", {12, 24, 260, 17})
            ->setValue(QStringLiteral("Caption"), QStringLiteral("Needs medical attention before housing"));
        bound(*health, "TDBMemo", "memNotes", "NOTES", {12, 48, 384, 60});
        label("lblInterviewed", "Interviewed", {16, 240, 120, 16});
        bound(root, "TwwDBDateTimePicker", "dtpInterviewed", "INTERVIEWED", {144, 236, 160, 21});
        label("lblOfficer", "Interviewing officer", {16, 268, 120, 16});
        bound(root, "TwwDBLookupCombo", "cboOfficer", "OFFICER", {144, 264, 200, 21})
            ->setValue(QStringLiteral("Tag"), 1);

        // A plain dialog stands in for the interview window and carries its object name and title.
        // It is shown without a modal loop, so the designer can be used next to it.
        QDialog host;
        host.setObjectName(QStringLiteral("frmClassificationInterview"));
        host.setWindowTitle(QStringLiteral("Classification Interview"));
        auto *layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *scroll = new QScrollArea(&host);
        scroll->setObjectName(QStringLiteral("sbxClassificationForm"));
        // Created without a parent; the scroll area takes it over when it is set as its widget.
        // The controls are built into it before that.
        auto *content = new QWidget;
        content->setMinimumSize(460, 320);
        BuildKvxFormChildren(root, content);
        scroll->setWidget(content);
        layout->addWidget(scroll);
        host.resize(480, 340);
        host.move(10, 40);
        host.show();
        save(&host, QStringLiteral("121-StoredInterviewForm"));

        // The designer's look-up refers to this dataset and the source below, so they are declared
        // before it is opened and stay until it is freed.
        db::DataSet employees(jail);
        employees.setObjectName(QStringLiteral("tblEmpMast"));
        TKvxUserFormLookup lookup = EmployeeFormLookup(&employees);
        db::DataSource source;
        source.setObjectName(QStringLiteral("dsDataSource"));
        // The designer works on both sides at once: on the component tree and on the live controls
        // made from it. The dialog is its parent and will destroy it.
        auto *designer = new TKvxFormDesigner(&root, content, &host);
        ShowUserDefinedFormDesigner(designer, content, 1, &lookup, &source);
        if (TfrmUserDefForms *w = UserDefinedFormDesigner()) {
            w->move(host.frameGeometry().right() + 12, 40);
            w->pgcMain->setCurrentIndex(2);
            // Places a new edit box on the form. It gets the name DBEdit1, under which it is
            // looked up for the last picture.
            designer->PlaceControl(QStringLiteral("TDBEdit"), QPoint(304, 40));
            // The selection decides what each picture shows: marks on the form in the first one,
            // and the properties of the selected control in the two of the designer window.
            designer->Select(root.find(QStringLiteral("edtCharges")), true);
            save(&host, QStringLiteral("122-InterviewBeingDesigned"));
            designer->Select(root.find(QStringLiteral("memNotes")));
            save(w, QStringLiteral("123-FormDesigner"));
            designer->Select(root.find(QStringLiteral("DBEdit1")));
            save(w, QStringLiteral("124-FormDesigner-DataField"));
        }
        // The designer is freed while the dialog, the tree and the look-up still exist, as it
        // holds pointers to all of them.
        FreeUserDefinedFormDesigner();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "forms: %s\n", e.what());
    }
    // Cleared before the modules are destroyed on return, so no global is left pointing at one of
    // them. The later ones are cleared first.
    dtmUserDefForms = nullptr;
    dtmTarvex = nullptr;
    dtmJAILCFG = nullptr;
    dtmMastCfg = nullptr;
    dtmSharedINI = nullptr;
    ui::setResponder(previous);
}

// The capture windows: a page scanned from SANE's test device, a recording fed by the tool, the
// camera configuration with a network camera chosen, and the camera window in frontal mode on a
// generated frame.
void shootCapture() {
    // A private configuration folder makes the run independent of the scanners set up on the
    // machine.
    QTemporaryDir sane;
    {
        // This file lists the backends SANE loads. With "test" alone it offers the simulated
        // device, which delivers a page without hardware. The block closes the file before it is
        // read.
        QFile conf(sane.filePath(QStringLiteral("dll.conf")));
        if (conf.open(QIODevice::WriteOnly)) conf.write("test\n");
    }
    // Set before the first scanner window, because the library reads the variable when it is
    // initialised.
    qputenv("SANE_CONFIG_DIR", sane.path().toLocal8Bit());
    {
        TfrmScanImage scanner;
        scanner.show();
        // The scan is started by its command and the picture is taken after it, so the page is on
        // show.
        scanner.actScanImage->trigger();
        save(&scanner, QStringLiteral("95a-ScanImage"));
    }
    {
        TfrmScanImage empty;
        // The list of sources is emptied by hand before the window is shown, to get the view of a
        // machine without a scanner.
        empty.SetSources({});
        empty.show();
        save(&empty, QStringLiteral("95b-ScanImage-NoScanner"));
    }
    {
        // The recorder is given a function that supplies its input, so no microphone is needed.
        // The buffer belongs to the owner passed in and holds 22050 * 65 + 9000 = 1,442,250 bytes
        // of one value.
        TfrmSoundRcr recorder(nullptr, [](QObject *owner) -> QIODevice * {
            auto *b = new QBuffer(owner);
            b->setData(QByteArray(22050 * 65 + 9000, char(128)));
            b->open(QIODevice::ReadOnly);
            return b;
        });
        recorder.edFilename->setText(QStringLiteral("Visit with attorney"));
        recorder.mmComments->setPlainText(QStringLiteral("Recorded at the request of Sgt. Ellis."));
        recorder.show();
        // Start, stop and the timer's handler are called directly. Nothing waits for real time to
        // pass, and the last call brings the display up to date before the picture.
        recorder.btnRecordClick();
        recorder.btnStopClick();
        recorder.tmrMediaTimer();
        save(&recorder, QStringLiteral("95c-AudioRecorder"));
    }
    // The camera windows need a site for their settings. The windows above do not, so they have
    // their pictures even when this site cannot be made.
    QTemporaryDir dir;
    try {
        site::SiteOptions options;
        options.siteDir = dir.path();
        site::createSite(options, nullptr);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "capture site: %s\n", e.what());
        return;
    }
    TPelorinIni::SetExecutablePathForSearch(site::appDir(dir.path()) + QStringLiteral("/tarvex"));
    {
        TKvxConfigInfo info;
        // Owned here and closed at the end of the block, after the two camera windows inside it.
        // `info` is declared before it and lasts longer.
        std::unique_ptr<TKvxSQLDatabase> cfg(
            TKvxSQLDatabase::Create(nullptr, QStringLiteral("dbCFG"), QStringLiteral("CFG"), &info));
        const QString agency = QStringLiteral("CSHT"), agencyKey = QStringLiteral("AGENCYCAPTURESHOTS0001");
        // The camera belongs to an agency by key, while the windows are given the agency's
        // abbreviation. Both rows have to agree for the camera to be found.
        cfg->execute(QStringLiteral("INSERT INTO CFGAGNCY (ORG_ABBREV, ORG, IS_PRIMARY, UNIQUEKEY) VALUES (:A, "
                                    "'Capture shots', 0, :K)"),
                     {{QStringLiteral("A"), agency}, {QStringLiteral("K"), agencyKey}});
        cfg->execute(QStringLiteral("INSERT INTO CfgIPCamera (UniqueKey, AgencyFKey, CameraName, CameraURL, UserName, "
                                    "Password, RotationAngle) VALUES ('CAMSHOT1', :A, 'Sallyport', "
                                    "'http://10.20.0.15/video.mjpg', 'booking', 'Gate-7731', 0)"),
                     {{QStringLiteral("A"), agencyKey}});
        {
            // The same window is used for both pictures: first with the network camera, whose name
            // is the one stored above, then with a local device from the list of devices set here.
            TfrmVideoCaptureConfig config(nullptr, cfg.get(), agency);
            config.SetVideoDevicesText(QStringLiteral("Integrated Webcam\r\n"));
            config.SetDeviceName(QStringLiteral("Sallyport"));
            config.show();
            save(&config, QStringLiteral("96a-VideoCaptureConfig-IPCamera"));
            config.SetDeviceName(QStringLiteral("Integrated Webcam"));
            // The sizes and formats are set by hand, each with its first entry chosen, because
            // there is no real camera to ask. They come after the device name, since choosing a
            // device may clear them.
            config.SetVideoSizes({QStringLiteral("640x480"), QStringLiteral("1280x720")}, 0);
            config.SetVideoSubtypes({QStringLiteral("YUYV"), QStringLiteral("MJPG")}, 0);
            save(&config, QStringLiteral("96b-VideoCaptureConfig-Local"));
        }
        {
            TfrmVideoFrameCapture camera(nullptr, cfg.get(), agency);
            camera.AnsiNistFrontal = true;
            // The grabber takes its pictures from the frames handed to it below instead of a
            // device. This is set before the window is shown, when it would otherwise start the
            // camera.
            camera.VideoGrabber()->VideoSource = TKvxVideoGrabber::vsFrames;
            camera.show();
            QImage frame(640, 480, QImage::Format_RGB32);
            QPainter p(&frame);
            QLinearGradient wall(0, 0, 0, 480);
            wall.setColorAt(0, QColor(150, 160, 175));
            wall.setColorAt(1, QColor(95, 105, 120));
            p.fillRect(frame.rect(), wall);
            p.setBrush(QColor(205, 170, 140));
            p.setPen(Qt::NoPen);
            p.drawEllipse(QRect(220, 110, 200, 250));
            p.setBrush(QColor(60, 70, 90));
            p.drawRect(QRect(170, 360, 300, 120));
            // The painting is finished before the image is handed on as a frame.
            p.end();
            camera.VideoGrabber()->GiveFrame(frame);
            save(&camera, QStringLiteral("97a-VideoFrameCapture-Frontal"));
            // Stops at the frame given last, so the second picture shows the window in its frozen
            // state with the same image.
            camera.Freeze();
            save(&camera, QStringLiteral("97b-VideoFrameCapture-Frozen"));
        }
    }
    TPelorinIni::SetExecutablePathForSearch(QString());
}

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    // A fixed style gives the same look on each machine, whatever desktop theme is installed.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarvex Module"));
    QApplication::setApplicationVersion(QStringLiteral(TVX_VERSION));
    // The one argument is the output folder; without it a folder next to where the tool was
    // started is used. Paths are built from it everywhere, so it is set before the first shot.
    g_out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    // Creates missing parent folders as well, and does nothing when the folder exists.
    QDir().mkpath(g_out);
    // TVX_SHOTS_ONLY=watches: the demo's watch, officer log and consulate windows alone.
    if (qgetenv("TVX_SHOTS_ONLY") == "watches") {
        // The schemas have to be loaded before a site can be created. The short runs do it here;
        // the full run does it further down.
        site::loadSchemas();
        shootMainWindow();
        QTextStream out(stdout);
        for (const QString &s : g_saved) out << s << '\n';
        return 0;
    }
    // TVX_SHOTS_ONLY=capture: the capture windows alone.
    if (qgetenv("TVX_SHOTS_ONLY") == "capture") {
        // This run makes no site for the prompts, so it takes far less time than the full one. The
        // same holds for the signing run below.
        site::loadSchemas();
        shootCapture();
        QTextStream out(stdout);
        for (const QString &s : g_saved) out << s << '\n';
        return 0;
    }
    // TVX_SHOTS_ONLY=signing: the signing windows alone.
    if (qgetenv("TVX_SHOTS_ONLY") == "signing") {
        site::loadSchemas();
        shootSigning();
        shootLibrarySigning();
        QTextStream out(stdout);
        for (const QString &s : g_saved) out << s << '\n';
        return 0;
    }

    // A temporary SQLite site for the cell-range prompt.
    QTemporaryDir siteDir;
    // The folder and the options live until the end of main(), as the connections made later refer
    // to them. Each of the larger groups of shots makes a site of its own besides.
    site::SiteOptions options;
    options.siteDir = siteDir.path();
    try {
        // The order matters: the schemas come before the site, the site before its rows, and the
        // search path is set once the site is complete. An error in any of these ends the run with
        // 1, because the prompts below depend on them.
        RegisterCellDescriptionFunction();
        site::loadSchemas();
        site::createSite(options);
        fillSite(options);
        {
            loadDemoCodes(options.siteDir);
            db::Connection jail;
            jail.setConnectionString(site::programConnectionString(options, QStringLiteral("JAIL")));
            jail.open();
            // Two facilities, so that the facility windows further down have a choice. MAIN is the
            // one the cells were stored for.
            jail.execute(
                QStringLiteral("INSERT INTO CFGFACI (FACILITYID, FACILITYDESC, UNIQUEKEY) VALUES ('MAIN', "
                               "'Main Jail', 'FACIMAIN00000000000001'), ('WORK', 'Work Release Center', "
                               "'FACIWORK00000000000001')"));
        }
        // The user whom the change-password windows are opened for. It must exist in the site, as
        // the dialog looks it up.
        site::UserOptions u;
        u.userName = QStringLiteral("JDOE");
        u.password = QStringLiteral("Corn-Field-42");
        u.fullName = QStringLiteral("John Quincy Doe");
        site::addUser(options.siteDir, u);
        fillIndexes(options);
        TPelorinIni::SetExecutablePathForSearch(site::appDir(options.siteDir) + QStringLiteral("/tarvex"));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "site: %s\n", e.what());
        return 1;
    }
    // Program code that asks for a database by its id gets a new connection to this site. The
    // lambda keeps a reference to `options`, which is valid because both last until main()
    // returns.
    SetProgramConnectionFactory([&options](const QString &programId) {
        auto c = std::make_unique<db::Connection>();
        c->setConnectionString(site::programConnectionString(options, programId));
        return c;
    });

    // A fixed moment, so that this picture is the same from one run to the next.
    const QDateTime now(QDate(2024, 3, 14), QTime(9, 41));

    // The empty value is where the result would go. The window is rejected, so what it holds
    // afterwards is not used.
    shootModal(QStringLiteral("01-TimeStampEntry"), [&] {
        QDateTime dt;
        EnterTimeStampEx(QStringLiteral("Check Inmate In"),
                         QStringLiteral("Enter the date and time the inmate returned to the facility."), dt,
                         now, false);
    });
    shootModal(QStringLiteral("02-DateEntry"), [] {
        EnterDate(QStringLiteral("Projected Release Date"),
                  QStringLiteral("Enter the projected release date."), QDate(2024, 4, 2));
    });
    shootModal(QStringLiteral("03-DateRangeEntry"), [] {
        QDate s(2024, 3, 1), e(2024, 3, 31);
        EnterDateRange(QStringLiteral("Booking Roster"), QStringLiteral("Bookings between:"), s, e);
    });
    shootModal(QStringLiteral("04-DateRangeEntry-long"), [] {
        QDate s(2024, 3, 1), e(2024, 3, 31);
        EnterDateRange(
            QStringLiteral("Released Inmates"),
            QStringLiteral("Enter the first and the last release date of the report. Inmates released "
                           "on either date are included. The report lists every release of the "
                           "facility in that range, with the release type and the officer."),
            s, e);
    });
    shootModal(QStringLiteral("05-DateTimeRangeEntry"), [] {
        QDateTime s, e;
        EnterDateTimeRange(QStringLiteral("Check-Out Log"),
                           QStringLiteral("Enter the range of check-outs to print."), s, e);
    });
    // Window and values are split between the two functions: the first builds it and blocks, the
    // second fills it when it is on screen. Date and time are separate controls, and the time
    // carries the day 1899-12-30.
    shootModal(
        QStringLiteral("06-DateTimeEntry"),
        [] {
            TfrmDateTimeEntry frm;
            frm.exec();
        },
        [](QWidget *w) {
            auto *f = static_cast<TfrmDateTimeEntry *>(w);
            f->edtFromDate->setValue(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
            f->edtToDate->setValue(QDateTime(QDate(2024, 3, 31), QTime(0, 0)));
            f->edtFromTime->setValue(QDateTime(QDate(1899, 12, 30), QTime(6, 0)));
            f->edtToTime->setValue(QDateTime(QDate(1899, 12, 30), QTime(18, 0)));
        });
    shootModal(QStringLiteral("07-DateTimeEntry-datesonly"), [] {
        // The switch has to be set before the window is shown, as it changes which fields appear.
        TfrmDateTimeEntry frm;
        frm.SetDatesOnly(true);
        frm.exec();
    });
    shootModal(
        QStringLiteral("08-AsOfDateTime"),
        [] {
            TfrmAsOfDateTime frm;
            frm.exec();
        },
        [](QWidget *w) {
            auto *f = static_cast<TfrmAsOfDateTime *>(w);
            f->edtFromDate->setValue(QDateTime(QDate(2024, 3, 14), QTime(0, 0)));
            f->edtFromTime->setValue(QDateTime(QDate(1899, 12, 30), QTime(23, 59)));
        });
    shootModal(
        QStringLiteral("09-CellNoRange"),
        [] {
            // The facility is set before the window opens, since the prompt reads its cells when
            // it is shown. It is the one fillSite() used.
            TfrmCellNoRange frm;
            frm.xsFacilityID = QStringLiteral("MAIN");
            frm.exec();
        },
        [](QWidget *w) {
            auto *f = static_cast<TfrmCellNoRange *>(w);
            // From the first cell to the last, whatever their number, so the widest range is
            // shown.
            f->edCellFrom->setCurrentIndex(0);
            f->edCellTo->setCurrentIndex(f->edCellTo->count() - 1);
        });
    shootModal(QStringLiteral("10-MakeADecision"), [] {
        MakeADecision(QStringLiteral("Release Property"),
                      QStringLiteral("Release the property to the inmate or to a relative?"),
                      QStringLiteral("&Inmate"), QStringLiteral("&Relative"));
    });
    shootModal(QStringLiteral("11-About"), [] { ShowAboutBox(); });
    // The window is extended by its own button before the picture, so the list of file versions is
    // part of it.
    shootModal(
        QStringLiteral("12-About-FileVersions"), [] { ShowAboutBox(); },
        [](QWidget *w) { static_cast<TfrmAbout *>(w)->btnFileVersions->click(); });

    // The message facade's own windows.
    shootModal(QStringLiteral("13-Warning"),
               [] { ui::MessageBox::warning(QStringLiteral("Range of days must be entered.")); });
    shootModal(QStringLiteral("14-Confirm"), [] {
        ui::MessageBox::confirm(QStringLiteral("Do you want to input an Inmate Booking Date and Time range?"),
                                ui::No);
    });
    shootModal(QStringLiteral("15-ButtonDialog"), [] {
        ui::MessageBox::buttonRow(QStringLiteral("Tarvex Cell Assigment"),
                                  QStringLiteral("Link: MAIN Dorm A Pod 1 Cell 101 Bed B to: SMITH, JOHN A?"),
                                  {QStringLiteral(" Cancel Link && E&xit Cell Assigment"),
                                   QStringLiteral(" Cancel Link && &Resume "),
                                   QStringLiteral(" &Assign Cell to Inmate SMITH, JOHN A")});
    });
    shootModal(QStringLiteral("16-ButtonColumnDialog"), [] {
        ui::MessageBox::buttonColumn(QStringLiteral("Print"),
                                     QStringLiteral("Which form do you want to print?"),
                                     {QStringLiteral("Booking Sheet"), QStringLiteral("Property Receipt"),
                                      QStringLiteral("Medical Screening")});
    });
    shootModal(QStringLiteral("17-TextPrompt"), [] {
        // The text is passed by reference and shows as the suggested name in the prompt.
        QString name = QStringLiteral("Weekend crew");
        ui::MessageBox::prompt(QStringLiteral("Save Search"), QStringLiteral("Search name:"), name);
    });

    shootModal(QStringLiteral("17b-JailLegend"), [] {
        TfrmJailLegend legend;
        legend.exec();
    });
    // The person and business lookups of the index libraries.
    shootModal(
        QStringLiteral("22-MNILookup"),
        [] {
            // The lookup is run through the index library as the program does it. The empty first
            // argument means a search rather than opening a given person.
            QString r;
            CallMasterNameIndexLinked(QString(), QStringLiteral("JDOE"), QStringLiteral("Tarvex Record"),
                                      false, r);
        },
        [](QWidget *w) { searchFor(w, "edtLastName", QStringLiteral("smi")); });
    // Written out by hand, because two windows are stacked here: the picture is of the inner one,
    // and both have to be closed. shootModal() closes the window it finds first.
    QTimer::singleShot(250, [] {
        QWidget *lookup = QApplication::activeModalWidget();
        if (!lookup) return;
        searchFor(lookup, "edtLastName", QStringLiteral("newman"));
        // Armed before the button is pressed, as the click opens the window for a new person and
        // blocks until it is closed.
        QTimer::singleShot(250, [lookup] {
            QWidget *add = QApplication::activeModalWidget();
            // Tests that a second window really came up. If it did not, the top window is still
            // the lookup, which must not be treated as the other one; it is closed just below in
            // either case.
            if (add && add != lookup) {
                add->findChild<QLineEdit *>(QStringLiteral("edtNewFirstName"))
                    ->setText(QStringLiteral("ALFRED"));
                save(add, QStringLiteral("23-MNIAddPerson"));
                static_cast<QDialog *>(add)->reject();
            }
            // Both are closed from the inside outwards. When the inner window has gone, the click
            // returns, and then the call of the lookup itself.
            static_cast<QDialog *>(lookup)->reject();
        });
        lookup->findChild<QPushButton *>(QStringLiteral("btnAddNew"))->click();
    });
    {
        QString r;
        // Opens the lookup; the timer armed before it does the rest. It returns after both windows
        // are closed.
        CallMasterNameIndexLinked(QString(), QStringLiteral("JDOE"), QStringLiteral("Tarvex Record"), false,
                                  r);
    }
    shootModal(
        QStringLiteral("24-MBILookup"),
        [] {
            // The business type has to be the key under which fillIndexes() stored its three
            // companies.
            QString r;
            CallMasterBusinessIndexLinkedByType(QString(), QStringLiteral("JDOE"),
                                                QStringLiteral("Case Bond Company"),
                                                QStringLiteral("1YqusiiAv0qxze3SxjUgOQ"), false, r);
        },
        [](QWidget *w) { searchFor(w, "edtName", QStringLiteral("a")); });
    // The lookups are done with, so the libraries are released here, after the last of their
    // windows has been closed.
    FreeLinkDlls();

    // Modeless windows.
    {
        ui::Box b;
        b.type = ui::Box::Type::Notice;
        b.caption = QStringLiteral("Sign In");
        b.text = QStringLiteral("Your password will expire in 5 days. Please change it before then.");
        // The notice is made by the same function the program uses, but shown without waiting for
        // its time to run out. The caller owns it and deletes it.
        QDialog *notice = ui::DialogResponder::createNotice(b);
        notice->show();
        save(notice, QStringLiteral("18-TimedMessage"));
        delete notice;
    }
    {
        TfrmJail_Progress progress;
        progress.setWindowTitle(QStringLiteral("Please wait while facility settings are loading."));
        progress.lblProcess->setText(QStringLiteral("Loading the cells of MAIN..."));
        progress.show();
        save(&progress, QStringLiteral("19-Jail_Progress"));
    }
    {
        QWidget owner;
        owner.resize(400, 200);
        owner.show();
        TBusyDisplay busy(&owner);
        // Shown without a modal loop. The window belongs to the display object, so it is gone when
        // the block ends.
        busy.Show();
        save(busy.window(), QStringLiteral("20-WorkingMessage"));
    }
    {
        QDialog host;
        host.setWindowTitle(QStringLiteral("Case Details"));
        auto *layout = new QHBoxLayout(&host);
        auto *close = new TfraJailButton(&host);
        auto *cancel = new TfraJailButton(&host);
        // Three buttons in one row: the one as created, the cancel type and one that is disabled.
        cancel->SetButtonType(btCancel);
        auto *disabled = new TfraJailButton(&host);
        disabled->setEnabled(false);
        layout->addWidget(close);
        layout->addWidget(cancel);
        layout->addWidget(disabled);
        host.resize(300, 80);
        host.show();
        save(&host, QStringLiteral("21-JailButton"));
    }

    // Start-up and sign-in.
    {
        TfrmSplash splash;
        splash.ShowProgress();
        splash.show();
        // Part-way through start-up, as an officer sees it most of the time.
        for (const TStartupStep &step : StartupModules()) {
            // Steps without a caption show nothing on the splash and do not move its bar here,
            // although the maximum stays that of the full start.
            if (step.Caption.isEmpty()) continue;
            splash.PrimaryStepIt(kStartupMaxSteps, step.Caption);
            // Stops at this module, so that the bar stands part of the way. The step itself has
            // been shown when the loop ends.
            if (step.Global == QLatin1String("dtmJailArrest")) break;
        }
        save(&splash, QStringLiteral("22-Splash"));
    }
    shootModal(
        QStringLiteral("23-LoginDialog"),
        [] {
            QString user, password;
            bool change = false;
            ShowLoginDialog(QStringLiteral("Jail Management"), true, user, password, change);
        },
        [](QWidget *w) {
            // The fields are filled in after the window is up. Nothing is checked, since the
            // window is rejected right after the picture.
            static_cast<TfrmLoginDialog *>(w)->edtUserName->setText(QStringLiteral("JDOE"));
            static_cast<TfrmLoginDialog *>(w)->edtPassword->setText(QStringLiteral("SECRET"));
        });
    shootModal(
        QStringLiteral("24-ChangePassword-expired"),
        [] {
            ShowChangePasswordDialog(QStringLiteral("JDOE"), false,
                                     QStringLiteral("Your password has expired and must be changed."));
        },
        [](QWidget *w) {
            static_cast<TfrmChangePasswordDlg *>(w)->edtNewPassword->setText(QStringLiteral("ABCDEFGH"));
        });
    shootModal(QStringLiteral("25-ChangePassword"),
               [] { ShowChangePasswordDialog(QStringLiteral("JDOE"), true, QString()); });
    {
        // The search bar over the inmate list, with the saved-searches panel beside it.
        db::Connection jail, empMast;
        // Two databases are needed: the inmates come from one, the saved searches from the other.
        // Both connections are declared first, so they outlive the query and the widgets that use
        // them.
        jail.setConnectionString(site::programConnectionString(options, QStringLiteral("JAIL")));
        empMast.setConnectionString(site::programConnectionString(options, QStringLiteral("EMPMAST")));
        jail.open();
        empMast.open();
        TKvxMSQuery list(nullptr, &jail);
        // The query is given as lines, and the last one is a condition that is true for each row.
        // The search bar can add its own conditions behind it without having to know whether there
        // already is one.
        list.setSqlLines({QStringLiteral("Select * from"),
                          QStringLiteral("  (SELECT * FROM TARVEX) TarvexMainGrid"), QStringLiteral("Where"),
                          QStringLiteral("  1 = 1")});
        QWidget host;
        host.setWindowTitle(QStringLiteral("Tarvex Module - search bar"));
        auto *layout = new QHBoxLayout(&host);
        auto *search = new TfraTvxSearch(&host, &list, &jail);
        // The facility is set first and the bar told about it afterwards, as its lists of dorms
        // and cells depend on it.
        search->FacilityID = QStringLiteral("MAIN");
        search->UpdateFACIChange();
        auto *saved = new TfraSavedSearches(&host);
        saved->SetConnection(&empMast);
        saved->SetPerNo(QStringLiteral("0100"));
        // Connects the two parts: a search saved in the bar goes to the panel, which stores it. It
        // has to be connected before the save is triggered below.
        search->OnSaveSearch = [saved](const QString &s, const QString &summary) {
            saved->SaveSearch(s, summary);
        };
        layout->addWidget(search, 1);
        layout->addWidget(saved);
        host.resize(1000, 170);
        host.show();
        search->edtLastName->setText(QStringLiteral("SMI"));
        search->ckIncludeAKAs->click();
        // Saves the search just entered, so the panel beside it has an entry in the first picture.
        search->actSave->trigger();
        save(&host, QStringLiteral("26-SearchBar-Name"));
        search->pcSearch->setCurrentIndex(2);
        search->wdlcSex->setKeyValue(QStringLiteral("M"));
        save(&host, QStringLiteral("26a-SearchBar-Demographics"));
        search->pcSearch->setCurrentIndex(3);
        search->wdlcDorm->setCurrentIndex(0);
        // Choosing an entry by code does not count as a user's choice. The signal is sent by hand,
        // so that whatever depends on the dorm follows.
        emit search->wdlcDorm->choiceMade();
        save(&host, QStringLiteral("26b-SearchBar-Location"));
        search->pcSearch->setCurrentIndex(4);
        save(&host, QStringLiteral("27-SearchBar-Booking"));
        search->pcSearch->setCurrentIndex(5);
        save(&host, QStringLiteral("28-SearchBar-Status"));
        // The advanced page works on the list of conditions. It is enabled first, a name is
        // entered, and the list is then filled from the controls before the page is shown.
        search->ckAdvancedSearchEnabled->click();
        search->pcSearch->setCurrentIndex(0);
        search->edtLastName->setText(QStringLiteral("SMITH"));
        search->pcSearch->setCurrentIndex(4);
        // Without this call the list would still hold what was there before the last name was
        // changed.
        search->FilterList()->UpdateAllFromControls();
        search->pcSearch->setCurrentWidget(search->tsAdvancedSearch);
        save(&host, QStringLiteral("29-SearchBar-Advanced"));
    }
    // Facility choice and spelling.
    {
        TdtmSelectFacility chooser;
        shootModal(QStringLiteral("30-SelectAFacility"), [&] { chooser.ChooseFacility(false); });
        // Declared outside the lambdas, because one opens the window and the other selects rows in
        // its list while it is open.
        TdtmJAILCFG jailCfg;
        shootModal(
            QStringLiteral("31-SelectYourFacilities"),
            [&] {
                db::Params params;
                jailCfg.CreateFacilityString(params);
            },
            [&](QWidget *) {
                // The two facilities stored at the start, picked together to show a choice of
                // several.
                jailCfg.dlstSelectMultiFaci()->selectRows({0, 1});
            });
        QTemporaryDir home;
        // Set before the checker is created, so that its user files go to the temporary folder and
        // not to the home folder of whoever runs the tool.
        TdtmSpellCheck::SetUserConfigFolder(home.path());
        TdtmSpellCheck spelling;
        QDialog host;
        host.setWindowTitle(QStringLiteral("Officer Log"));
        auto *layout = new QVBoxLayout(&host);
        auto *memo = new QPlainTextEdit(&host);
        // Three words are misspelled on purpose ("transfered", "returnd", "evalutation"); the
        // picture is meant to show them marked.
        memo->setPlainText(QStringLiteral("Inmate was transfered to medical at 0930 and returnd to A Block "
                                          "after evalutation. No further incidents."));
        layout->addWidget(memo);
        host.resize(420, 140);
        spelling.InitializeSpellChecker(QStringLiteral("JDOE"), memo);
        host.show();
        save(&host, QStringLiteral("32-LiveSpelling"));
    }

    // Each of these groups makes its own site and cleans up after itself. A group that cannot make
    // its site reports it and returns, and the next still runs.
    shootMainWindow();
    shootRosters();
    shootSigning();
    shootLibrarySigning();
    shootCapture();
    shootSiteDefinedForms();

    // The list goes to stdout, while messages about missing windows and boxes went to stderr, so
    // the two can be kept apart.
    QTextStream out(stdout);
    for (const QString &s : g_saved)
        out << s << '\n';
    // The exit code is 0 even when single shots were missed; those show in the messages and in the
    // gaps of the list.
    return 0;
}
