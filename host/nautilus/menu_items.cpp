#include "host/nautilus/menu_items.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

namespace ravelnook::nautilus {
namespace {

using host::core::ClickTarget;
using host::core::DisplayEntry;

struct ItemActivation final {
  std::shared_ptr<ClickTarget> target;
  long long tag;
  std::string title;
};

void onActivate(NautilusMenuItem* /*item*/, gpointer data) {
  auto* activation = static_cast<ItemActivation*>(data);
  // No exception may cross into the file manager's C code.
  try {
    activation->target->clicked(activation->tag, activation->title);
  } catch (const std::exception& error) {
    g_warning("a click could not be delivered: %s", error.what());
  } catch (...) {
    g_warning("a click could not be delivered");
  }
}

void freeActivation(gpointer data, GClosure* /*closure*/) {
  delete static_cast<ItemActivation*>(data);
}

// Names only need to be unique within the process; the file manager makes
// its action names from them.
std::string nextItemName() {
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
  if (entry.kind == DisplayEntry::Kind::kSubmenu && !entry.children.empty()) {
    NautilusMenu* menu = nautilus_menu_new();
    GList* children = makeItems(entry.children, clicks);
    for (GList* l = children; l != nullptr; l = l->next) {
      nautilus_menu_append_item(menu, NAUTILUS_MENU_ITEM(l->data));
    }
    nautilus_menu_item_list_free(children);
    nautilus_menu_item_set_submenu(item, menu);
    g_object_unref(menu);
  } else if (entry.kind == DisplayEntry::Kind::kItem && entry.tag) {
    g_signal_connect_data(item, "activate", G_CALLBACK(onActivate),
                          new ItemActivation{clicks, *entry.tag, entry.title}, freeActivation,
                          GConnectFlags(0));
  }
  return item;
}

GList* makeItems(const std::vector<DisplayEntry>& entries,
                 const std::shared_ptr<ClickTarget>& clicks) {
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
