#pragma once
// The cell history report: who lived in the chosen cells of the facility during a date range,
// cell by cell, with the moments in and out, built from the completed cell movements. Its options
// window asks for the range and the cells.
#include "KvxReportModule.h"
#include <QDialog>
#include <memory>

class QListWidget;
class QPushButton;
namespace ui {
class DateTimeEdit;
}

class TdmCellHistoryRpt : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TdmCellHistoryRpt(QObject *owner = nullptr);
    ~TdmCellHistoryRpt() override;

    TKvxMSQuery *qryCell = nullptr, *qryCellHistory = nullptr;
    std::unique_ptr<report::Pipeline> ppCellHistory;
    std::unique_ptr<report::Report> rptCellHistoryByCell;

    // Reads the stays in the cells (their UniqueKeys) that touch the range; false (after its
    // message) when there are none.
    bool OpenCellHistory(const QDate &from, const QDate &to, const QStringList &cellKeys);
    // Prints what was read; the texts are the range as the heading shows it.
    void PrintCellHistory(const QString &fromText, const QString &toText);
};

class TfrmCellHistoryRpt : public QDialog {
    Q_OBJECT
public:
    TfrmCellHistoryRpt(TdmCellHistoryRpt &module, QWidget *owner = nullptr);

    ui::DateTimeEdit *dtpFrom = nullptr, *dtpTo = nullptr;
    QListWidget *clbCells = nullptr;
    QPushButton *btnSelectAll = nullptr, *btnClearAll = nullptr, *btnPrint = nullptr, *btnCancel = nullptr;
    QString xsFromDate, xsToDate;
    bool xbPrinted = false;

    // Dorms of the facility, each followed by its cells.
    void FillCells();
    void btnPrintClick();

private:
    void itemChanged(int row);
    TdmCellHistoryRpt &m_module;
    bool m_cascading = false;
};

// Shows the options window for the facility; true when the report was printed.
bool SetupCellHistoryReport(const QString &userName, const QString &facilityId);
