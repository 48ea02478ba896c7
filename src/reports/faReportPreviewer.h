#pragma once
// The embeddable report previewer: the engine's page viewer with its own toolbar (print, three
// zoom modes and a percentage, page navigation, cancel, redaction, close).
#include "platform/report/Document.h"
#include <QFrame>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QProgressBar;
class QScrollArea;
class QStackedWidget;
class QToolBar;
class QWidget;
class TKvxRedactor;
namespace report {
class PageViewer;
}

// "An installed printer was not detected..." in a warning box when the system has no printer.
bool CheckPrinterInstalled();
// Tests stand in whether a printer is installed (null: ask the system).
void SetPrinterPresenceForTests(std::function<bool()> answer);
