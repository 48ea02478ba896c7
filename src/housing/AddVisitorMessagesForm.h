#pragma once
// The warnings shown before a visitor is added: one panel for each that applies, and the choice
// to go on or stop.
#include "foundation/forms/VtxThemeForm.h"

class QFrame;
class QLabel;
class QPushButton;

struct TAddVisitorWarnings {
    bool KeepFrom = false;
    bool Victim = false;
    bool Banned = false;
    bool WasInJail = false;
    bool any() const { return KeepFrom || Victim || Banned || WasInJail; }
};

class TfrmAddVisitor : public TVtxThemeForm {
    Q_OBJECT
public:
    TfrmAddVisitor(const QString &visitorName, const QString &inmateName, const TAddVisitorWarnings &warnings,
                   QWidget *owner = nullptr);

    QLabel *lblVisitorName = nullptr, *lblInmateName = nullptr;
    QFrame *pnlKeepFrom = nullptr, *pnlVictim = nullptr, *pnlBanned = nullptr, *pnlWasInJail = nullptr;
    QPushButton *btnCancelAdding = nullptr, *btnContinueAdding = nullptr;
};

// True when the officer chose "Continue Adding  Visitor".
bool ShowAddVisitorWarnings(const QString &visitorName, const QString &inmateName,
                            const TAddVisitorWarnings &warnings);
