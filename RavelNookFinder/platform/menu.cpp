// NSMenu and NSMenuItem: the parts that need the complete Menu type.
#include "RavelNookFinder/platform/menu.h"

namespace ravelnook::platform {

MenuItem::MenuItem(std::string title, std::optional<std::string> action, std::string keyEquivalent)
    : title_(std::move(title)),
      action_(std::move(action)),
      keyEquivalent_(std::move(keyEquivalent)) {}

MenuItem::~MenuItem() = default;

std::unique_ptr<MenuItem> MenuItem::separatorItem() {
  auto item = std::make_unique<MenuItem>(std::string(), std::nullopt, std::string());
  item->separator_ = true;
  return item;
}

void MenuItem::setSubmenu(std::unique_ptr<Menu> submenu) { submenu_ = std::move(submenu); }

void Menu::removeItemAtIndex(std::size_t index) {
  // Out of range is a caller's fault; removing nothing keeps the menu whole.
  if (index >= items_.size()) return;
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace ravelnook::platform
