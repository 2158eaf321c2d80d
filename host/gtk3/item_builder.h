// Builds a GTK 3 file manager's menu items from a menu the host laid out.
// Nemo, Caja and Thunar share one item model (a GObject with a name, label,
// tip, icon string, "sensitive", an "activate" signal and an optional
// submenu); each module passes a small toolkit struct with what differs:
//
//   using Item = NemoMenuItem;
//   Item* newItem(const char* name, const char* label, const char* icon) const;
//   Item* newSeparator(const char* name) const;         // null: none here
//   void setSubmenu(Item* item, GList* children) const;  // takes `children`
#pragma once

#include <glib-object.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/core/menu_layout.h"
#include "host/gtk3/icon_files.h"
#include "host/gtk3/menu_rows.h"

namespace ravelnook::gtk3 {

// The name of the entry at `position` (its indexes through submenus) with
// `title`. Nemo and Caja deliver a click on a selection item by asking for
// the menu again and activating the item of the same name in the new list,
// so the name is the same for the same entry in the next answer, and differs
// when the entry there has changed (the click is then dropped). Letters,
// digits, "-" and "." only: Thunar makes an accelerator path of it.
std::string itemName(std::string_view position, std::string_view title);

// The PNG bytes of an image object of a reply ({"png": base64, …}); none
// for an image the extension did not rasterise or a malformed one.
std::optional<std::string> pngOf(const nlohmann::json& image);

namespace detail {

void connectClick(GObject* item, const std::shared_ptr<host::core::ClickTarget>& clicks,
                  long long tag, const std::string& title);

template <typename Toolkit>
GList* buildLevel(const std::vector<host::core::DisplayEntry>& entries, const Toolkit& toolkit,
                  const std::shared_ptr<host::core::ClickTarget>& clicks, IconFiles* icons,
                  const std::string& position) {
  using Kind = host::core::DisplayEntry::Kind;
  GList* items = nullptr;
  int index = 0;
  for (const host::core::DisplayEntry& entry : entries) {
    const std::string here = position + std::to_string(index++);
    const bool separator = entry.kind == Kind::kSeparator;
    const std::string name = itemName(here, separator ? std::string_view() : entry.title);
    typename Toolkit::Item* item = separator ? toolkit.newSeparator(name.c_str()) : nullptr;
    if (item == nullptr) {
      std::optional<std::string> icon;
      if (std::optional<std::string> png = icons ? pngOf(entry.image) : std::nullopt)
        icon = icons->pathFor(*png);
      item = toolkit.newItem(name.c_str(), separator ? kSeparatorLabel : entry.label.c_str(),
                             icon ? icon->c_str() : nullptr);
      if (!entry.sensitive()) g_object_set(item, "sensitive", FALSE, nullptr);
      if (entry.kind == Kind::kSubmenu && !entry.children.empty()) {
        toolkit.setSubmenu(item, buildLevel(entry.children, toolkit, clicks, icons, here + "."));
      } else if (entry.kind == Kind::kItem && entry.tag && clicks) {
        connectClick(G_OBJECT(item), clicks, *entry.tag, entry.title);
      }
    }
    items = g_list_prepend(items, item);
  }
  return g_list_reverse(items);
}

}  // namespace detail

// New items for `menu` (a list the caller owns, as the file managers expect
// from a provider), in order: submenus nested, separators from the toolkit
// or as an insensitive stand-in row, entries without an action insensitive,
// rendered images as files from `icons` (none when it is null). Choosing an
// entry sends its click; no exception reaches the file manager.
template <typename Toolkit>
GList* buildItems(const host::core::DisplayMenu& menu, const Toolkit& toolkit, IconFiles* icons) {
  return detail::buildLevel(menu.entries, toolkit, menu.clicks, icons, "");
}

}  // namespace ravelnook::gtk3
