#include "Devices.h"
#include "PdfFile.h"
#include "platform/os/Memory.h"
#include "platform/ui/NoKeptDialogSettings.h"
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <map>
#include <xlsxwriter.h>
#include <zlib.h>

// Qt's PDF writer compresses each page's drawing at zlib's default level (6), and offers no setting
// for it; on a roster of several hundred pages that was a fifth of the whole printout's time. This
// program's own definition of zlib's stream set-up stands before the library's for every caller
// in the process, and makes the default level 3: on that roster it compresses in 40 % of the time,
// to files about a quarter larger, in the same format. A level asked for by name is kept. It is the
// call zlib makes itself, but for the level.
constexpr int kDefaultDeflateLevel = 3;
extern "C" int deflateInit_(z_streamp strm, int level, const char *version, int stream_size) {
    return deflateInit2_(strm, level == Z_DEFAULT_COMPRESSION ? kDefaultDeflateLevel : level, Z_DEFLATED, MAX_WBITS,
                         8 /* zlib's default memory level */, Z_DEFAULT_STRATEGY, version, stream_size);
}

namespace report {

std::vector<TextEntry> textEntries(const Document &doc) {
    std::vector<TextEntry> out;
    for (size_t p = 0; p < doc.pages.size(); ++p)
        for (const DrawItem &item : doc.pages[p].items)
            out.push_back({int(p) + 1, doc.pages[p].number, item.band, item.element, item.rect, item.text});
    return out;
}

QString textListing(const Document &doc) {
    QString out;
    for (const TextEntry &e : textEntries(doc))
        out += QStringLiteral("page %1 (%2) %3 %4 at %5,%6 size %7x%8: %9\n")
                   .arg(e.page)
                   .arg(e.pageNumber)
                   .arg(e.band, e.element)
                   .arg(e.rect.left(), 0, 'f', 2)
                   .arg(e.rect.top(), 0, 'f', 2)
                   .arg(e.rect.width(), 0, 'f', 2)
                   .arg(e.rect.height(), 0, 'f', 2)
                   .arg(e.text);
    return out;
}

namespace {

// Fine enough that glyph positions and thin lines keep their places.
constexpr int kPdfDpi = 600;

QPageSize pageSizeOf(const Page &page) {
    // Portrait size with the orientation set apart, so that printers take landscape pages.
    const QSizeF s = page.size;
    return QPageSize(QSizeF(std::min(s.width(), s.height()), std::max(s.width(), s.height())),
                     QPageSize::Millimeter);
}

QPageLayout::Orientation orientationOf(const Page &page) {
    return page.size.width() > page.size.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

} // namespace

bool writePdf(const Document &doc, const QString &fileName, QString *error) {
    os::keepLargeBlocksForReuse();
    if (const std::optional<bool> written = writeDirectPdf(doc, fileName, kPdfDpi, error)) return *written;
    QPdfWriter writer(fileName);
    writer.setResolution(kPdfDpi);
    writer.setTitle(doc.title);
    writer.setCreator(QStringLiteral("Tarvex"));
    if (!doc.pages.empty()) {
        writer.setPageLayout(QPageLayout(pageSizeOf(doc.pages.front()), orientationOf(doc.pages.front()), QMarginsF()));
    }
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error) *error = QStringLiteral("Cannot write %1").arg(fileName);
        return false;
    }
    TextLayoutCache texts;
    for (size_t i = 0; i < doc.pages.size(); ++i) {
        const Page &page = doc.pages[i];
        if (i > 0) {
            writer.setPageLayout(QPageLayout(pageSizeOf(page), orientationOf(page), QMarginsF()));
            writer.newPage();
        }
        paintPage(painter, page, writer.resolution(), writer.resolution(), {}, &texts);
    }
    painter.end();
    return true;
}

QImage pageImage(const Page &page, double dpi, TextLayoutCache *cache) {
    QImage image(qRound(page.size.width() * dpi / 25.4), qRound(page.size.height() * dpi / 25.4),
                 QImage::Format_RGB32);
    const int dpm = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page, dpi, dpi, {}, cache);
    return image;
}

