#pragma once
// The progress window shown while a booking or the facility settings load. Callers create it,
// set its caption, text, maximum and step, show it modeless while they work, and free it.
#include "foundation/forms/VtxThemeForm.h"

class QLabel;
class QProgressBar;

class TfrmJail_Progress : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmJail_Progress(QWidget *owner = nullptr);

    // Advances the bar by its step; past the maximum it starts over from the minimum.
    void StepIt();
    int Step = 50;

    QProgressBar *prgJAIL;
    QLabel *lblProcess;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
};

extern TfrmJail_Progress *frmJail_Progress;
