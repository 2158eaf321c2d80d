// Whether an entry can be shown at all: its visibility rules (the
// extension's own, from RavelNookFinder/menu/visibility.h) tried against
// every kind of situation that can arise, rather than one.
#pragma once

#include "RavelNookFinder/config/item.h"

namespace ravelnook::menutool {

struct Reach final {
  bool someSelection = false;  // some selection of items passes the entry's rules
  bool background = false;     // a folder background passes them
};

// The rules depend on the situation only through which kinds are selected,
// how many items, and whether one is quarantined; so every set of kinds
// (the six and "other", none included), with the fewest and the most items
// that set allows, quarantined or not, stands for every selection there can
// be. Submenus are not looked into: an entry that passes may still be left
// out because its submenu comes out empty.
Reach reachOf(const config::Item& item);

}  // namespace ravelnook::menutool
