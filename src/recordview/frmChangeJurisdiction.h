#pragma once
// "Change Inmate Jurisdiction": the booking's current jurisdiction, a new one with its effective
// moment, and the billing periods of the booking, which an officer with the right may correct.
#include <QDialog>

class QAction;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TdtmJurisdictionHistory;
namespace ui {
class DateTimeEdit;
class LookupCombo;
} // namespace ui
namespace db {
class DataSet;
}

class TfrmChangeJurisdiction : public QDialog {
    Q_OBJECT
public:
    explicit TfrmChangeJurisdiction(QWidget *owner = nullptr);
    ~TfrmChangeJurisdiction() override;

    TdtmJurisdictionHistory *Module = nullptr; // owned
    QString xsEditJurisdictionHistoryAccess;
    QString OldJurisdictionCode; // the booking's JURISDICTIONCODE when the dialog was shown
    bool GridReadOnly = true;

    ui::LookupCombo *lkpAgency = nullptr;
    QLabel *lblEffectiveDate = nullptr, *lblEffectiveTime = nullptr, *lblComments = nullptr;
    ui::DateTimeEdit *dtpEffectiveDate = nullptr, *dtpEffectiveTime = nullptr;
    QPlainTextEdit *memComments = nullptr;
    QTableView *grdHistory = nullptr;
    ui::LookupCombo *lkpHistoryCode = nullptr;
    ui::DateTimeEdit *dtpStartDate = nullptr, *dtpStartTime = nullptr, *dtpEndDate = nullptr,
                     *dtpEndTime = nullptr;
    QPlainTextEdit *memHistoryComments = nullptr;
    QAction *actSave = nullptr, *actCancel = nullptr, *actClearJurisdictionAndTerminateBilling = nullptr,
            *actEditJurisdiction = nullptr, *actJurisdictionPostChanges = nullptr,
            *actJurisdictionDelete = nullptr, *actSpellCheck = nullptr;

    // Whether the officer may change billing records of this booking.
    bool EditRights() const;
    void UpdateActions();
    void ResetNewJurisdiction();

    // Whether the window may close: saved, or nothing to save.
    bool actSaveExecute();
    void actCancelExecute();
    void actClearJurisdictionAndTerminateBillingExecute();
    void actEditJurisdictionExecute();
    void actJurisdictionPostChangesExecute();
    void actJurisdictionDeleteExecute();

protected:
    void showEvent(QShowEvent *e) override;
    // Escape and the window's close button cancel as Cancel does, its log row included.
    void reject() override;

private:
    db::DataSet *booking() const;
    db::DataSet *history() const;
    void historyBeforePost(db::DataSet &d);
    void setGridReadOnly(bool readOnly);
    void fail(const std::exception &e, const char *method, bool errorBox = false);
    bool m_shown = false;
};

// The record view's "Select": posts pending booking changes after asking, then runs the dialog.
void ShowChangeJurisdiction(QWidget *owner = nullptr);
