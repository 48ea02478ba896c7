#pragma once
// The fault report of the housing windows' handlers: the error-log hook first, then a warning
// box with the message and " / procedure: " and the handler's class and name.
#include <QString>
#include <exception>

void ShowHandlerFault(const std::exception &e, const QString &procedure);
