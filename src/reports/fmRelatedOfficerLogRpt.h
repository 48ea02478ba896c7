#pragma once
// The officer log entries tied to one booking: the selection window (dates, log codes, order)
// and the printout, or one entry printed at once.
#include "KvxReportModule.h"
#include "foundation/forms/VtxThemeForm.h"

class QCheckBox;
class QLabel;
class QRadioButton;
class QTableWidget;
class QPushButton;
namespace ui {
class DateTimeEdit;
}

class TfrmRelatedOfficerLogRpt : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmRelatedOfficerLogRpt(QWidget *owner = nullptr);
    ~TfrmRelatedOfficerLogRpt() override;

    // The selection window for the booking (both dates today, every log code chosen).
    static void CreateRelatedOfficerLogRpt(const QString &bookNo, const QString &userName, bool history);
    // The one entry of the booking, printed without the window; nothing without a log number.
    static void CreateRelatedOfficerLogRpt(const QString &bookNo, const QString &logNo, const QString &userName,
                                           bool history);

    QString FBookNo, FUserName, FLogNo, FDateStart, FDateEnd;
    bool FHistory = false;
    TKvxReportModule *Module = nullptr;
    TKvxMSQuery *qryLogEntries = nullptr;
    QCheckBox *chkAllDates = nullptr, *chkAllLogCodes = nullptr;
    ui::DateTimeEdit *dtpDateStart = nullptr, *dtpDateEnd = nullptr;
    QTableWidget *grdLogCodes = nullptr; // "Selected", "Log Code", "Log Description"
    QLabel *lblSelectedCount = nullptr;
    QRadioButton *rbOrderByCode = nullptr, *rbOrderByDesc = nullptr;
    QPushButton *btnOk = nullptr, *btnCancel = nullptr;

    // The checks, then the report; false (the window stays) when a check failed or nothing was
    // found.
    bool btnOkClick();
    // Runs the report for the window's choices (or FLogNo); false when nothing was found.
    bool RunReport();

private:
    void fillLogCodes();
    void selectAllCodes(bool all);
    QStringList selectedCodes() const;
    void updateCount();
};
