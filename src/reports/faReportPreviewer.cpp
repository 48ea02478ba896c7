/*
 * Shows a report document in a frame with a toolbar, either in a page viewer or, in redaction
 * mode, in an area driven by a redactor. SetReport hands the same document to both, and
 * FRedactionEnabled decides which panel is shown, what the page and zoom boxes display and which
 * way printing goes. The viewer holds the page position in both modes: navigation moves it first
 * and then brings the redactor to the same page. Page indexes count from 0 inside and from 1 in
 * the boxes and the print dialog.
 */
#include "faReportPreviewer.h"
#include "KvxRedactionLib.h"
#include "platform/report/Devices.h"
#include "platform/report/PreviewWindow.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NoKeptDialogSettings.h"
#include "platform/ui/RefusedKeys.h"
#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Holds the replacement answer for the printer check. While it is empty, the system is asked.
std::function<bool()> &printerPresence() {
    static std::function<bool()> f;
    return f;
}
} // namespace

// Passing an empty function brings back the real check.
void SetPrinterPresenceForTests(std::function<bool()> answer) {
    printerPresence() = std::move(answer);
}

// Shows the warning itself, so a caller only has to stop on false.
bool CheckPrinterInstalled() {
    const bool present = printerPresence() ? printerPresence()() : report::printerInstalled();
    if (!present)
        ui::MessageBox::warning(
            QStringLiteral("An installed printer was not detected.\n\rA printer must be installed to view or print reports."));
    return present;
}

// --- the frame ----------------------------------------------------------------------------------

