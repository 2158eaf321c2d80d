// The snapshot one menu request takes of the Finder's selection, and the
// table that maps menu-item tags to action names.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "RavelNookFinder/selection/kind_names.h"

namespace ravelnook::menu {

// The seven class-level variables of the principal class, with their values
// at process start. Only a served menu request assigns them (in field order);
// item construction appends to `actions`; a click only reads.
//
// Invariants after every served request: element i of `actions` belongs to
// the clickable item with tag i; `selectedKind` is present exactly when
// `selectedKinds` holds one element other than "other"; a background request
// leaves selectedCount 0, selectedKinds empty, selectedKind absent and
// quarantined false; a request for selected items leaves clickPoint absent.
struct MenuState final {
  bool onItems = true;                      // true: the menu of selected items; false: a background
  std::optional<std::string> clickPoint;    // "x,y" on a background menu
  bool quarantined = false;                 // a selected item carries the mark
  std::optional<std::string> selectedKind;  // the one kind all items share
  std::set<std::string> selectedKinds;      // distinct kinds, "other" for none
  std::int64_t selectedCount = 0;           // items the host reported
  std::vector<std::string> actions;         // action name by tag

  friend bool operator==(const MenuState&, const MenuState&) = default;
};

// Stands for "no kind" inside selectedKinds.
using selection::kOtherKind;

}  // namespace ravelnook::menu
