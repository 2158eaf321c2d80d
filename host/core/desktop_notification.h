// Tells the user something on the desktop, through the desktop's
// notification service (org.freedesktop.Notifications on the session bus).
#pragma once

#include <string>

namespace ravelnook::host::core {

// Starts showing a notification and returns at once: the bus connection and
// the call complete on the main loop, so a slow or absent service never
// holds the caller. When it cannot be shown, that is logged.
void notifyDesktop(const std::string& summary, const std::string& body);

}  // namespace ravelnook::host::core
