#pragma once
// "Minor Infraction Warning Selection": the warnings of the event in view, added, opened and
// deleted from here; and "Minor Infraction Warning", one warning.
#include "foundation/forms/VtxThemeForm.h"

class QAction;
class QDateTimeEdit;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class TfraTvxGenericGrid;
namespace ui {
class DateTimeEdit;
}

class TfrmTicketSelection : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmTicketSelection(QWidget *owner = nullptr);

    TfraTvxGenericGrid *grdTickets = nullptr;
    QPushButton *btnAdd = nullptr, *btnView = nullptr, *btnDelete = nullptr, *btnClose = nullptr;

    void btnAddClick();
    void btnViewClick();
    void btnDeleteClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void writeLog(const char *action, int event);
    void fail(const std::exception &e, const char *procedure);
};

class TfrmMinorWarning : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmMinorWarning(QWidget *owner = nullptr);

    QWidget *pnlWarning = nullptr;
    QLineEdit *edtTicketNo = nullptr, *edtLocation = nullptr, *edtFacility = nullptr, *edtLName = nullptr,
              *edtFName = nullptr, *edtMName = nullptr, *edtCellNo = nullptr;
    ui::DateTimeEdit *dtpDate = nullptr, *dtpTime = nullptr;
    QPlainTextEdit *memRemarks = nullptr;
    QPushButton *btnEdit = nullptr, *btnSaveSoFar = nullptr, *btnClose = nullptr, *btnSaveAndExit = nullptr,
                *btnSpellCheck = nullptr, *btnPrint = nullptr;
    QAction *miReport = nullptr, *miBlankForm = nullptr;

    void UpdateActions();
    void actEditExecute();
    void actSaveSoFarExecute();
    void actSaveAndExitExecute();
    // The closing button: asks about pending changes (Yes stores, No drops) and closes.
    void actCloseExecute();
    void PrintReport();
    void reject() override { actCloseExecute(); }

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool mayOpenForEdit() const;
    void writeLog(const char *action, int event);
    void fail(const std::exception &e, const char *procedure);
    bool m_closing = false;
};

// Each shows its window modally and answers the modal result (3 after a failure, shown).
int ViewTicketSelection();
int ViewTickets();
