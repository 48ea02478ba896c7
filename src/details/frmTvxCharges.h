#pragma once
// The charge window: one charge of the current case (the current row of the booking module's
// charge list), its offence chosen from the state statute catalogue, with counts, status, bond
// amount, fine, flags and comments.
#include "foundation/forms/VtxThemeForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TKvxMSQuery;
namespace ui {
class FieldBinder;
class LookupCombo;
} // namespace ui

class TfrmTvxCharges : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmTvxCharges(QWidget *owner = nullptr);
    ~TfrmTvxCharges() override;

    // Puts the chosen statute into the charge unless the case has it already and the site refuses
    // duplicates; false when nothing was put.
    bool ChooseStatute();
    // Posts the charge; false (the dialog stays) while counts are mandatory and missing.
    bool SaveRecord();
    // Saves the current charge, then appends the next charge of the case and lets the user pick its
    // statute; refused while the current charge has no statute.
    void AddAnotherCharge();

    TKvxMSQuery *qryStatutes = nullptr; // the active statutes of the catalogue
    QPushButton *btnEditCharge = nullptr, *btnSelectCharge = nullptr, *btnSaveSoFar = nullptr,
                *btnSaveAndExit = nullptr, *btnAddAnotherCharge = nullptr, *btnSpellCheck = nullptr,
                *btnCancel = nullptr;
    QLineEdit *edtFSN = nullptr, *edtFSDesc = nullptr, *edtChargeCode = nullptr, *edtCounts = nullptr,
              *edtBondAmount = nullptr, *edtFine = nullptr, *edtOBTS = nullptr;
    ui::LookupCombo *cbStatus = nullptr, *cbGOC = nullptr;
    QCheckBox *chkDV = nullptr, *chkHC = nullptr, *chkExcludeLiveScan = nullptr;
    QLabel *lblPublicRecord = nullptr;
    QPlainTextEdit *memComments = nullptr;
    QWidget *gbChargeInfo = nullptr;

protected:
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ui::FieldBinder *countsEntry = nullptr; // the counts box's rule, settled before a save
    void showPublicRecord();
    void warnIfBondDecreased();
    void updateActions();
    bool editable() const;
    void fail(const std::exception &e, const char *procedure);
};

// Shows the charge window for the current charge; 3 after an error.
int ViewCharges();
