/*
 * Walks a provider's menu tree, either to print it as text or to find and activate one item. Both
 * walks recurse through submenus and use read(), which hands out a reference to the submenu that
 * the caller must drop. The child lists are fetched at each level and freed once that level is
 * done, while the top list stays with ItemList.
 */
#include "menu_outline.h"

namespace ravelnook::nautilus::testing {
namespace {

struct Shown {
  std::string label;
  bool sensitive;
  NautilusMenu* menu;  // owned; null without a submenu
};

Shown read(NautilusMenuItem* item) {
  char* label = nullptr;
  gboolean sensitive = FALSE;
  NautilusMenu* menu = nullptr;
  g_object_get(item, "label", &label, "sensitive", &sensitive, "menu", &menu, nullptr);
  Shown shown{label ? label : "", sensitive == TRUE, menu};
  g_free(label);
  return shown;
}

void outlineOf(GList* items, int depth, std::string& out) {
  for (GList* l = items; l != nullptr; l = l->next) {
    Shown shown = read(NAUTILUS_MENU_ITEM(l->data));
    out += std::string(2 * depth, ' ') + shown.label + (shown.sensitive ? "" : " (off)") + "\n";
    if (shown.menu != nullptr) {
      GList* children = nautilus_menu_get_items(shown.menu);
      outlineOf(children, depth + 1, out);
      nautilus_menu_item_list_free(children);
      g_object_unref(shown.menu);
    }
  }
}

// The label iterator must not equal end, which activate() ensures by refusing an empty path. With
// {Images, Rotate}, Images matches and its submenu is searched for Rotate; if that fails, later
// items also labelled Images are still tried.
bool activateIn(GList* items, std::vector<std::string>::const_iterator label,
                std::vector<std::string>::const_iterator end) {
  for (GList* l = items; l != nullptr; l = l->next) {
    auto* item = NAUTILUS_MENU_ITEM(l->data);
    Shown shown = read(item);
    bool found = false;
    if (shown.label == *label) {
      if (label + 1 == end) {
        nautilus_menu_item_activate(item);
        found = true;
      } else if (shown.menu != nullptr) {
        GList* children = nautilus_menu_get_items(shown.menu);
        found = activateIn(children, label + 1, end);
        nautilus_menu_item_list_free(children);
      }
    }
    if (shown.menu != nullptr) g_object_unref(shown.menu);
    if (found) return true;
  }
  return false;
}

}  // namespace

std::string ItemList::outline() const {
  std::string out;
  outlineOf(items_, 0, out);
  return out;
}

bool ItemList::activate(const std::vector<std::string>& labels) const {
  return !labels.empty() && activateIn(items_, labels.begin(), labels.end());
}

}  // namespace ravelnook::nautilus::testing
