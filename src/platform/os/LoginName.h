#pragma once
// The operating system's own name of the account this process runs as: the effective user's
// login name (the Windows logon name on Windows). Unlike the environment's USER or USERNAME it
// cannot be changed by whoever starts the program, so sign-in may rely on it. Empty when the
// system cannot tell.
#include <QString>

namespace os {
QString processLoginName();
}
