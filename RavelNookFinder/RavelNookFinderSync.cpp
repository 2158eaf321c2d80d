// The principal class: its registration, init and the host-facing forwards.
#include "RavelNookFinder/RavelNookFinderSync.h"

#include <set>

#include "RavelNookFinder/platform/class_registry.h"
#include "RavelNookFinder/platform/platform.h"

namespace ravelnook {
namespace {

// The host finds the principal class by its plain name. Registered during
// static initialisation, so it is in place before NSExtensionMain runs.
const bool kRegistered = platform::registerClass(RavelNookFinderSync::kClassName, [] {
  return std::unique_ptr<platform::FinderSync>(std::make_unique<RavelNookFinderSync>());
});

}  // namespace

RavelNookFinderSync::RavelNookFinderSync() : platform::FinderSync() {
  (void)kRegistered;
  // The root is the one monitored directory, so the menus appear in every
  // folder. Assigned again on every init, always the same one-element set.
  platform::defaultController().setDirectoryURLs({platform::URL::fileURLWithPath("/", true)});
}

std::unique_ptr<platform::Menu> RavelNookFinderSync::menuForMenuKind(platform::MenuKind kind) {
  return menu(kind);
}

void RavelNookFinderSync::clicked(const platform::MenuItem& sender) { click(sender); }

RavelNookFinderSync::MenuState& RavelNookFinderSync::state() {
  static MenuState state;
  return state;
}

}  // namespace ravelnook
