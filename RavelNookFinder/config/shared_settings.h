// The companion application's preference domain, which the extension may
// only read.
#pragma once

#include <string_view>

namespace ravelnook::config {

inline constexpr std::string_view kSharedDomain = "local.ravelnook";
// Data: the bytes of the JSON menu description. The same JSON stored as a
// text value does not count.
inline constexpr std::string_view kMenuKey = "ravelNookMenu";
// Text: the link token, sent unchanged in every link.
inline constexpr std::string_view kLinkTokenKey = "ravelNookLinkToken";

}  // namespace ravelnook::config
