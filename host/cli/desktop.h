// What ravelnook-host takes from and hands to the desktop: the colour
// scheme, and the opening of links (outside the extension's sandbox, as
// the system's link service does).
#pragma once

#include <optional>
#include <string>

namespace ravelnook::host::cli {

// The full path of `program` found in $PATH, or none.
std::optional<std::string> findInPath(const std::string& program);

// "dark" when the desktop prefers a dark colour scheme (GNOME's
// org.gnome.desktop.interface color-scheme is "prefer-dark"), else "light",
// also when it cannot be read.
std::string desktopAppearance();

// Opens `url` with `gio open`, or `xdg-open` when GIO's tool is missing,
// started directly (no shell). Gives none on success, else the error.
std::optional<std::string> openLink(const std::string& url);

}  // namespace ravelnook::host::cli
