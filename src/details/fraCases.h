#pragma once
// The case record: one case of the booking (the current row of the booking module's case list)
// with its general information and level, first-appearance findings, charges, dispositions,
// victims and comments, shown and edited inside the detail host. The frame keeps no data of its
// own: every control is bound to the booking module's datasets.
#include "recordview/IDetailFrameControl.h"
#include <QFrame>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TKvxGridSorter;
class TfraCaseBond;
class TfraCaseVictims;
class TfraJailButton;
class TfraTvxGenericGrid;
namespace db {
class DataSet;
}
namespace ui {
class DateTimeEdit;
class LookupCombo;
} // namespace ui

class TfraCases : public QFrame, public IDetailFrameControl {
    Q_OBJECT
public:
    enum Tab { tsCaseRecord, tsBondOptions, tsFirstAppearance, tsDisposition, tsVictims, tsComments };

    explicit TfraCases(QWidget *owner = nullptr);
    ~TfraCases() override;

    // IDetailFrameControl
    void OnContainerShow(bool inAddMode) override;
    bool OnContainerCloseQuery(int ContainerModalResult) override;
    void OnContainerSetup(QWidget *aParentForm) override;
    void OnContainerAfterHide() override;

    // Posts the case and its victims, saves a pending disposition; true when no disposition is
    // left unsaved.
    bool SaveCaseRecord();
    // A level is chosen, or the site does not require one.
    bool IsCaseLevelOk();
    bool IsCaseSealed();
    void SetCasesEdit();
    void InitializeCaseSecurity();
    // Refreshes charges, victims and dispositions that are not being edited.
    void RefreshCaseInfo();
    // The disposition tab's save; false when the officer is missing.
    bool SaveDisposition();
    // The enabling rules, run on every change and at idle.
    void UpdateActions();

    QTabWidget *pgCases = nullptr;
    QGroupBox *gbGeneral = nullptr, *gbCaseLevel = nullptr, *gbBond = nullptr, *gbFirstAppearance = nullptr,
              *gbDispoRecord = nullptr;
    QLineEdit *edtCourtCaseNum = nullptr, *edtOffenseNo = nullptr, *edtArrestNo = nullptr, *edtOBTS = nullptr,
              *edtAgencyNo = nullptr, *edtFingerPrintDevice = nullptr, *edtTransmitStatus = nullptr,
              *edtBondLEOAmount = nullptr, *edtBondJudgeAmount = nullptr, *edtBondAmount = nullptr,
              *edtAttorneyName = nullptr, *edtDispoDesc = nullptr, *edtDispoEntryDate = nullptr,
              *edtDispoEntryTime = nullptr, *edtDispoOfficerNo = nullptr, *edtDispoCodeDesc = nullptr;
    QLabel *lblOBTS = nullptr, *lblTransmitStatus = nullptr, *lblSealed = nullptr, *lblAttorneyName = nullptr;
    ui::DateTimeEdit *dtpArrDate = nullptr, *dtpArrTime = nullptr, *dtpNextDispoDay = nullptr,
                     *dtpNextDispoTime = nullptr;
    ui::LookupCombo *cbAgency = nullptr, *cbArrOfficer = nullptr, *cbAddBy = nullptr, *cbPrintBy = nullptr,
                    *cbCaseLevel = nullptr, *cbDispoOfficer = nullptr, *cbDispoCode = nullptr;
    QCheckBox *chkCivil = nullptr, *chkExcludeLiveScan = nullptr, *chkGivesUpAttorney = nullptr,
              *chkRetainPrivate = nullptr, *chkPublicDefender = nullptr, *chkUnableAfford = nullptr,
              *chkUndecided = nullptr, *chkNotQualify = nullptr, *chkProbableCause = nullptr,
              *chkNoProbableCause = nullptr, *chkArraigCounty = nullptr, *chkArraigCircuit = nullptr,
              *chkFAD = nullptr;
    TfraTvxGenericGrid *fraCharges = nullptr, *fraDispo = nullptr;
    TfraCaseVictims *fraVictims = nullptr;
    TfraCaseBond *fraBond = nullptr; // the "Bond Options" tab
    QPlainTextEdit *memComments = nullptr, *memDispoComments = nullptr;
    QPushButton *btnEditCase = nullptr, *btnSealCase = nullptr, *btnSpellCheck = nullptr,
                *btnTransmit = nullptr, *btnSaveSoFar = nullptr, *btnSaveAndExit = nullptr,
                *btnViewCharge = nullptr, *btnAddCharge = nullptr, *btnDeleteCharge = nullptr,
                *bbAddDispo = nullptr, *bbSaveDispo = nullptr, *bbDeleteDispo = nullptr,
                *bbSortDispo = nullptr, *bbCancelDispo = nullptr;
    TKvxGridSorter *FGridSorter = nullptr; // the dispositions grid's
    TfraJailButton *fraJailButton1 = nullptr;

    bool xbCourtInterfaceEnable = true;
    QString xsOBTSCustomCaption;

    // --- arrest report import (fraCasesArrest.cpp) ------------------------------------------
    // Reads the person's arrest reports again and labels the import; mode "IN" (the officer's
    // scan) shows progress and offers the import, "OUT" is quiet.
    void CheckIfAnyArrestReport(const QString &mode);
    QPushButton *btnImportArrestCharges = nullptr, *btnScanArrestReports = nullptr;
    bool xbInmateHaveArrestReports = false;
    int xiImportOffenseChrgs = 0; // Tarvex/ImportOffenseCharges: anything but 0 turns the import off

private:
    bool editableFor(const QString &right) const;
    bool pending() const;
    bool hasCharges() const;
    // "Delete Charge" and the live-scan column of the charge grid.
    bool mayChangeChargeGrid() const;
    bool caseLevelRefused(bool tellUser);
    void showSeal();
    void showTransmitStatus();
    void sealCase();
    void transmitToCourt();
    void askToTransmit();
    void saveAndExit();
    void closeButton();
    void addCharge();
    void viewCharge();
    void deleteCharge();
    void addDisposition();
    void deleteDisposition();
    void cancelDisposition();
    void caseLevelChosen();
    void officerChosen(ui::LookupCombo *combo, const char *numberField);
    void exclusiveBox(QCheckBox *clicked, QCheckBox *other, const char *otherField);
    void firstAppearanceDone();
    void excludeFromLiveScan();
    void spellCheck();
    void fail(const std::exception &e, const char *procedure);
    void setUpArrestActions();
    bool arrestActionsAllowed() const;
    void updateArrestActions();
    void importArrestCharges();
    void scanArrestReports();

    QWidget *m_host = nullptr;
    int m_lastTab = 0;
    bool m_editMode = false;
};

// The charge window of the current charge; the frame offers "View Charge" once one is registered.
using TChargeViewer = std::function<int()>;
void RegisterChargeViewer(TChargeViewer viewer);

// Plugs the case record into the detail host (kind 5).
void RegisterCaseFrame();
