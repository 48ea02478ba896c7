#pragma once
// A two-way question with buttons captioned by the caller.
#include "foundation/forms/VtxThemeForm.h"

class QLabel;
class QPushButton;

class TfrmMakeADecision : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmMakeADecision(QWidget *owner = nullptr);

    QLabel *lblMessage;
    QPushButton *btnFirst;
    QPushButton *btnSecond;
};

// True when the first button is chosen; the second button, Escape or closing answer false.
bool MakeADecision(const QString &caption, const QString &message, const QString &firstCaption,
                   const QString &secondCaption);
