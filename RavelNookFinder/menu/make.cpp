// make: the visibility rules, then a separator, a submenu or an ordinary
// item, and the action table that tags index.
#include "RavelNookFinder/menu/make.h"

#include <cstddef>
#include <cstdint>
#include <optional>

#include "RavelNookFinder/menu/visibility.h"
#include "RavelNookFinder/text/input_rules.h"

namespace ravelnook::menu {
namespace {

using platform::Menu;
using platform::MenuItem;

bool lastIsSeparator(const Menu& menu) {
  return menu.numberOfItems() > 0 && menu.itemArray().back()->isSeparatorItem();
}

bool firstIsSeparator(const Menu& menu) {
  return menu.numberOfItems() > 0 && menu.itemArray().front()->isSeparatorItem();
}

// A submenu never begins or ends with a separator: remove them from both
// ends (runs inside were already collapsed as the items were added).
void trimSeparators(Menu& menu) {
  while (lastIsSeparator(menu)) menu.removeItemAtIndex(menu.numberOfItems() - 1);
  while (firstIsSeparator(menu)) menu.removeItemAtIndex(0);
}

// One entry; `depth` bounds the recursion over children.
class Maker final {
 public:
  Maker(const MenuState& state, std::vector<std::string>& actions, const IconSources& icons)
      : state_(state), actions_(actions), icons_(icons) {}

  std::unique_ptr<MenuItem> make(const config::Item& item, std::size_t depth) {
    // A decoded description never nests this deep (the reader bounds it);
    // an Item built by other means is cut off here rather than exhausting
    // the stack.
    if (depth > text::kMaxNestingDepth) return nullptr;

    if (firstHidingRule(item, state_)) return nullptr;
    if (isSeparator(item)) return MenuItem::separatorItem();

    // A plain item without action or shortcut, with the image of its
    // symbol when it names one that renders.
    auto menuItem = std::make_unique<MenuItem>(item.title, std::nullopt, std::string());
    if (item.symbol) menuItem->setImage(icon(*item.symbol, icons_));

    // A submenu of the children that are shown; its own action is not used,
    // and it is left out when nothing remains in it.
    if (item.children) {
      auto submenu = std::make_unique<Menu>(item.title);
      for (const config::Item& child : *item.children) {
        std::unique_ptr<MenuItem> built = make(child, depth + 1);
        if (!built) continue;
        if (built->isSeparatorItem() && lastIsSeparator(*submenu)) continue;
        submenu->addItem(std::move(built));
      }
      trimSeparators(*submenu);
      if (submenu->numberOfItems() == 0) return nullptr;
      menuItem->setSubmenu(std::move(submenu));
      return menuItem;
    }

    // A clickable entry: its tag indexes the action table.
    if (item.action) {
      menuItem->setAction(std::string(platform::kClickedSelector));
      menuItem->setTag(static_cast<std::int64_t>(actions_.size()));
      actions_.push_back(*item.action);
    }
    return menuItem;
  }

 private:
  const MenuState& state_;
  std::vector<std::string>& actions_;
  const IconSources& icons_;
};

}  // namespace

std::unique_ptr<MenuItem> make(const config::Item& item, const MenuState& state,
                               std::vector<std::string>& actions, const IconSources& icons) {
  return Maker(state, actions, icons).make(item, 0);
}

}  // namespace ravelnook::menu
