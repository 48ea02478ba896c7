#pragma once
// "Incident Narrative": one narrative of the open incident (the current row of the incident
// module's qryIncNar), read, written and marked finished.
#include "foundation/forms/VtxThemeForm.h"
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;
namespace ui {
class LookupCombo;
}

class TfrmTvxIncNarrative : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmTvxIncNarrative(QWidget *owner = nullptr);

    bool xbNewNar = false;   // appended just before the window opened
    QString xsApproveReport; // the user's level for approving reports: "FA" is a supervisor
    // The incident window's approval step, called with false to reopen an approved report.
    std::function<void(bool)> MarkIncidentApproved;

    QWidget *pnlHeader = nullptr;
    QLabel *lblFinished = nullptr, *lblUnfinished = nullptr;
    QComboBox *cboType = nullptr;
    ui::LookupCombo *cboOfficer = nullptr;
    QPlainTextEdit *memNarrative = nullptr;
    QLabel *lblDateEntered = nullptr, *lblTimeEntered = nullptr, *lblUserEntered = nullptr,
           *lblDateEdited = nullptr, *lblTimeEdited = nullptr;
    QPushButton *btnSpell = nullptr, *btnSaveDone = nullptr, *btnSaveSoFar = nullptr,
                *btnEditNarrative = nullptr, *btnUndo = nullptr, *btnClose = nullptr;
    QAction *actClose = nullptr, *actUndo = nullptr, *actSpell = nullptr, *actSaveSoFar = nullptr,
            *actSaveDone = nullptr, *actEditNarrative = nullptr, *actMarkFinished = nullptr,
            *actHelp = nullptr, *actAbout = nullptr;

    bool CanEditNarrative();
    void BeginNarrativeEdit();
    void SaveNarrative();
    void actEditNarrativeExecute();
    void actMarkFinishedExecute();
    void actSaveSoFarExecute();
    void actSaveDoneExecute();
    void actUndoExecute();
    void actCloseExecute();
    void UpdateActions();
    void reject() override { actCloseExecute(); }

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool editingBegun() const;
    // The type and the officer must be given once editing began; false (after the error) if not.
    bool headerValid();
    void setFinishedLabels();
    void showStatus();
    bool m_shown = false;
};

// Shows the editor on the current narrative; answers its modal result.
int ViewIncidentNarrative(QWidget *owner, bool newNarrative, const QString &approveLevel,
                          std::function<void(bool)> markApproved);
