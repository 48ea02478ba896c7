#pragma once
// "Inmate Incident Report": one incident report read and edited on the incident module's
// datasets: its general facts and signers, persons involved, narratives, institutional charges
// and attachments. It opens the persons chooser, the statement window and the narrative editor,
// and carries the report's approval.
#include "foundation/forms/VtxThemeForm.h"
#include <QList>

class IAttachmentsFrame;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;
namespace ui {
class DataSetModel;
class LookupCombo;
} // namespace ui

class TfrmTvxIncident : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmTvxIncident(QWidget *owner = nullptr);
    ~TfrmTvxIncident() override;

    QString xsApproveReport; // the user's level for approving reports
    // Shown editing, as after Edit, when the user may edit: a report just raised or one the
    // officer asked to open for edit.
    bool xbOpenForEdit = false;

    // One signer row: caption, personnel-number caption, employee look-up, number.
    struct TSignerRow {
        QLabel *lblCaption = nullptr, *lblPerNo = nullptr;
        ui::LookupCombo *cboName = nullptr;
        QLineEdit *edtPerNo = nullptr;
        const char *nameColumn = nullptr, *perNoColumn = nullptr, *prefix = nullptr;
    };
    QList<TSignerRow> Signers; // reporting officer, supervisor, security sergeant, shift commander,
                               // lieutenant, division commander, department director

    QLineEdit *edtIncidentNo = nullptr, *edtBookNo = nullptr, *edtLinkEvntNo = nullptr;
    QLabel *lblStatus = nullptr, *lblNarrativeStatus = nullptr;
    QTabWidget *pgcIncident = nullptr;
    QWidget *tabGeneral = nullptr, *tabPersons = nullptr, *tabNarrative = nullptr, *tabCharges = nullptr,
            *tabAttachments = nullptr, *pnlGeneral = nullptr, *pnlPersonButtons = nullptr;
    QComboBox *cboIncidentType = nullptr;
    ui::LookupCombo *cboLocation = nullptr;
    QTableView *grdPersons = nullptr, *grdNarratives = nullptr, *grdCharges = nullptr;
    QPushButton *btnAddPerson = nullptr, *btnDeletePerson = nullptr, *btnStatement = nullptr,
                *btnMNIRecord = nullptr, *btnAddNarrative = nullptr, *btnDeleteNarrative = nullptr,
                *btnViewNarrative = nullptr, *btnAddCharge = nullptr, *btnDeleteCharge = nullptr,
                *btnEditCharge = nullptr;
    QMenu *mnuReportStatus = nullptr;
    QAction *actMarkApproved = nullptr, *actEdit = nullptr, *actExit = nullptr;
    IAttachmentsFrame *fraAttachments = nullptr;

    void UpdateCaption();
    void UpdateStatusLabel(bool bApproved);
    // "Not Finished" while a narrative is unfinished, else "All Finished" ("No Narratives": none).
    void UpdateNarrativeStatus();
    void SetupSignaturesSectionGUI();
    // Enables the actions by the rights table; runs whenever the window is idle.
    void UpdateActions();

    void actEditExecute();
    void actAddPersonExecute();
    void actDeletePersonExecute();
    void actStatementExecute();
    void actMNIRecordExecute();
    void actAddNarrativeExecute();
    void actViewNarrativeExecute();
    void actDeleteNarrativeExecute();
    void actAddChargeExecute();
    void actEditChargeExecute();
    void actDeleteChargeExecute();
    void actMarkApprovedExecute();
    // Approves (true) or unapproves the open incident; approving closes the window.
    void MarkIncidentApproved(bool bValue);
    // The close steps: a future range of occurrence keeps the window open; otherwise the rows
    // being edited are posted. Answers whether the window may close.
    bool CloseSteps();
    // Escape closes through the same steps.
    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool event(QEvent *e) override;

private:
    void buildGeneral();
    void buildPersons();
    void buildNarratives();
    void buildCharges();
    void chooseSigner(int row);
    void chooseIncidentType(const QString &text);
    int showChargeDialog(const QString &caption);
    void setEditing(bool on);
    bool m_editing = false;
    bool m_closing = false;
};

// Creates the window, shows it modally, frees it and answers the modal result (0 after a failure,
// shown in an error box). With `openForEdit` it opens editing when the user may edit.
int ViewIncidentReport(bool openForEdit = false);
