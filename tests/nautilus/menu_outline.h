// Reads back what the module gave the file manager.
#pragma once

#include <gio/gio.h>

#include <string>
#include <utility>
#include <vector>
extern "C" {
#include <nautilus-extension.h>
}

namespace ravelnook::nautilus::testing {

// A list of menu items as a provider returns it; owns its items.
class ItemList final {
 public:
  explicit ItemList(GList* items) : items_(items) {}
  ~ItemList() {
    if (items_ != nullptr) nautilus_menu_item_list_free(items_);
  }
  ItemList(const ItemList&) = delete;
  ItemList& operator=(const ItemList&) = delete;
  ItemList(ItemList&& other) noexcept : items_(std::exchange(other.items_, nullptr)) {}

  bool empty() const { return items_ == nullptr; }

  // One line per item, as the user sees it: the label as given to the
  // toolkit, " (off)" when insensitive, submenu entries indented by two.
  std::string outline() const;

  // Activates the item reached by following labels through submenus;
  // false when there is none.
  bool activate(const std::vector<std::string>& labels) const;

 private:
  GList* items_;
};

}  // namespace ravelnook::nautilus::testing
