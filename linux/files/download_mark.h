// The mark Linux programs put on downloaded files, and the names it is kept
// under. Browsers of the Chromium family, `wget --xattr` and `curl --xattr`
// record where a file came from in freedesktop's common extended attributes
// (`user.xdg.origin.url`, with `user.xdg.referrer.url` beside it); files
// copied from macOS with `rsync -X` or through netatalk keep the system's own
// mark as `user.com.apple.quarantine`. This is the one home of both lists.
#pragma once

#include <array>
#include <string_view>

namespace ravelnook::linuxplatform {

// An item carries the download mark when it holds any of these. The origin
// URL alone decides for the freedesktop attributes: a referrer is never
// written without it.
inline constexpr std::array<std::string_view, 2> kDownloadMarkNames = {"user.com.apple.quarantine",
                                                                       "user.xdg.origin.url"};

// Everything a download leaves behind: what removing the mark removes.
inline constexpr std::array<std::string_view, 3> kDownloadAttributeNames = {
    "user.com.apple.quarantine", "user.xdg.origin.url", "user.xdg.referrer.url"};

// Whether a name list as listxattr(2) writes it (names each ended by NUL;
// a last name without one is taken as it stands) holds a mark name.
bool listHoldsDownloadMark(std::string_view list);

}  // namespace ravelnook::linuxplatform
