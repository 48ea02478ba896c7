#include "faReportPreviewer.h"
#include "platform/report/Devices.h"
#include "platform/ui/MessageBox.h"

namespace {
std::function<bool()> &printerPresence() {
    static std::function<bool()> f;
    return f;
}
} // namespace

void SetPrinterPresenceForTests(std::function<bool()> answer) {
    printerPresence() = std::move(answer);
}

bool CheckPrinterInstalled() {
    const bool present = printerPresence() ? printerPresence()() : report::printerInstalled();
    if (!present)
        ui::MessageBox::warning(
            QStringLiteral("An installed printer was not detected.\n\rA printer must be installed to view or print reports."));
    return present;
}
