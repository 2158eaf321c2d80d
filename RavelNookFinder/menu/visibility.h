// The visibility rules of the menu description: whether one entry is shown
// under the current menu state, and if not, which rule hides it.
#pragma once

#include <optional>
#include <string_view>

#include "RavelNookFinder/config/item.h"
#include "RavelNookFinder/menu/menu_state.h"
#include "RavelNookFinder/selection/kind_names.h"

namespace ravelnook::menu {

// The exact title that makes an entry a separator.
inline constexpr std::string_view kSeparatorTitle = "-";
// The one action name shown only while a selected item is quarantined.
inline constexpr std::string_view kRemoveQuarantineAction = "removeQuarantine";

// The rules, in the order they are applied.
enum class HidingRule {
  kOnBackground,      // a background menu, and onBackground is false
  kOnlyKind,          // selectedKind is absent or differs from onlyKind
  kOnlyFolders,       // selected items, onlyFolders true, selectedKind not "folder"
  kOnlyKinds,         // selected items, some selected kind not in onlyKinds
  kMinItems,          // fewer selected items than minItems
  kRemoveQuarantine,  // action "removeQuarantine" and nothing quarantined
};

bool isSeparator(const config::Item& item);

// The first rule that leaves `item` out under `state`, or none when the entry
// is shown (a submenu may still come out empty). A separator is subject to
// the onBackground rule alone.
std::optional<HidingRule> firstHidingRule(const config::Item& item, const MenuState& state);

}  // namespace ravelnook::menu
