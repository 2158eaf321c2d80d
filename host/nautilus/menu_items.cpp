/*
 * Builds the file manager's menu items from a laid-out menu. makeItems() walks the entries and
 * makeItem() turns each into an item, calling makeItems() again for a submenu's children. The one
 * click target is passed down through all levels, so nested items report to the same place.
 */
#include "host/nautilus/menu_items.h"

#include <cstdint>
#include <memory>
#include <string>

#include "host/core/toolkit_boundary.h"

namespace ravelnook::nautilus {
namespace {

using host::core::ClickTarget;
using host::core::DisplayEntry;

// Names only need to be unique within the process; the file manager makes
// its action names from them.
std::string nextItemName() {
  // Never reset, so names stay distinct across menus. The plain counter relies on items being made
  // on one thread.
  static std::uint64_t serial = 0;
  return "RavelNook-item-" + std::to_string(++serial);
}

GList* makeItems(const std::vector<DisplayEntry>& entries,
                 const std::shared_ptr<ClickTarget>& clicks);

NautilusMenuItem* makeItem(const DisplayEntry& entry, const std::shared_ptr<ClickTarget>& clicks) {
  const bool separator = entry.kind == DisplayEntry::Kind::kSeparator;
  const std::string name = nextItemName();
  NautilusMenuItem* item = nautilus_menu_item_new(
      name.c_str(), separator ? host::core::kSeparatorStandInLabel : entry.label.c_str(), nullptr,
      nullptr);
  if (!entry.sensitive()) g_object_set(item, "sensitive", FALSE, nullptr);
  // A submenu without children gets neither a menu nor a click handler.
  if (entry.kind == DisplayEntry::Kind::kSubmenu && !entry.children.empty()) {
    NautilusMenu* menu = nautilus_menu_new();
    GList* children = makeItems(entry.children, clicks);
    for (GList* l = children; l != nullptr; l = l->next) {
      nautilus_menu_append_item(menu, NAUTILUS_MENU_ITEM(l->data));
    }
    // The menu took its own reference to each child, so the list and its references are released
    // here.
    nautilus_menu_item_list_free(children);
    nautilus_menu_item_set_submenu(item, menu);
    g_object_unref(menu);
  } else if (entry.kind == DisplayEntry::Kind::kItem && entry.tag) {
    // The handler owns this ItemClick: GLib calls freeItemClick when the handler goes, at the
    // latest with the item.
    g_signal_connect_data(item, "activate", G_CALLBACK(host::core::deliverItemClick),
                          new host::core::ItemClick{clicks, *entry.tag, entry.title},
                          host::core::freeItemClick, GConnectFlags(0));
  }
  return item;
}

GList* makeItems(const std::vector<DisplayEntry>& entries,
                 const std::shared_ptr<ClickTarget>& clicks) {
  // Prepending and reversing once stays linear; g_list_append would walk the list for each entry.
  GList* result = nullptr;
  for (const DisplayEntry& entry : entries)
    result = g_list_prepend(result, makeItem(entry, clicks));
  return g_list_reverse(result);
}

}  // namespace

GList* makeMenuItems(const host::core::DisplayMenu& menu) {
  return makeItems(menu.entries, menu.clicks);
}

}  // namespace ravelnook::nautilus
