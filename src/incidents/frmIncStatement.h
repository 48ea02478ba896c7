#pragma once
// "Statement": the written statement of the person selected among the persons involved of the
// open incident, read and written on the current row of the incident module's qryIncPer.
#include "foundation/forms/VtxThemeForm.h"

class QPlainTextEdit;
class QPushButton;

class TfrmIncStatement : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmIncStatement(QWidget *owner = nullptr);

    QPlainTextEdit *memStatement = nullptr;
    QPushButton *btnEdit = nullptr, *btnSpell = nullptr, *btnClose = nullptr;

    void actEditExecute();
    void actSpellExecute();
    // Stores a statement being edited (with its audit row), then closes.
    void actCloseExecute();
    void UpdateActions();
    void reject() override { actCloseExecute(); }

protected:
    void showEvent(QShowEvent *e) override;
};

extern TfrmIncStatement *frmIncStatement; // while it is shown

// Shows the window on the current person; 0 after a failure (shown in an error box).
int ViewIncidentStatement();
