#pragma once
// The colour legend of the inmate list and the incident lists.
#include "foundation/forms/VtxThemeForm.h"

class QPushButton;

class TfrmJailLegend : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmJailLegend(QWidget *owner = nullptr);
    QPushButton *btnClose = nullptr;
};
