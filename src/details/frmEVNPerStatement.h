#pragma once
// "Statement": a person's statement on an event, read and written on the current person row of
// the booking module's qryEvnPer.
#include "foundation/forms/VtxThemeForm.h"

class QPlainTextEdit;
class QPushButton;
class QWidget;

class TfrmEVNPerStatement : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmEVNPerStatement(QWidget *owner = nullptr);

    QWidget *pnlStatement = nullptr;
    QPlainTextEdit *memStatement = nullptr;
    QPushButton *btnEdit = nullptr, *btnSpell = nullptr, *btnSaveExit = nullptr;

    void btnEditClick();
    // Closes the window; a statement being edited is stored first (with its audit row).
    void btnSaveExitClick();
    void UpdateActions();
    // Escape is the closing button.
    void reject() override { btnSaveExitClick(); }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void fail(const std::exception &e, const char *procedure);
};

// Shows the window on the current person; 3 after a failure (shown).
int ViewPersonStatement();
