#pragma once
// The real windows behind the message facade. Object names for tests and people: the standard
// box "MessageBox" with buttons "btnOK", "btnCancel", "btnYes", "btnNo" ...; the button dialogs
// "ButtonDialog" / "ButtonColumnDialog" with "lblText" and "Button1".."ButtonN"; the timed notice
// "TimedMessage"; the text prompt "TextPrompt" with "lblPrompt", "edtValue", "btnOK", "btnCancel".
#include "MessageBox.h"

class QDialog;
class QWidget;

namespace ui {

class DialogResponder : public Responder {
public:
    Answer respond(const Box &box) override;

    // Builds the button dialog of a ButtonRow or ButtonColumn box, not yet shown.
    static QDialog *createButtonDialog(const Box &box, QWidget *parent = nullptr);
    // Builds the timed notice window, not yet shown.
    static QDialog *createNotice(const Box &box);
    static QString buttonObjectName(int button);

    // Test hook: how many milliseconds one second of a timed notice lasts (1000 normally).
    static void setNoticeMillisecondsPerSecond(int ms);
    static int noticeMillisecondsPerSecond();

private:
    static int showMessage(const Box &box);
    static int showButtons(const Box &box);
    static void showNotice(const Box &box);
    static Answer showPrompt(const Box &box);
};

} // namespace ui
