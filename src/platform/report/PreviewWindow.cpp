/*
 * Shows the pages of a generated document on screen and sends that document to print or to a file.
 * The viewer keeps a borrowed document, a page index and a zoom mode; from these it works out one
 * scale that sets both its fixed size and its painting. The window turns toolbar actions into
 * viewer calls and writes the resulting page and zoom back into its edit boxes. A document given
 * with a completion callback is replaced by the whole one shortly after showing, or earlier if
 * print or export needs it. The preview function at the end opens this window unless a handler has
 * been installed.
 */
#include "PreviewWindow.h"
#include "Devices.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/RefusedKeys.h"
#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <utility>

namespace report {

PageViewer::PageViewer(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ppViewer"));
    // Qt then no longer erases the widget before painting, so paintEvent must fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Starts again at the first page and emits pageChanged even if the index was 0 already, so
// listeners also learn of a new page count. The document is only pointed to and must outlive its
// use here.
void PageViewer::setDocument(const Document *doc) {
    m_doc = doc;
    m_page = 0;
    updateGeometryForZoom();
    emit pageChanged(m_page);
}

void PageViewer::setPageIndex(int index) {
    // The inner max keeps the upper bound at 0 when there are no pages, as std::clamp needs bounds
    // in order. With 5 pages, index 9 becomes 4 and -1 becomes 0, so callers may step past either
    // end.
    const int clamped = std::clamp(index, 0, std::max(0, pageCount() - 1));
    if (clamped == m_page) return;
    m_page = clamped;
    // Pages may differ in size, so the fitted scale and the widget size are worked out anew for
    // each page.
    updateGeometryForZoom();
    emit pageChanged(m_page);
}

void PageViewer::setZoomMode(ZoomMode mode) {
    m_mode = mode;
    updateGeometryForZoom();
}

void PageViewer::setZoomPercent(int percent) {
    m_mode = ZoomMode::Percent;
    // The limits apply to typed values: 5 becomes 10 and 2000 becomes 800.
    m_percent = std::clamp(percent, 10, 800);
    updateGeometryForZoom();
}

// Page sizes are in millimetres, so 96 dpi gives about 3.78 pixels per millimetre as actual size.
// The fitting modes take the area less 24 pixels each way. For a 210 x 297 page in a 1000 x 700
// area, the width allows 976 / 210 = 4.65 and the height 676 / 297 = 2.28; the whole page takes
// the smaller.
double PageViewer::scale() const {
    const double actual = logicalDpiX() / 25.4;
    if (!m_doc || m_doc->pages.empty()) return actual;
    const QSizeF page = m_doc->pages[size_t(m_page)].size;
    const QSize area = m_area ? m_area->size() - QSize(24, 24) : QSize(800, 600);
    switch (m_mode) {
    case ZoomMode::WholePage: return std::min(area.width() / page.width(), area.height() / page.height());
    case ZoomMode::PageWidth: return area.width() / page.width();
    case ZoomMode::Actual: return actual;
    case ZoomMode::Percent: return actual * m_percent / 100.0;
    }
    return actual;
}

// Measures the scale against actual size, whatever the mode: 2.28 against 3.78 pixels per
// millimetre shows as 60.
int PageViewer::calculatedZoom() const {
    return qRound(scale() / (logicalDpiX() / 25.4) * 100);
}

// Must run after any change of document, page, mode or fit area, as the size is fixed and does not
// follow by itself. Without pages a 200 x 200 blank remains.
void PageViewer::updateGeometryForZoom() {
    QSize s(200, 200);
    if (m_doc && !m_doc->pages.empty()) {
        const QSizeF page = m_doc->pages[size_t(m_page)].size;
        s = QSize(qRound(page.width() * scale()), qRound(page.height() * scale()));
    }
    setFixedSize(s);
    update();
}

void PageViewer::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!m_doc || m_doc->pages.empty()) return;
    // Uses the same scale as the widget size, so the drawn page fills the widget exactly, up to
    // rounding.
    paintPageScaled(p, m_doc->pages[size_t(m_page)], scale());
}

// --- window -------------------------------------------------------------------------------------

