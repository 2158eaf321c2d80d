// menu(for:): the snapshot of the situation into the menu state, then the
// entries of the published description.
#include "RavelNookFinder/menu/menu_request.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "RavelNookFinder/config/published_menu.h"
#include "RavelNookFinder/menu/make.h"
#include "RavelNookFinder/selection/selection_scan.h"
#include "RavelNookFinder/text/input_rules.h"

namespace ravelnook::menu {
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
std::optional<std::string> currentClickPoint(platform::WindowSystem& windows) {
  const std::vector<platform::Rect> screens = windows.screenFrames();
  if (screens.empty()) return std::nullopt;
  const platform::Point mouse = windows.mouseLocation();
  return clickPointText(mouse, screens.front());
}

}  // namespace

std::unique_ptr<platform::Menu> menuFor(platform::MenuKind menuKind, MenuState& state,
                                        const MenuSources& sources) {
  auto topMenu = std::make_unique<platform::Menu>(std::string());

  switch (menuKind) {
    case platform::kContextualMenuForItems:
      state.onItems = true;
      state.clickPoint = std::nullopt;
      break;
    case platform::kContextualMenuForContainer:
      state.onItems = false;
      state.clickPoint = currentClickPoint(sources.windows);
      break;
    default:
      return topMenu;
  }

  // The selection is the host's only for the menu of selected items.
  static const std::vector<platform::URL> kNothingSelected;
  const std::vector<platform::URL>* reported =
      state.onItems ? sources.finder.selectedItemURLs() : nullptr;
  const std::vector<platform::URL>& selected = reported ? *reported : kNothingSelected;

  // One pass for the marks and the kinds; the state is still assigned in
  // its order below.
  selection::SelectionScan scan = selection::scanSelection(selected, sources.files, sources.types);
  state.quarantined = scan.quarantined;
  const std::set<std::optional<std::string>>& kinds = scan.kinds;

  state.selectedKind = kinds.size() == 1 ? *kinds.begin() : std::nullopt;
  std::set<std::string> selectedKinds;
  for (const auto& each : kinds) selectedKinds.insert(each.value_or(std::string(kOtherKind)));
  state.selectedKinds = std::move(selectedKinds);
  state.selectedCount = static_cast<std::int64_t>(selected.size());
  state.actions.clear();

  // The top level is added as it comes: no separator tidying here.
  for (const config::Item& item : config::published(sources.preferences)) {
    if (auto menuItem = make(item, state, state.actions, sources.icons)) {
      topMenu->addItem(std::move(menuItem));
    }
  }
  return topMenu;
}

}  // namespace ravelnook::menu
