// The link a click opens, from its parts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "RavelNookFinder/platform/url.h"

namespace ravelnook::dispatch {

inline constexpr std::string_view kLinkScheme = "ravelnook";
inline constexpr std::string_view kLinkHost = "click";
// The one action that brings the receiving application to the front.
inline constexpr std::string_view kOpenSettingsAction = "openSettings";

struct LinkParts final {
  std::string action;                 // always present
  std::optional<std::string> target;  // the targeted folder's path
  std::vector<std::string> paths;     // selected items' paths, host's order
  std::optional<std::string> at;      // the stored click point
  std::optional<std::string> token;   // the link token; empty still counts
};

// ravelnook://click with the query items action, target, path…, at, token in
// that order, absent ones left out; none when no URL can be formed. Every
// name and value decodes back exactly (see URLComponents).
std::optional<platform::URL> linkURL(const LinkParts& parts);

// Exactly "openSettings" (case-sensitive) activates the receiver.
bool activatesReceiver(std::string_view action);

}  // namespace ravelnook::dispatch
