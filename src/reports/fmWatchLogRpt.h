#pragma once
// The officer log entries written about watches: the selection window of the watch log report
// (dorms, dates and times, or one watch) and its printout, one watch to a page.
#include "KvxReportModule.h"
#include "foundation/forms/VtxThemeForm.h"
#include <memory>

class QCheckBox;
class QComboBox;
class QPushButton;
class QWidget;
namespace ui {
class DateTimeEdit;
}

class TfrmWatchLogRpt : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmWatchLogRpt(QWidget *owner = nullptr);
    ~TfrmWatchLogRpt() override;

    QString xsFaciCode, xsDormCode, xsWatchLogPKey, xsUserName;
    QString xsDormStart, xsDormEnd, xsDateStart, xsDateEnd, xsTimeStart, xsTimeEnd;
    bool ShowDormSelection() const { return FShowDormSelection; }
    // Shows or hides the dorm lists; shown, they are filled with the facility's logged dorms (none:
    // "There are no dorms to print." and the window closes).
    void SetShowDormSelection(bool show);

    TKvxReportModule *Module = nullptr; // the jail connection, the print row and the preview
    TKvxMSQuery *qryWatchLog = nullptr;
    QWidget *pnlDorms = nullptr;
    QComboBox *cbDormStart = nullptr, *cbDormEnd = nullptr;
    QCheckBox *chkAllDates = nullptr;
    ui::DateTimeEdit *dtpDateStart = nullptr, *dtpDateEnd = nullptr, *dtpTimeStart = nullptr, *dtpTimeEnd = nullptr;
    QPushButton *btnOk = nullptr, *btnCancel = nullptr;

    // The checks, the query and the print; false (the window stays) when a check failed or
    // nothing was found.
    bool btnOkClick();

private:
    void print();
    bool FShowDormSelection = true;
    int InitialFormHeight = 0;
};

// The watch log report's selection window for the facility, dorm and watch (may be empty),
// preset to today from 00:00 to 23:59:59.999.
void ShowWatchLogReport(const QString &faciCode, const QString &dormCode, const QString &watchKey,
                        const QString &userName, bool showDormSelection);
