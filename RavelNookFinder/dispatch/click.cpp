// clicked(_:): the link for the chosen entry, opened in the companion.
//
//   ravelnook://click?action=…&target=…&path=…&path=…&at=…&token=…
#include "RavelNookFinder/dispatch/click.h"

#include <string>
#include <vector>

#include "RavelNookFinder/config/shared_settings.h"

namespace ravelnook::dispatch {

// A click runs in two steps: clickedLinkParts looks the tag up in the action table and collects
// what the link carries, then click builds the URL with linkURL and opens it. Only a tag without
// an action or a URL that cannot be formed stops the click; a missing folder, selection or token
// just leaves its part out.
std::optional<LinkParts> clickedLinkParts(std::int64_t tag, const menu::MenuState& state,
                                          platform::FinderSyncController& finder,
                                          platform::Preferences& preferences) {
  // The sign is tested first, so the cast never sees a negative tag. With two actions, tags 0 and
  // 1 pass, while -1 and 2 end here.
  if (tag < 0 || static_cast<std::uint64_t>(tag) >= state.actions.size()) return std::nullopt;

  LinkParts parts;
  parts.action = state.actions[static_cast<std::size_t>(tag)];
  if (std::optional<platform::URL> target = finder.targetedURL()) parts.target = target->path();
  if (state.onItems) {
    if (const std::vector<platform::URL>* selection = finder.selectedItemURLs()) {
      for (const platform::URL& url : *selection) parts.paths.push_back(url.path());
    }
  }
  parts.at = state.clickPoint;
  if (auto domain = preferences.suite(config::kSharedDomain)) {
    parts.token = domain->stringForKey(config::kLinkTokenKey);
  }
  return parts;
}

void click(const platform::MenuItem& sender, const menu::MenuState& state,
           const ClickSources& sources) {
  const std::optional<LinkParts> parts =
      clickedLinkParts(sender.tag(), state, sources.finder, sources.preferences);
  if (!parts) return;
  const std::optional<platform::URL> link = linkURL(*parts);
  if (!link) return;
  platform::OpenConfiguration configuration;
  configuration.activates = activatesReceiver(parts->action);
  sources.workspace.open(*link, configuration);
}

}  // namespace ravelnook::dispatch
