#pragma once
// "Disciplinary Reports": the disciplinary reports of the inmate event current in the booking
// module (its qryTvxDispln), to add, open, delete and print. Reached from the event record's
// "&Disciplinary Forms".
#include "foundation/forms/VtxThemeForm.h"

class QPushButton;
class QTableView;

class TfrmTvxDISPLN : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmTvxDISPLN(QWidget *owner = nullptr);

    // The site's wording of items 3 and 6 of the hearing checklist (shared settings).
    QString xsDisciplinaryCheckListQuestion3, xsDisciplinaryCheckListQuestion6;

    QTableView *dbgDispln = nullptr;
    QPushButton *btnAdd = nullptr, *btnEdit = nullptr, *btnDelete = nullptr, *btnClose = nullptr,
                *bbPrintReport = nullptr, *bbPrintBlankForm = nullptr;

    // Whether the officer may add, delete and print: full rights to the booking and the incident
    // modules on a current booking opened for changes.
    static bool ChangesAllowed();

    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void bbPrintBlankFormClick();
    void bbPrintReportClick();

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    void fail(const std::exception &e, const char *handler);
    // The audit row of the current report: booking and person of the booking in use, report number.
    void audit(const QString &note, int event, const QString &reportNo);
    bool m_shown = false;
};

// Creates the window, shows it modally and frees it; 3 after a failure (shown).
int ViewDisciplinaryForms();
// Registers the window as the event record's disciplinary forms (at start-up).
void RegisterDisciplinaryForms();
