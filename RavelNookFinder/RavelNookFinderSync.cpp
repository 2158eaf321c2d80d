// The principal class: its registration, init, the class-level menu state,
// and the operations handed on with the installed platform's parts.
#include "RavelNookFinder/RavelNookFinderSync.h"

#include <set>

#include "RavelNookFinder/config/published_menu.h"
#include "RavelNookFinder/dispatch/click.h"
#include "RavelNookFinder/menu/icon.h"
#include "RavelNookFinder/menu/make.h"
#include "RavelNookFinder/menu/menu_request.h"
#include "RavelNookFinder/platform/class_registry.h"
#include "RavelNookFinder/platform/platform.h"
#include "RavelNookFinder/selection/quarantine.h"

namespace ravelnook {
namespace {

// The host finds the principal class by its plain name. Registered during
// static initialisation, so it is in place before NSExtensionMain runs.
const bool kRegistered = platform::registerClass(RavelNookFinderSync::kClassName, [] {
  return std::unique_ptr<platform::FinderSync>(std::make_unique<RavelNookFinderSync>());
});

menu::IconSources installedIconSources() {
  return {platform::symbolImages(), platform::sharedApplication(), platform::userDefaults()};
}

menu::MenuSources installedMenuSources() {
  return {platform::defaultController(), platform::fileMetadata(), platform::typeDatabase(),
          platform::windowSystem(),      platform::userDefaults(), installedIconSources()};
}

dispatch::ClickSources installedClickSources() {
  return {platform::defaultController(), platform::userDefaults(), platform::sharedWorkspace()};
}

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

std::unique_ptr<platform::Menu> RavelNookFinderSync::menu(platform::MenuKind menuKind) {
  return menu::menuFor(menuKind, state(), installedMenuSources());
}

void RavelNookFinderSync::click(const platform::MenuItem& sender) {
  dispatch::click(sender, state(), installedClickSources());
}

std::unique_ptr<platform::MenuItem> RavelNookFinderSync::make(const Item& item) {
  return menu::make(item, state(), state().actions, installedIconSources());
}

std::vector<RavelNookFinderSync::Item> RavelNookFinderSync::published() {
  return config::published(platform::userDefaults());
}

const std::vector<RavelNookFinderSync::Item>& RavelNookFinderSync::builtInList() {
  return config::builtInList();
}

std::optional<std::string> RavelNookFinderSync::kind(const platform::URL& url) {
  return selection::kind(url, platform::fileMetadata(), platform::typeDatabase());
}

bool RavelNookFinderSync::anyQuarantined(const std::vector<platform::URL>& urls) {
  return selection::anyQuarantined(urls, platform::fileMetadata());
}

std::optional<platform::Image> RavelNookFinderSync::icon(std::string_view symbolName) {
  return menu::icon(symbolName, installedIconSources());
}

RavelNookFinderSync::MenuState& RavelNookFinderSync::state() {
  static MenuState state;
  return state;
}

}  // namespace ravelnook
