// menu(for:): the host's request for a context menu.
//
// A served request (selected items or a folder background) first assigns the
// whole menu state, in the order onItems, clickPoint, quarantined,
// selectedKind, selectedKinds, selectedCount, actions; only then does it
// read the menu description and build the entries. Any other kind gets an
// empty menu and leaves the state as the previous request left it.
#include <set>

#include "RavelNookFinder/RavelNookFinderSync.h"
#include "RavelNookFinder/platform/platform.h"
#include "RavelNookFinder/text/input_rules.h"

namespace ravelnook {
namespace {

// "X,Y": X is the mouse's x, Y its distance below the top edge of the first
// screen (maxY - y, in double precision), each truncated toward zero and
// written in decimal ("812,816", "-3,-83"). None when either value is not
// finite or its truncation leaves the signed 64-bit range.
std::optional<std::string> clickPointText(platform::Point mouse,
                                          const platform::Rect& firstScreen) {
  const std::optional<std::int64_t> x = text::truncatedToInt64(mouse.x);
  const std::optional<std::int64_t> y = text::truncatedToInt64(firstScreen.maxY() - mouse.y);
  if (!x || !y) return std::nullopt;
  return std::to_string(*x) + "," + std::to_string(*y);
}

// The background click position, or none when no screen is known (the mouse
// is then not read).
std::optional<std::string> currentClickPoint() {
  auto& windows = platform::windowSystem();
  const std::vector<platform::Rect> screens = windows.screenFrames();
  if (screens.empty()) return std::nullopt;
  const platform::Point mouse = windows.mouseLocation();
  return clickPointText(mouse, screens.front());
}

}  // namespace

std::unique_ptr<platform::Menu> RavelNookFinderSync::menu(platform::MenuKind menuKind) {
  auto topMenu = std::make_unique<platform::Menu>(std::string());
  MenuState& state = this->state();

  switch (menuKind) {
    case platform::kContextualMenuForItems:
      state.onItems = true;
      state.clickPoint = std::nullopt;
      break;
    case platform::kContextualMenuForContainer:
      state.onItems = false;
      state.clickPoint = currentClickPoint();
      break;
    default:
      return topMenu;
  }

  // The selection is the host's only for the menu of selected items.
  std::vector<platform::URL> selection;
  if (state.onItems) {
    selection =
        platform::defaultController().selectedItemURLs().value_or(std::vector<platform::URL>());
  }

  state.quarantined = anyQuarantined(selection);

  // One element per distinct answer; none (no kind) is an element too.
  std::set<std::optional<std::string>> kinds;
  for (const platform::URL& url : selection) kinds.insert(kind(url));

  state.selectedKind = kinds.size() == 1 ? *kinds.begin() : std::nullopt;
  std::set<std::string> selectedKinds;
  for (const auto& each : kinds) selectedKinds.insert(each.value_or(std::string(menu::kOtherKind)));
  state.selectedKinds = std::move(selectedKinds);
  state.selectedCount = static_cast<std::int64_t>(selection.size());
  state.actions.clear();

  // The top level is added as it comes: no separator tidying here.
  for (const Item& item : published()) {
    if (auto menuItem = make(item)) topMenu->addItem(std::move(menuItem));
  }
  return topMenu;
}

}  // namespace ravelnook
