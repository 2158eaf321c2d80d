// The link builder.
#include "RavelNookFinder/dispatch/link.h"

#include "RavelNookFinder/platform/url_components.h"

namespace ravelnook::dispatch {

// Appends the parts in a fixed order, with one path item for each selected path, so two paths
// without a target give action, path, path.
std::optional<platform::URL> linkURL(const LinkParts& parts) {
  platform::URLComponents components;
  components.scheme = kLinkScheme;
  components.host = kLinkHost;
  auto& items = components.queryItems;
  items.push_back({"action", parts.action});
  // This test asks whether a value is present, so an empty string still becomes an item.
  if (parts.target) items.push_back({"target", *parts.target});
  for (const std::string& path : parts.paths) items.push_back({"path", path});
  if (parts.at) items.push_back({"at", *parts.at});
  if (parts.token) items.push_back({"token", *parts.token});
  return components.url();
}

bool activatesReceiver(std::string_view action) { return action == kOpenSettingsAction; }

}  // namespace ravelnook::dispatch