bool writeSpreadsheet(const Document &doc, const QString &fileName, QString *error) {
    // Columns: the distinct left edges of all texts, 1.5 mm apart at least.
    std::vector<double> lefts;
    for (const Page &p : doc.pages)
        for (const DrawItem &item : p.items)
            if (!item.text.isEmpty() && item.kind != DrawItem::Kind::Image) lefts.push_back(item.rect.left());
    std::sort(lefts.begin(), lefts.end());
    std::vector<double> cols;
    for (double l : lefts)
        if (cols.empty() || l - cols.back() > 1.5) cols.push_back(l);
    auto columnOf = [&](double left) {
        auto it = std::upper_bound(cols.begin(), cols.end(), left + 1.5);
        return int(std::max<std::ptrdiff_t>(0, (it - cols.begin()) - 1));
    };
    const QByteArray path = fileName.toLocal8Bit();
    lxw_workbook *wb = workbook_new(path.constData());
    if (!wb) {
        if (error) *error = QStringLiteral("Cannot write %1").arg(fileName);
        return false;
    }
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    int row = 0;
    for (const Page &p : doc.pages) {
        // Rows: items whose top edges lie within 1 mm of each other.
        std::vector<const DrawItem *> items;
        for (const DrawItem &item : p.items)
            if (!item.text.isEmpty() && item.kind != DrawItem::Kind::Image) items.push_back(&item);
        std::stable_sort(items.begin(), items.end(), [](const DrawItem *a, const DrawItem *b) {
            return a->rect.top() < b->rect.top() ||
                   (a->rect.top() == b->rect.top() && a->rect.left() < b->rect.left());
        });
        double rowTop = -100;
        std::map<int, QString> cells;
        auto flush = [&] {
            if (cells.empty()) return;
            for (const auto &[c, t] : cells) worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(c), t.toUtf8().constData(), nullptr);
            cells.clear();
            ++row;
        };
        for (const DrawItem *item : items) {
            if (item->rect.top() - rowTop > 1.0) {
                flush();
                rowTop = item->rect.top();
            }
            QString &cell = cells[columnOf(item->rect.left())];
            cell = cell.isEmpty() ? item->text : cell + ' ' + item->text;
        }
        flush();
    }
    const lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        if (error) *error = QString::fromLatin1(lxw_strerror(rc));
        return false;
    }
    return true;
}

bool printDocument(const Document &doc, QPrinter &printer, int from, int to) {
    if (doc.pages.empty()) return true;
    const int first = from > 0 ? from : 1;
    const int last = to > 0 ? std::min(to, int(doc.pages.size())) : int(doc.pages.size());
    printer.setDocName(doc.title);
    printer.setFullPage(true);
    const Page &firstPage = doc.pages[size_t(first - 1)];
    printer.setPageLayout(QPageLayout(pageSizeOf(firstPage), orientationOf(firstPage), QMarginsF()));
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    TextLayoutCache texts;
    for (int i = first; i <= last; ++i) {
        if (i > first) printer.newPage();
        paintPage(painter, doc.pages[size_t(i - 1)], printer.logicalDpiX(), printer.logicalDpiY(), {}, &texts);
    }
    painter.end();
    return true;
}

bool printWithDialog(const Document &doc, QWidget *parent) {
    QPrinter printer(QPrinter::HighResolution);
    ui::NoKeptDialogSettings noSettings; // the print dialog's own file dialog included
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, std::max(1, int(doc.pages.size())));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted) return false;
    if (printer.printRange() == QPrinter::PageRange) return printDocument(doc, printer, printer.fromPage(), printer.toPage());
    return printDocument(doc, printer);
}

bool printerInstalled() {
    return !QPrinterInfo::availablePrinters().isEmpty();
}

namespace {
PrintHandler &printHandlerSlot() {
    static PrintHandler h;
    return h;
}
} // namespace

PrintHandler setPrintHandler(PrintHandler handler) {
    PrintHandler old = std::move(printHandlerSlot());
    printHandlerSlot() = std::move(handler);
    return old;
}

bool print(const Document &doc, QWidget *parent) {
    if (printHandlerSlot()) return printHandlerSlot()(doc);
    return printWithDialog(doc, parent);
}

} // namespace report
