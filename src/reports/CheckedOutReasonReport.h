#pragma once
// The checked-out reason report: the check-outs of the facility's current bookings in a date range,
// by check-out reason and inmate; its option window picks the reasons and the range.
#include <QDate>
#include <QDialog>
#include <memory>

class IReportMaster;
class IUserInformation;
class IPrimaryAgencyInfoProvider;
class QListWidget;
class QPushButton;
class TKvxReportModule;
namespace db {
class DataSet;
}
namespace ui {
class DateTimeEdit;
}
namespace report {
class Pipeline;
class Report;
} // namespace report

class TfrmCheckedOutReport : public QDialog {
    Q_OBJECT
public:
    TfrmCheckedOutReport(IReportMaster *ReportMaster, IUserInformation *UserInfo,
                         IPrimaryAgencyInfoProvider *AgencyProvider, QWidget *owner = nullptr);
    ~TfrmCheckedOutReport() override;

    QListWidget *clbCheckedOutReasons;
    ui::DateTimeEdit *dtpStartingDate, *dtpEndingDate;
    QPushButton *btnSelectAll, *btnClearAll, *btnPrint, *btnClose;
    db::DataSet *qryCheckedOutReasons, *qryCheckedOutInmates;
    std::unique_ptr<report::Pipeline> ppCheckedOutInmates;
    std::unique_ptr<report::Report> rptCheckedOutReport;

    void SelectAllClick();
    void ClearAllClick();
    void PrintClick();

private:
    void buildLayout(const QString &reasons);

    QDate FStartDate, FEndDate;
    QString FAgencyName;
    IPrimaryAgencyInfoProvider *PrimaryAgencyProvider;
    IReportMaster *ReportMaster;
    IUserInformation *FUserInfo;
    std::unique_ptr<TKvxReportModule> FFrame; // the preview and the footer every report shares
};

// Shows the option window modally; the report master and agency provider are required.
void SetupCheckedOutReport(IReportMaster *ReportMaster, IUserInformation *UserInfo,
                           IPrimaryAgencyInfoProvider *AgencyProvider);
