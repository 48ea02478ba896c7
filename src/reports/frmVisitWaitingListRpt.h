#pragma once
// The visitation waiting list report: the visitors waiting for a visit at the facility, for a
// range of dorms and of today's scheduled times, by inmate or by visitor, grouped by dorm or not.
#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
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

class TfrmVisitWaitingListRpt : public QDialog {
    Q_OBJECT
public:
    TfrmVisitWaitingListRpt(const QString &faciCode, const QString &userName, QWidget *owner = nullptr);
    ~TfrmVisitWaitingListRpt() override;

    QComboBox *cmbDormStart = nullptr, *cmbDormEnd = nullptr;
    QCheckBox *chkAllTimes = nullptr, *chkGroupByDorm = nullptr;
    ui::DateTimeEdit *dtpTimeStart = nullptr, *dtpTimeEnd = nullptr;
    QRadioButton *rbInmateName = nullptr, *rbVisitorName = nullptr;
    QPushButton *btnOk = nullptr, *btnCancel = nullptr;
    db::DataSet *qryWaitingList = nullptr;
    std::unique_ptr<report::Pipeline> ppWaitingList;
    std::unique_ptr<report::Report> rptWaitingList;

    // The dorms of the facility's officer log into both lists; false (after the notice) when none.
    bool FillDorms();
    void OkClick();

    QString xsFaciCode, xsUserName, xsDormStart, xsDormEnd, xsTimeStart, xsTimeEnd;

private:
    void buildLayout(bool byDorm);
    QString FAgencyName;
    std::unique_ptr<TKvxReportModule> FFrame;
};

// Opens the option window for the facility (time range 00:00 to 23:59:59.999) and frees it.
void ViewVisitWaitingListReport(const QString &faciCode, const QString &userName);
