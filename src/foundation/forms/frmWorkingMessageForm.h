#pragma once
// The borderless blue "Working..." window shown by TBusyDisplay.
#include "foundation/forms/VtxThemeForm.h"

class QFrame;
class QLabel;

class TfrmWorkingMessageForm : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmWorkingMessageForm(QWidget *owner = nullptr);

    QFrame *pnlShadow;
    QFrame *pnlMessage;
    QLabel *lblWorking;

protected:
    void showEvent(QShowEvent *e) override;
};
