// make: the menu item for one entry of the menu description.
//
// An entry passes the visibility rules, then becomes a separator, an item
// that opens a submenu built from its children (with its separators
// tidied), or an ordinary item; an entry with an action and no children is
// entered in `actions`, and its tag is its position there. Tags therefore
// run 0, 1, 2, … depth first over the entries that are shown.
#include "RavelNookFinder/RavelNookFinderSync.h"
#include "RavelNookFinder/menu/visibility.h"
#include "RavelNookFinder/text/input_rules.h"

namespace ravelnook {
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

}  // namespace

std::unique_ptr<MenuItem> RavelNookFinderSync::make(const Item& item) { return make(item, 0); }

std::unique_ptr<MenuItem> RavelNookFinderSync::make(const Item& item, std::size_t depth) {
  // A decoded description never nests this deep (the reader bounds it); an
  // Item built by other means is cut off here rather than exhausting the
  // stack.
  if (depth > text::kMaxNestingDepth) return nullptr;

  // Steps 1-7: the visibility rules.
  if (menu::firstHidingRule(item, state())) return nullptr;
  if (menu::isSeparator(item)) return MenuItem::separatorItem();

  // Step 8: a plain item without action or shortcut.
  auto menuItem = std::make_unique<MenuItem>(item.title, std::nullopt, std::string());

  // Step 9: the image, when the entry names a symbol and it renders.
  if (item.symbol) menuItem->setImage(icon(*item.symbol));

  // Step 10: a submenu. Its own action is not used.
  if (item.children) {
    auto submenu = std::make_unique<Menu>(item.title);
    for (const Item& child : *item.children) {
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

  // Step 11: a clickable entry; its tag indexes the action table.
  if (item.action) {
    auto& actions = state().actions;
    menuItem->setAction(std::string(platform::kClickedSelector));
    menuItem->setTag(static_cast<std::int64_t>(actions.size()));
    actions.push_back(*item.action);
  }
  // Step 12: otherwise the item as built.
  return menuItem;
}

}  // namespace ravelnook
