#pragma once
// The preview window: one page at a time, zoom (whole page, page width, 100%, a percentage),
// page navigation, print and export. The engine keeps no settings: each window starts from the
// same defaults.
#include "Document.h"
#include <QDialog>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QAction;

namespace report {

enum class ZoomMode { WholePage, PageWidth, Actual, Percent };

// Draws one page of a document at a zoom.
class PageViewer : public QWidget {
    Q_OBJECT
public:
    explicit PageViewer(QWidget *parent = nullptr);
    void setDocument(const Document *doc);
    const Document *document() const { return m_doc; }
    int pageCount() const { return m_doc ? int(m_doc->pages.size()) : 0; }
    int pageIndex() const { return m_page; } // 0-based
    void setPageIndex(int index);            // clamped to the pages there are
    void setZoomMode(ZoomMode mode);
    void setZoomPercent(int percent);
    ZoomMode zoomMode() const { return m_mode; }
    int calculatedZoom() const; // percent, as shown
    // The area the page is fitted into (the scroll area's viewport).
    void setFitArea(QWidget *area) { m_area = area; }
    void updateGeometryForZoom();

signals:
    void pageChanged(int index);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    double scale() const; // device pixels per millimetre
    const Document *m_doc = nullptr;
    QWidget *m_area = nullptr;
    int m_page = 0;
    ZoomMode m_mode = ZoomMode::PageWidth;
    int m_percent = 100;
};

struct PreviewOptions {
    bool zoomToWidth = false;
    // Asked before printing; false stops the print (the caller has told the user why).
    std::function<bool()> beforePrint;
    // For a document that holds only its first pages: generates the whole one. The window shows
    // the first pages at once and asks for the rest as soon as it is on screen.
    std::function<Document()> complete;
};

class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    PreviewWindow(const Document &doc, const PreviewOptions &options, QWidget *parent = nullptr);
    PageViewer *viewer() const { return m_viewer; }
    void print();
    void exportTo(const QString &fileName); // .pdf or .xlsx by the file's extension

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void showPageNumber();
    void completeDocument();
    const Document *m_doc; // the given one, or m_complete once generated
    Document m_complete;
    PreviewOptions m_options;
    PageViewer *m_viewer;
    QScrollArea *m_scroll;
    QLineEdit *m_pageEdit, *m_zoomEdit;
    QLabel *m_pageCount;
};

// Shows a document in the preview window (modal, maximised) unless a handler is installed (tests,
// tools): then the handler receives it instead. Answers the handler that was installed before.
using PreviewHandler = std::function<void(const Document &, const PreviewOptions &)>;
PreviewHandler setPreviewHandler(PreviewHandler handler);
void preview(const Document &doc, const PreviewOptions &options = {}, QWidget *parent = nullptr);

} // namespace report
