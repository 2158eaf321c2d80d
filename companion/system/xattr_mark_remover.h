// Removing the download marks with the real extended attributes.
#pragma once

#include <array>
#include <string_view>

#include "companion/core/seams.h"

namespace ravelnook::companion {

// The marks programs put on downloaded files: the macOS name kept in the
// user namespace, and freedesktop's origin and referrer attributes (written
// by Chromium-based browsers, wget --xattr and curl --xattr).
inline constexpr std::array<std::string_view, 3> kDownloadMarks = {
    "user.com.apple.quarantine", "user.xdg.origin.url", "user.xdg.referrer.url"};

class XattrMarkRemover final : public MarkRemover {
 public:
  MarkRemoval removeMarks(const std::string& path) override;
};

}  // namespace ravelnook::companion
