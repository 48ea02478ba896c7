#pragma once
// The dialog of one special requirement of the booking: the current row of the booking module's
// qrySpecialRequirements, inserted or positioned by the caller.
#include "foundation/forms/VtxThemeForm.h"

class QPlainTextEdit;
class QPushButton;
namespace ui {
class DateTimeEdit;
class LookupCombo;
} // namespace ui

class TfrmSpecialRequirement : public TVtxThemeForm {
    Q_OBJECT
public:
    // `requirementEnabled`: the requirement may be chosen; `activeRequirement`: the dates may be
    // changed, and a save is checked (requirement, start date, no other active row of it).
    TfrmSpecialRequirement(bool requirementEnabled, bool activeRequirement, QWidget *owner = nullptr);

    ui::LookupCombo *dcbRequirement = nullptr;
    ui::DateTimeEdit *dtpStartDate = nullptr, *dtpEndDate = nullptr;
    QPlainTextEdit *memComments = nullptr;
    QPushButton *btnSave = nullptr, *btnCancel = nullptr;

    // The checks of a save in active mode; empty when the row may be saved.
    QString SaveRefusal() const;

protected:
    void done(int r) override;

private:
    void changed();
    void datesLeft();
    bool m_active;
};

// Shows the dialog on the current row of qrySpecialRequirements; true when saved (the row is
// posted), false when cancelled (a pending insert or edit is cancelled).
bool ShowSpecialRequirement(bool requirementEnabled, bool activeRequirement);
