// clicked(_:): the chosen entry becomes a link, which the workspace hands to
// the companion application.
//
//   ravelnook://click?action=…&target=…&path=…&path=…&at=…&token=…
//
// The action name, onItems and the click point come from the latest served
// menu request; the targeted folder, the selection and the token are read
// anew on every click. Nothing is changed, nothing is reported.
#include "RavelNookFinder/RavelNookFinderSync.h"
#include "RavelNookFinder/config/shared_settings.h"
#include "RavelNookFinder/dispatch/link.h"
#include "RavelNookFinder/platform/platform.h"

namespace ravelnook {

void RavelNookFinderSync::click(const platform::MenuItem& sender) {
  const MenuState& state = menuState();
  const std::int64_t tag = sender.tag();
  if (tag < 0 || static_cast<std::uint64_t>(tag) >= state.actions.size()) return;

  dispatch::LinkParts parts;
  parts.action = state.actions[static_cast<std::size_t>(tag)];

  auto& controller = platform::defaultController();
  if (std::optional<platform::URL> target = controller.targetedURL()) parts.target = target->path();
  if (state.onItems) {
    const auto selection = controller.selectedItemURLs().value_or(std::vector<platform::URL>());
    for (const platform::URL& url : selection) parts.paths.push_back(url.path());
  }
  parts.at = state.clickPoint;
  if (auto domain = platform::userDefaults().suite(config::kSharedDomain)) {
    parts.token = domain->stringForKey(config::kLinkTokenKey);
  }

  const std::optional<platform::URL> link = dispatch::linkURL(parts);
  if (!link) return;
  platform::OpenConfiguration configuration;
  configuration.activates = dispatch::activatesReceiver(parts.action);
  platform::sharedWorkspace().open(*link, configuration);
}

}  // namespace ravelnook
