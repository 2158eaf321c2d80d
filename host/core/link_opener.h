// Opens the links the extension asks for, outside its sandbox, the way the
// desktop opens any link: with the application registered for its scheme.
#pragma once

#include <string>

namespace ravelnook::host::core {

// The scheme of the links the companion application handles.
inline constexpr const char* kLinkScheme = "ravelnook";

// Starts opening `url` with GIO's default handler and returns at once; the
// outcome arrives on the main loop and a failure is logged, never raised.
// When no application is registered for ravelnook: links, the user is told
// so once per process with a desktop notification.
// With `activates`, the launch carries the display's launch context, so the
// receiving application gets a startup-notification ID (X11) or an
// activation token (Wayland) and the desktop lets it come to the front;
// without it the launch carries none and the application is not raised.
void openLink(const std::string& url, bool activates);

}  // namespace ravelnook::host::core
