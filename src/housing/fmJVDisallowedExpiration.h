#pragma once
// The end of a visitor's disallowance: a day after today, a time and a comment.
#include "booking/VisitorLink.h"
#include "foundation/forms/VtxThemeForm.h"

class QPushButton;
class QTextEdit;
namespace ui {
class DateTimeEdit;
}

class TfrmJVDisallowedExpiration : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmJVDisallowedExpiration(QWidget *owner = nullptr);

    ui::DateTimeEdit *dtpExpirationDate = nullptr, *dtpExpirationTime = nullptr;
    QTextEdit *reComment = nullptr;
    QPushButton *btnOk = nullptr, *btnCancel = nullptr;

    void accept() override;
};

// Shows the window on `Properties`; OK writes the day, the time and the comment back and leaves
// Canceled false, any other close sets Canceled and leaves Properties alone.
void ShowDisallowedExpiration(TDisallowProperties &Properties, bool &Canceled);