TfraReportPreviewer::TfraReportPreviewer(QWidget *owner) : QFrame(owner) {
    setObjectName(QStringLiteral("fraReportPreviewer"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbPreviewer"));
    layout->addWidget(bar);
    // Adds the action to the frame as well, so its shortcut does not depend on the toolbar button
    // alone. An empty hint makes the caption the tooltip, and an empty key leaves the action
    // without a shortcut.
    auto action = [&](const char *name, const QString &caption, const QString &hint, const QKeySequence &key) {
        QAction *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(hint.isEmpty() ? caption : hint);
        if (!key.isEmpty()) a->setShortcut(key);
        addAction(a);
        return a;
    };
    actPrint = action("actPrint", QStringLiteral("Print"), QStringLiteral("Print Report"), QKeySequence(Qt::CTRL | Qt::Key_P));
    actWholePage = action("actWholePage", QStringLiteral("Whole Page"), {}, {});
    actPageWidth = action("actPageWidth", QStringLiteral("Page Width"), {}, {});
    act100Percent = action("act100Percent", QStringLiteral("100%"), {}, {});
    actFirstPage = action("actFirstPage", QStringLiteral("First Page"), {}, QKeySequence(Qt::CTRL | Qt::Key_Home));
    actPriorPage = action("actPriorPage", QStringLiteral("Prior Page"), {}, QKeySequence(Qt::Key_PageUp));
    actNextPage = action("actNextPage", QStringLiteral("Next Page"), {}, QKeySequence(Qt::Key_PageDown));
    actLastPage = action("actLastPage", QStringLiteral("Last Page"), {}, QKeySequence(Qt::CTRL | Qt::Key_End));
    actCancel = action("actCancel", QStringLiteral("Cancel"), QStringLiteral("Cancel Report Creation"), QKeySequence(Qt::CTRL | Qt::Key_C));
    actRedact = action("actRedact", QStringLiteral("Redact"), QStringLiteral("Toggle Redaction Mode"), QKeySequence(Qt::CTRL | Qt::Key_R));
    actClose = action("actClose", QStringLiteral("Close"), {}, QKeySequence(Qt::Key_Escape));
    // The group keeps at most one of the three zoom modes checked. Redact is checkable too but
    // stays outside, since it switches independently of them.
    auto *zoomGroup = new QActionGroup(this);
    for (QAction *a : {actWholePage, actPageWidth, act100Percent}) {
        a->setCheckable(true);
        zoomGroup->addAction(a);
    }
    actRedact->setCheckable(true);
    edtZoom = new QLineEdit;
    edtZoom->setObjectName(QStringLiteral("edtZoom"));
    edtZoom->setToolTip(QStringLiteral("Zoom Percentage"));
    ui::setMaxLength(edtZoom, 5);
    edtZoom->setFixedWidth(48);
    edtPage = new QLineEdit;
    edtPage->setObjectName(QStringLiteral("edtPage"));
    edtPage->setToolTip(QStringLiteral("Page Number"));
    ui::setMaxLength(edtPage, 5);
    edtPage->setFixedWidth(48);
    bar->addAction(actPrint);
    bar->addSeparator();
    bar->addActions({actWholePage, actPageWidth, act100Percent});
    bar->addWidget(edtZoom);
    bar->addSeparator();
    bar->addActions({actFirstPage, actPriorPage});
    bar->addWidget(edtPage);
    bar->addActions({actNextPage, actLastPage});
    bar->addSeparator();
    bar->addAction(actCancel);
    bar->addSeparator();
    bar->addAction(actRedact);
    bar->addAction(actClose);
    // The toolbar has a button for an action only once the action was added, so this must follow
    // the addAction calls.
    for (QAction *a : {actRedact, actClose})
        if (auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(a))) b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    m_panels = new QStackedWidget(this);
    layout->addWidget(m_panels, 1);
    m_previewScroll = new QScrollArea;
    m_previewScroll->setObjectName(QStringLiteral("pnlPreview"));
    m_previewScroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_viewer = new report::PageViewer;
    // The viewer fits pages to the visible part of the scroll area. The event filter on the next
    // line reads m_viewer and edtZoom, so both must exist before it is installed.
    m_viewer->setFitArea(m_previewScroll->viewport());
    m_previewScroll->viewport()->installEventFilter(this);
    m_viewer->setZoomMode(report::ZoomMode::PageWidth);
    m_previewScroll->setWidget(m_viewer);
    m_panels->addWidget(m_previewScroll);
    m_redactionScroll = new QScrollArea;
    m_redactionScroll->setObjectName(QStringLiteral("sbRedaction"));
    m_redactionScroll->setAlignment(Qt::AlignCenter);
    m_redactionArea = new QWidget;
    m_redactionArea->setObjectName(QStringLiteral("pnlRedactionArea"));
    m_redactionArea->resize(0, 0);
    m_redactionArea->setAutoFillBackground(true);
    m_redactionScroll->setWidget(m_redactionArea);
    m_panels->addWidget(m_redactionScroll);
    m_progressBox = new QFrame(this);
    m_progressBox->setObjectName(QStringLiteral("pnlProgress"));
    auto *pl = new QVBoxLayout(m_progressBox);
    pl->addWidget(new QLabel(QStringLiteral("Printing...")));
    m_progress = new QProgressBar;
    pl->addWidget(m_progress);
    m_progressBox->hide();
    lblStatus = new QLabel;
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    layout->addWidget(lblStatus);

    // It gets no owner here and is deleted in the destructor.
    Redactor = new TKvxRedactor(nullptr, m_redactionArea);
    Redactor->OnPageChange = [this] {
        edtPage->setText(QString::number(Redactor->CurrentViewPage() + 1));
        edtZoom->setText(QStringLiteral("100"));
    };
    Redactor->OnPrintProgress = [this](int position, int maximum) {
        // The maximum goes first because QProgressBar ignores a value outside its range.
        m_progress->setMaximum(maximum);
        m_progress->setValue(position);
        return true;
    };

    connect(actPrint, &QAction::triggered, this, [this] { PrintReport(); });
    connect(actWholePage, &QAction::triggered, this, [this] { zoomTo(0); });
    connect(actPageWidth, &QAction::triggered, this, [this] { zoomTo(1); });
    connect(act100Percent, &QAction::triggered, this, [this] { zoomTo(2); });
    // Enter applies a typed zoom: "75%" gives 75, and text that is not a whole number gives 100.
    // The box then shows the zoom read back from the viewer, which is the one in effect.
    connect(edtZoom, &QLineEdit::returnPressed, this, [this, zoomGroup] {
        bool ok = false;
        const int v = edtZoom->text().trimmed().remove('%').toInt(&ok);
        // A typed percentage matches none of the three modes, and ExclusiveOptional allows the
        // group to have no action checked.
        zoomGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        for (QAction *a : zoomGroup->actions()) a->setChecked(false);
        m_viewer->setZoomPercent(ok ? v : 100);
        edtZoom->setText(QString::number(m_viewer->calculatedZoom()));
        edtZoom->selectAll();
    });
    // Leaving the box without Enter drops what was typed and shows the viewer's zoom again.
    connect(edtZoom, &QLineEdit::editingFinished, this, [this] {
        if (!FRedactionEnabled) edtZoom->setText(QString::number(m_viewer->calculatedZoom()));
    });
    // Every page move goes through here. The redactor gets the index read back from the viewer,
    // not the one asked for, so both stand on the same page whatever the viewer made of the
    // request. The handlers below copy this function because it is a local of the constructor.
    auto go = [this](int index) {
        m_viewer->setPageIndex(index);
        if (FRedactionEnabled) Redactor->SetCurrentViewPage(m_viewer->pageIndex());
        showViewerState();
    };
    connect(actFirstPage, &QAction::triggered, this, [go] { go(0); });
    connect(actPriorPage, &QAction::triggered, this, [this, go] { go(m_viewer->pageIndex() - 1); });
    connect(actNextPage, &QAction::triggered, this, [this, go] { go(m_viewer->pageIndex() + 1); });
    connect(actLastPage, &QAction::triggered, this, [this, go] { go(m_viewer->pageCount() - 1); });
    connect(edtPage, &QLineEdit::returnPressed, this, [this, go] {
        bool ok = false;
        const int v = edtPage->text().trimmed().toInt(&ok);
        // Typing 3 goes to index 2; unreadable text goes to the first page.
        go((ok ? v : 1) - 1);
    });
    // Covers page changes that start in the viewer itself. In redaction mode they are left out,
    // and go() updates the boxes on its own.
    connect(m_viewer, &report::PageViewer::pageChanged, this, [this] {
        if (!FRedactionEnabled) showViewerState();
    });
    // triggered comes from the user's click or key, after the check mark has changed, so
    // isChecked() is the new state. The setChecked call in SetRedactionEnabled does not raise it,
    // so there is no loop.
    connect(actRedact, &QAction::triggered, this, [this] { SetRedactionEnabled(actRedact->isChecked()); });
    connect(actClose, &QAction::triggered, this, [this] {
        if (QWidget *w = window()) w->close();
    });
    // Close stays hidden until the host asks for it, and Redact stays disabled until a report is
    // set.
    actClose->setVisible(false);
    actRedact->setEnabled(false);
    showViewerState();
}

TfraReportPreviewer::~TfraReportPreviewer() {
    // Done while the child widgets still exist, because the redactor was given m_redactionArea,
    // which goes only after this body.
    delete Redactor;
}

// Whole page and page width follow the room the frame is given, and the zoom shown follows them.
bool TfraReportPreviewer::eventFilter(QObject *watched, QEvent *event) {
    // With a fixed percentage the page size does not depend on the room, so only the two fitting
    // modes are worked out again. The event is passed on in either case.
    if (event->type() == QEvent::Resize && watched == m_previewScroll->viewport() &&
        (m_viewer->zoomMode() == report::ZoomMode::WholePage ||
         m_viewer->zoomMode() == report::ZoomMode::PageWidth)) {
        m_viewer->updateGeometryForZoom();
        if (!FRedactionEnabled) edtZoom->setText(QString::number(m_viewer->calculatedZoom()));
    }
    return QFrame::eventFilter(watched, event);
}

void TfraReportPreviewer::zoomTo(int mode) {
    // 0 is whole page, 1 is page width and any other value is actual size.
    m_viewer->setZoomMode(mode == 0 ? report::ZoomMode::WholePage
                                    : mode == 1 ? report::ZoomMode::PageWidth : report::ZoomMode::Actual);
    edtZoom->setText(QString::number(m_viewer->calculatedZoom()));
}

// Index 2 of 5 pages gives "3" in the page box and "Page 3 of 5" in the status line, which is
// empty for a report without pages. The redaction view is always shown as 100.
void TfraReportPreviewer::showViewerState() {
    edtPage->setText(QString::number(m_viewer->pageIndex() + 1));
    edtZoom->setText(FRedactionEnabled ? QStringLiteral("100") : QString::number(m_viewer->calculatedZoom()));
    lblStatus->setText(m_viewer->pageCount() > 0
                           ? QStringLiteral("Page %1 of %2").arg(m_viewer->pageIndex() + 1).arg(m_viewer->pageCount())
                           : QString());
}

void TfraReportPreviewer::SetReport(const report::Document *r) {
    // The document is not owned: the caller keeps it alive until another report, or null through
    // Reset, takes its place. The call does not change the mode; Reset leaves redaction before it
    // clears the report.
    FReport = r;
    m_viewer->setDocument(r);
    Redactor->SetReport(r);
    actRedact->setEnabled(r != nullptr);
    showViewerState();
}

void TfraReportPreviewer::SetRedactionEnabled(bool on) {
    // Set before anything else, because showViewerState and the handlers choose the zoom text by
    // it.
    FRedactionEnabled = on;
    actRedact->setChecked(on);
    for (QAction *a : {actWholePage, actPageWidth, act100Percent}) a->setEnabled(!on);
    edtZoom->setEnabled(!on);
    if (on) {
        m_panels->setCurrentWidget(m_redactionScroll);
        // The pages are loaded before one is selected, and the redactor opens on the page the
        // viewer was showing. On the way back nothing has to be carried over, since the viewer
        // moved along with each step.
        Redactor->LoadPages();
        Redactor->SetCurrentViewPage(m_viewer->pageIndex());
        edtZoom->setText(QStringLiteral("100"));
    } else {
        m_panels->setCurrentWidget(m_previewScroll);
        Redactor->UnloadPages();
        showViewerState();
    }
}

void TfraReportPreviewer::SetControlsEnabled(bool on) {
    FControlsEnabled = on;
    setEnabled(on);
    // A child disabled on its own stays disabled when only its parent is enabled again, so both
    // directions go through all the children.
    for (QWidget *w : findChildren<QWidget *>()) w->setEnabled(on);
}

bool TfraReportPreviewer::RedactionModeAvailable() const {
    return actRedact->isVisible();
}
void TfraReportPreviewer::SetRedactionModeAvailable(bool on) {
    // Shows or hides the button only; a redaction mode that is on stays on.
    actRedact->setVisible(on);
}
bool TfraReportPreviewer::CloseButtonVisible() const {
    return actClose->isVisible();
}
void TfraReportPreviewer::SetCloseButtonVisible(bool on) {
    actClose->setVisible(on);
}

void TfraReportPreviewer::FrameShow() {
    SetRedactionEnabled(false);
    // setChecked does not raise triggered, so the zoom itself is set by the next call.
    actWholePage->setChecked(true);
    zoomTo(0);
}

void TfraReportPreviewer::FrameClose() {
    SetRedactionEnabled(false);
}

void TfraReportPreviewer::Reset() {
    // Unloads the redactor's pages while the document is still set.
    SetRedactionEnabled(false);
    SetReport(nullptr);
}

// Pages count from 1 here. A from of 0 or less prints everything, and a to of 0 or less means up
// to the last page: of 5 pages, from 2 and to 0 becomes PrintRange(1, 4).
bool TfraReportPreviewer::PrintRedacted(QPrinter &printer, int from, int to) {
    m_progress->setValue(0);
    m_progressBox->show();
    // Draws the box at once instead of waiting for the event loop.
    m_progressBox->repaint();
    QWidget *form = parentWidget();
    // Keeps the user from changing pages or the report in the parent form while it prints.
    if (form) form->setEnabled(false);
    Redactor->SetPrinter(&printer);
    bool ok = false;
    try {
        ok = from > 0 ? Redactor->PrintRange(from - 1, (to > 0 ? to : Redactor->PageCount()) - 1) : Redactor->Print();
    } catch (...) {
        // Puts the form, the progress box and the redactor back as on the normal path, then lets
        // the caller have the exception. The redactor must not keep the pointer, since the printer
        // belongs to the caller. OnAfterPrint is not called in this case.
        if (form) form->setEnabled(true);
        m_progressBox->hide();
        Redactor->SetPrinter(nullptr);
        throw;
    }
    if (form) form->setEnabled(true);
    m_progressBox->hide();
    Redactor->SetPrinter(nullptr);
    // Called whether or not the redactor reported success.
    if (OnAfterPrint) OnAfterPrint();
    return ok;
}

void TfraReportPreviewer::PrintReport() {
    // The printer is checked first, so its warning appears even when no report is set.
    if (!CheckPrinterInstalled() || !FReport) return;
    // Without redaction the document itself is printed; below this point the pages come from the
    // redactor.
    if (!FRedactionEnabled) {
        report::printWithDialog(*FReport, this);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    {
        // The inner block ends the dialog before printing starts. noSettings is declared first and
        // so outlives the dialog.
        ui::NoKeptDialogSettings noSettings;
        QPrintDialog dialog(&printer, this);
        // The upper limit is at least 1, which keeps the range valid when the redactor has no
        // pages.
        dialog.setMinMax(1, std::max(1, Redactor->PageCount()));
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
        if (dialog.exec() != QDialog::Accepted) return;
    }
    // The current page is turned into a range of one, counted from 1: view page 4 is passed as 5
    // to 5, and PrintRedacted takes it back to index 4.
    if (printer.printRange() == QPrinter::CurrentPage)
        PrintRedacted(printer, Redactor->CurrentViewPage() + 1, Redactor->CurrentViewPage() + 1);
    else if (printer.printRange() == QPrinter::PageRange)
        PrintRedacted(printer, printer.fromPage(), printer.toPage());
    else
        PrintRedacted(printer);
}
