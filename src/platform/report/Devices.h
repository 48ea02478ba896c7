#pragma once
// The output devices of a generated report.
#include "Document.h"
#include <QString>
#include <functional>
#include <vector>

class QPrinter;
class QWidget;

namespace report {

// Text device: every printed item with its band, page, position and text (tests read this).
struct TextEntry {
    int page = 0;       // 1-based index in the document
    int pageNumber = 0; // as printed
    QString band, element;
    QRectF rect; // millimetres
    QString text;
};
std::vector<TextEntry> textEntries(const Document &doc);
QString textListing(const Document &doc); // one line per entry

// PDF in the report's paper sizes: plain drawing by the program's own writer, anything else through
// QPdfWriter. False with the reason on failure.
bool writePdf(const Document &doc, const QString &fileName, QString *error = nullptr);
// One image per page (white background) at `dpi` dots per inch; a cache given is kept for pages
// drawn at that one resolution.
QImage pageImage(const Page &page, double dpi, TextLayoutCache *cache = nullptr);
// Spreadsheet (libxlsxwriter): each page's texts in rows by their top edge and columns by their
// left edge, one worksheet for the report.
bool writeSpreadsheet(const Document &doc, const QString &fileName, QString *error = nullptr);
// Printing: pages `from` to `to` (1-based, 0: all) on a set-up printer.
bool printDocument(const Document &doc, QPrinter &printer, int from = 0, int to = 0);
// Shows the print dialog and prints what it chose. False when cancelled.
bool printWithDialog(const Document &doc, QWidget *parent);
// Whether the system has a printer at all.
bool printerInstalled();
// Straight to the printer: the print dialog, then the pages it chose, unless a handler is installed
// (tests, tools): then the handler receives the document instead. False when nothing was printed.
// setPrintHandler answers the handler that was installed before.
using PrintHandler = std::function<bool(const Document &)>;
PrintHandler setPrintHandler(PrintHandler handler);
bool print(const Document &doc, QWidget *parent);

} // namespace report
