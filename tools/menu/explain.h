// `ravelnook-menu explain`: for one menu request, what happened to every
// entry of the description and why.
//
// The verdicts come from the extension's own visibility rules
// (RavelNookFinder/menu/visibility.h) applied to the menu state of a real
// request; what this file adds is the walk over submenus (an entry whose
// submenu comes out empty is left out, and so are separators at the ends of
// a submenu or after another separator) and the words for a person.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "RavelNookFinder/config/item.h"
#include "RavelNookFinder/menu/menu_state.h"
#include "RavelNookFinder/menu/visibility.h"

namespace ravelnook::menutool {

struct EntryVerdict final {
  enum class Outcome {
    kShown,             // in the menu
    kHidden,            // a rule left it out; `rule` says which
    kEmptySubmenu,      // passed the rules, but none of its entries is shown
    kSeparatorDropped,  // a separator removed from its submenu by tidying
    kNotReached,        // inside a submenu that is not shown
  };

  std::string path;  // "[0]", "[0].children[1]"
  std::size_t depth = 0;
  std::string title;
  bool separator = false;  // the title is exactly "-"
  Outcome outcome = Outcome::kShown;
  std::optional<menu::HidingRule> rule;
  std::string reason;  // why it is not shown, for a person; empty when shown
};

// The verdict for every entry of `items` under `state`, depth first.
std::vector<EntryVerdict> verdictsFor(const std::vector<config::Item>& items,
                                      const menu::MenuState& state);

// Why `rule` hides `item` under `state`, in words: "onlyKinds [\"image\"]
// does not contain \"pdf\"".
std::string hidingReason(menu::HidingRule rule, const config::Item& item,
                         const menu::MenuState& state);

// One line per entry, indented by depth:
//   [0] "Compress": shown
//   [1] "Images": hidden: onlyKinds ["image"] does not contain "pdf"
void writeVerdicts(const std::vector<EntryVerdict>& verdicts, std::ostream& out);

}  // namespace ravelnook::menutool
