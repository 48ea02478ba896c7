#pragma once
// The embeddable report previewer: the engine's page viewer with its own toolbar (print, three
// zoom modes and a percentage, page navigation, cancel, redaction, close).
#include "platform/report/Document.h"
#include <QFrame>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QPrinter;
class QProgressBar;
class QScrollArea;
class QStackedWidget;
class QToolBar;
class QWidget;
class TKvxRedactor;
namespace report {
class PageViewer;
}

// "An installed printer was not detected..." in a warning box when the system has no printer.
bool CheckPrinterInstalled();
// Tests stand in whether a printer is installed (null: ask the system).
void SetPrinterPresenceForTests(std::function<bool()> answer);

class TfraReportPreviewer : public QFrame {
    Q_OBJECT
public:
    explicit TfraReportPreviewer(QWidget *owner = nullptr);
    ~TfraReportPreviewer() override;

    TKvxRedactor *Redactor = nullptr;

    const report::Document *Report() const { return FReport; }
    void SetReport(const report::Document *r);
    bool RedactionEnabled() const { return FRedactionEnabled; }
    void SetRedactionEnabled(bool on);
    bool ControlsEnabled() const { return FControlsEnabled; }
    void SetControlsEnabled(bool on);
    bool RedactionModeAvailable() const;
    void SetRedactionModeAvailable(bool on);
    bool CloseButtonVisible() const;
    void SetCloseButtonVisible(bool on);
    report::PageViewer *ppViewer1() const { return m_viewer; }

    void FrameShow();
    void FrameClose();
    void Reset();

    // Printing: redacted page images when redaction is on (pages `from` to `to`, 1-based; 0:
    // all), else the report itself through the print dialog.
    void PrintReport();
    bool PrintRedacted(QPrinter &printer, int from = 0, int to = 0);
    // Told after a redacted print as after any print of the report.
    std::function<void()> OnAfterPrint;

    QAction *actPrint, *actWholePage, *actPageWidth, *act100Percent, *actFirstPage, *actPriorPage, *actNextPage,
        *actLastPage, *actCancel, *actRedact, *actClose;
    QLineEdit *edtZoom, *edtPage;
    QLabel *lblStatus;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showViewerState();
    void zoomTo(int mode);
    const report::Document *FReport = nullptr;
    bool FRedactionEnabled = false;
    bool FControlsEnabled = true;
    report::PageViewer *m_viewer;
    QStackedWidget *m_panels;
    QScrollArea *m_previewScroll, *m_redactionScroll;
    QWidget *m_redactionArea;
    QFrame *m_progressBox;
    QProgressBar *m_progress;
};
