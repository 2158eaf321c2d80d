// make: the menu item for one entry of the menu description.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "RavelNookFinder/config/item.h"
#include "RavelNookFinder/menu/icon.h"
#include "RavelNookFinder/menu/menu_state.h"
#include "RavelNookFinder/platform/menu.h"

namespace ravelnook::menu {

// The menu item for `item` under `state`, or none when the entry is left
// out: it passes the visibility rules, then becomes a separator, an item
// that opens a submenu built from its children (separators tidied), or an
// ordinary item with the icon of its symbol. Every clickable entry shown
// (an action and no children) appends its action to `actions` and takes
// its position there as its tag, so tags run on depth first. `state` is
// only read; its own `actions` are not looked at.
std::unique_ptr<platform::MenuItem> make(const config::Item& item, const MenuState& state,
                                         std::vector<std::string>& actions,
                                         const IconSources& icons);

}  // namespace ravelnook::menu