PreviewWindow::PreviewWindow(const Document &doc, const PreviewOptions &options, QWidget *parent)
    : QDialog(parent), m_doc(&doc), m_options(options) {
    setObjectName(QStringLiteral("ppPrintPreview"));
    setWindowTitle(doc.title.isEmpty() ? QStringLiteral("Print Preview") : doc.title);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbPreview"));
    layout->addWidget(bar);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("sbPreview"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_viewer = new PageViewer;
    // The viewport, not the scroll area, is the space a page really has, without frame and scroll
    // bars.
    m_viewer->setFitArea(m_scroll->viewport());
    m_scroll->setWidget(m_viewer);
    layout->addWidget(m_scroll, 1);

    // Creates a toolbar button with an object name and an optional shortcut. The window is the
    // connection's context, so the slots end with it.
    auto action = [&](const char *name, const QString &text, const QKeySequence &key, auto slot) {
        QAction *a = bar->addAction(text);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    action("actPrint", QStringLiteral("Print"), QKeySequence(Qt::CTRL | Qt::Key_P), [this] { print(); });
    action("actExport", QStringLiteral("Export"), QKeySequence(), [this] {
        // The inner block destroys the file dialog before the export starts. An empty answer list
        // yields an empty name, and nothing is exported.
        QString f;
        {
            ui::FileDialog d(this, QStringLiteral("Export"),
                             QStringLiteral("PDF (*.pdf);;Spreadsheet (*.xlsx)"));
            d.dialog().setObjectName(QStringLiteral("dlgExport"));
            d.dialog().setAcceptMode(QFileDialog::AcceptSave);
            f = d.exec().value(0);
        }
        if (!f.isEmpty()) exportTo(f);
    });
    bar->addSeparator();
    // Builds the slot for one zoom mode. It reaches the zoom box through the window when
    // triggered, which is why the actions may be created before the box is.
    auto zoom = [this](ZoomMode m) {
        return [this, m] {
            m_viewer->setZoomMode(m);
            m_zoomEdit->setText(QString::number(m_viewer->calculatedZoom()));
        };
    };
    action("actWholePage", QStringLiteral("Whole Page"), QKeySequence(), zoom(ZoomMode::WholePage));
    action("actPageWidth", QStringLiteral("Page Width"), QKeySequence(), zoom(ZoomMode::PageWidth));
    action("act100Percent", QStringLiteral("100%"), QKeySequence(), zoom(ZoomMode::Actual));
    m_zoomEdit = new QLineEdit;
    m_zoomEdit->setObjectName(QStringLiteral("edtZoom"));
    m_zoomEdit->setToolTip(QStringLiteral("Zoom Percentage"));
    ui::setMaxLength(m_zoomEdit, 5);
    m_zoomEdit->setFixedWidth(50);
    connect(m_zoomEdit, &QLineEdit::returnPressed, this, [this] {
        bool ok = false;
        // Accepts "75%" as well as "75"; text that is no number counts as 100. The box then shows
        // the zoom in effect, which may have been clamped.
        const int v = m_zoomEdit->text().remove('%').trimmed().toInt(&ok);
        m_viewer->setZoomPercent(ok ? v : 100);
        m_zoomEdit->setText(QString::number(m_viewer->calculatedZoom()));
    });
    bar->addWidget(m_zoomEdit);
    bar->addSeparator();
    action("actFirstPage", QStringLiteral("First Page"), QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { m_viewer->setPageIndex(0); });
    action("actPriorPage", QStringLiteral("Prior Page"), QKeySequence(Qt::Key_PageUp), [this] { m_viewer->setPageIndex(m_viewer->pageIndex() - 1); });
    m_pageEdit = new QLineEdit;
    m_pageEdit->setObjectName(QStringLiteral("edtPage"));
    m_pageEdit->setToolTip(QStringLiteral("Page Number"));
    ui::setMaxLength(m_pageEdit, 5);
    m_pageEdit->setFixedWidth(50);
    connect(m_pageEdit, &QLineEdit::returnPressed, this, [this] {
        bool ok = false;
        const int v = m_pageEdit->text().trimmed().toInt(&ok);
        // The box counts from 1, the viewer from 0. Text that is no number leads to the first
        // page. The number is rewritten explicitly because the viewer emits nothing when the page
        // stays the same.
        m_viewer->setPageIndex((ok ? v : 1) - 1);
        showPageNumber();
    });
    bar->addWidget(m_pageEdit);
    m_pageCount = new QLabel;
    m_pageCount->setObjectName(QStringLiteral("lblPageCount"));
    bar->addWidget(m_pageCount);
    action("actNextPage", QStringLiteral("Next Page"), QKeySequence(Qt::Key_PageDown),
           [this] { m_viewer->setPageIndex(m_viewer->pageIndex() + 1); });
    action("actLastPage", QStringLiteral("Last Page"), QKeySequence(Qt::CTRL | Qt::Key_End),
           [this] { m_viewer->setPageIndex(m_viewer->pageCount() - 1); });
    bar->addSeparator();
    action("actClose", QStringLiteral("Close"), QKeySequence(Qt::Key_Escape), [this] { accept(); });

    // Connected only now, when the boxes and the count label exist, since setDocument below
    // already emits the signal.
    connect(m_viewer, &PageViewer::pageChanged, this, [this] { showPageNumber(); });
    m_viewer->setZoomMode(options.zoomToWidth ? ZoomMode::PageWidth : ZoomMode::WholePage);
    m_viewer->setDocument(m_doc);
    showPageNumber();
    // The window opens on its page, whose keys scroll it; the zoom and page boxes are reached by
    // Tab or a click.
    m_scroll->setFocus();
    resize(1000, 700);
    // Runs from the event loop, so the constructor does not wait for the whole document to be
    // generated.
    if (m_options.complete) QTimer::singleShot(0, this, [this] { completeDocument(); });
}

// Replaces the first pages by the whole document, once at most; later calls return at once.
void PreviewWindow::completeDocument() {
    if (!m_options.complete) return;
    // The callback is taken out before it runs, so a call arriving during generation does not
    // start a second one.
    const auto complete = std::exchange(m_options.complete, {});
    m_complete = complete();
    m_doc = &m_complete;
    // setDocument goes back to the first page, so the page being read is remembered and restored.
    // If the whole document has fewer pages, the index is clamped.
    const int page = m_viewer->pageIndex();
    m_viewer->setDocument(m_doc);
    m_viewer->setPageIndex(page);
    showPageNumber();
}

void PreviewWindow::showPageNumber() {
    m_pageEdit->setText(QString::number(m_viewer->pageIndex() + 1));
    // The whole document's count: a document completed after showing has more pages.
    m_pageCount->setText(QStringLiteral(" of %1 ").arg(m_viewer->pageCount()));
    m_zoomEdit->setText(QString::number(m_viewer->calculatedZoom()));
}

void PreviewWindow::resizeEvent(QResizeEvent *e) {
    QDialog::resizeEvent(e);
    // In the fitting modes the scale depends on the viewport, so page size and shown percentage
    // follow the window.
    m_viewer->updateGeometryForZoom();
    m_zoomEdit->setText(QString::number(m_viewer->calculatedZoom()));
}

void PreviewWindow::print() {
    // Asked first, so a refused print does not cost the generation of the remaining pages.
    if (m_options.beforePrint && !m_options.beforePrint()) return;
    // The user may print before the timer has fired; without this only the first pages would be
    // printed.
    completeDocument();
    printWithDialog(*m_doc, this);
}

void PreviewWindow::exportTo(const QString &fileName) {
    completeDocument();
    QString error;
    // Only the extension decides, in any case: "list.XLSX" becomes a spreadsheet, while any other
    // extension, or none, gives a PDF under the name as it stands.
    const bool ok = QFileInfo(fileName).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0
                        ? writeSpreadsheet(*m_doc, fileName, &error)
                        : writePdf(*m_doc, fileName, &error);
    if (!ok) ui::MessageBox::warning(error);
}

namespace {
PreviewHandler &handlerSlot() {
    static PreviewHandler h;
    return h;
}
} // namespace

// Returns the previous handler so that a caller can put it back afterwards. An empty handler
// brings the window back.
PreviewHandler setPreviewHandler(PreviewHandler handler) {
    PreviewHandler old = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return old;
}

void preview(const Document &doc, const PreviewOptions &options, QWidget *parent) {
    if (handlerSlot()) {
        // A handler (tests, tools) receives the whole document.
        if (options.complete) {
            PreviewOptions whole = options;
            // The handler gets the finished document, so the callback is removed to keep it from
            // generating again. The document is a temporary that lives only during the call.
            whole.complete = {};
            handlerSlot()(options.complete(), whole);
        } else {
            handlerSlot()(doc, options);
        }
        return;
    }
    // exec returns only when the window is closed, so the caller's document needs to live no
    // longer than this call.
    PreviewWindow w(doc, options, parent);
    w.setWindowState(w.windowState() | Qt::WindowMaximized);
    w.exec();
}

} // namespace report
