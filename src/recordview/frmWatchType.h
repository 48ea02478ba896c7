#pragma once
// The kind of a watch: one look-up over the configured watch kinds, on the current row of the
// booking module's qryTvxWatchLog (inserted or positioned by the caller).
#include "foundation/forms/VtxThemeForm.h"

class QPushButton;
class TKvxMSQuery;
namespace ui {
class LookupCombo;
}

class TfrmWatchType : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmWatchType(QWidget *owner = nullptr);
    ~TfrmWatchType() override;

    TKvxMSQuery *qryCfgWatchType = nullptr; // the kinds by description
    ui::LookupCombo *dlkpWatchType = nullptr;
    QPushButton *btnSave = nullptr, *btnCancel = nullptr;

protected:
    void done(int r) override;
};

// Shows the dialog on the current watch; true when saved (the row is then posted), false when
// cancelled (a pending insert or edit is cancelled).
bool SelectWatchType();

// A memo entered in a dialog of its own (800 by 600): false when cancelled.
bool EnterMemo(const QString &caption, QString &text);
