#pragma once
// Redaction of a generated report before it is printed: each page becomes an image (96 pixels
// per inch), the user draws rectangles over it with the mouse, and printing burns the rectangles
// into the page images.
#include "platform/report/Document.h"
#include "platform/report/Report.h"
#include <QColor>
#include <QFrame>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QLabel;
class QPrinter;
class QRubberBand;

// One drawn rectangle: hatched in its foreground colour over its background colour; a click
// removes it.
class TKvxRedactionShape : public QFrame {
    Q_OBJECT
public:
    explicit TKvxRedactionShape(QWidget *parent);
    QColor BackgroundColor = Qt::white;
    QColor ForegroundColor = Qt::black;
    Qt::BrushStyle Pattern = Qt::BDiagPattern;
    std::function<void(TKvxRedactionShape *)> OnClick;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
};

class TKvxRedactor : public QObject {
    Q_OBJECT
public:
    TKvxRedactor(const report::Document *AReport = nullptr, QWidget *AParent = nullptr);
    ~TKvxRedactor() override;

    const report::Document *Report() const { return FReport; }
    void SetReport(const report::Document *r) { FReport = r; }
    QWidget *Parent() const { return FParent; }
    int PageCount() const { return FPageCount; }
    int CurrentViewPage() const { return FCurrentViewPage; }
    void SetCurrentViewPage(int page);
    int CurrentPrintPage() const { return FCurrentPrintPage; }
    int PrintPageCount() const { return FPrintPageCount; }

    void LoadPages();
    void UnloadPages();
    void FirstPage();
    void PriorPage();
    void NextPage();
    void LastPage();

    // Printing on `printer` (the system printer unless one is set): all pages, the page shown,
    // or pages AStartPage to AEndPage (zero-based, inclusive). False when the job failed.
    void SetPrinter(QPrinter *printer) { FPrinter = printer; }
    bool Print();
    bool PrintCurrentPage();
    bool PrintRange(int AStartPage, int AEndPage);

    // Page i with its rectangles burnt in.
    QImage RedactedPage(int page) const;
    // The rectangles of a page, in page-image pixels.
    std::vector<QRect> Rectangles(int page) const;
    // Puts the rectangles into the layout the pages were generated from: one page band per page,
    // drawing that page's rectangles as shapes over the content (page-image pixels less the
    // margins), each leaving out the content it covers. Whatever is generated from the layout
    // until RemoveRedactionFromReport carries them on every device.
    void AddRedactionToReport(report::Report &layout);
    void RemoveRedactionFromReport(report::Report &layout);

    std::function<void()> OnPageChange;
    std::function<bool(int position, int maximum)> OnPrintProgress;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showPage(int n);
    void removeShape(TKvxRedactionShape *shape);
    void clearShapes();

    const report::Document *FReport = nullptr;
    QPointer<QWidget> FParent;
    std::vector<QImage> olPages;
    int FPageCount = 0;
    int FCurrentViewPage = 0;
    int FCurrentPrintPage = 0;
    int FPrintPageCount = 0;
    std::vector<std::vector<QPointer<TKvxRedactionShape>>> RedactionShapes;
    std::vector<report::Band *> PageStyleBands; // owned by the layout
    QLabel *imgPreview = nullptr;
    QRubberBand *shpSelection = nullptr;
    bool bButtonDown = false;
    int X1 = 0, Y1 = 0;
    QPrinter *FPrinter = nullptr;
};
