#pragma once
// Shows the button dialogs (ButtonRow, ButtonColumn) as the real windows, for a ui::ModalDriver
// to answer with keys; every other box goes to the responder installed before (a
// ui::ScriptedResponder). Installed until it goes out of scope.
//
//   ui::ScriptedResponder boxes;
//   ui::RealButtonDialogs buttons;
//   driver.then("ButtonDialog", [](ui::ModalWindow &w) { w.key(Qt::Key_Return); });
#include "platform/ui/DialogResponder.h"

namespace ui {

class RealButtonDialogs : public Responder {
public:
    RealButtonDialogs() : m_under(setResponder(this)) {}
    ~RealButtonDialogs() override { setResponder(m_under); }
    RealButtonDialogs(const RealButtonDialogs &) = delete;
    RealButtonDialogs &operator=(const RealButtonDialogs &) = delete;

    Answer respond(const Box &box) override {
        if (box.type == Box::Type::ButtonRow || box.type == Box::Type::ButtonColumn || !m_under)
            return m_windows.respond(box);
        return m_under->respond(box);
    }

private:
    Responder *m_under;
    DialogResponder m_windows;
};

} // namespace ui
