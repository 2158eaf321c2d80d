/*
 * Reads menu items through their GObject properties alone, so the same helpers serve the item
 * types of each file manager. A list is walked recursively: an item's properties are copied out,
 * the file manager under test lists its submenu, and those children are walked the same way. The
 * result is a text outline, a list of icon names, or the activation of the item that a path of
 * labels leads to. The caller keeps its own list; child lists made on the way are released here
 * together with their items.
 */
#include "file_manager_under_test.h"

namespace ravelnook::gtk3::testing {
namespace {

struct Shown {
  std::string label;
  std::string icon;
  bool sensitive = true;
  bool separator = false;
  GObject* menu = nullptr;  // owned; null without a submenu
};

// g_object_get returns copies of the strings, freed here, and a new reference to the menu, which
// the caller must drop.
Shown read(GObject* item) {
  g_autofree char* label = nullptr;
  g_autofree char* icon = nullptr;
  gboolean sensitive = FALSE;
  GObject* menu = nullptr;
  g_object_get(item, "label", &label, "icon", &icon, "sensitive", &sensitive, "menu", &menu,
               nullptr);
  Shown shown{label ? label : "", icon ? icon : "", sensitive == TRUE, false, menu};
  // Asking for a property the class lacks would log a GLib warning, so the class is checked first;
  // an item without it counts as no separator.
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(item), "separator") != nullptr) {
    gboolean separator = FALSE;
    g_object_get(item, "separator", &separator, nullptr);
    shown.separator = separator == TRUE;
  }
  return shown;
}

void outlineOf(GList* items, int depth, std::string& out) {
  for (GList* l = items; l != nullptr; l = l->next) {
    Shown shown = read(G_OBJECT(l->data));
    out += std::string(2 * depth, ' ');
    if (shown.separator) {
      out += "----\n";
    } else {
      out += shown.label + (shown.sensitive ? "" : " (off)") +
             (shown.icon.empty() ? "" : " [icon]") + "\n";
    }
    if (shown.menu != nullptr) {
      GList* children = FileManagerUnderTest::get().submenuItems(shown.menu);
      outlineOf(children, depth + 1, out);
      g_list_free_full(children, g_object_unref);
      g_object_unref(shown.menu);
    }
  }
}

void iconsOf(GList* items, std::vector<std::string>& out) {
  for (GList* l = items; l != nullptr; l = l->next) {
    Shown shown = read(G_OBJECT(l->data));
    if (!shown.icon.empty()) out.push_back(shown.icon);
    if (shown.menu != nullptr) {
      GList* children = FileManagerUnderTest::get().submenuItems(shown.menu);
      iconsOf(children, out);
      g_list_free_full(children, g_object_unref);
      g_object_unref(shown.menu);
    }
  }
}

// `label` is the step to match at this level and must not equal `end`. For {"Images", "Rotate"}
// the first level matches Images and recurses one step on, where Rotate is the last step and is
// activated. When a match leads nowhere, later items with the same label are still tried.
bool activateIn(GList* items, std::vector<std::string>::const_iterator label,
                std::vector<std::string>::const_iterator end) {
  for (GList* l = items; l != nullptr; l = l->next) {
    Shown shown = read(G_OBJECT(l->data));
    bool found = false;
    if (!shown.separator && shown.label == *label) {
      if (label + 1 == end) {
        FileManagerUnderTest::get().activate(G_OBJECT(l->data));
        found = true;
      } else if (shown.menu != nullptr) {
        GList* children = FileManagerUnderTest::get().submenuItems(shown.menu);
        found = activateIn(children, label + 1, end);
        g_list_free_full(children, g_object_unref);
      }
    }
    if (shown.menu != nullptr) g_object_unref(shown.menu);
    if (found) return true;
  }
  return false;
}

}  // namespace

std::string outline(GList* items) {
  std::string out;
  outlineOf(items, 0, out);
  return out;
}

std::vector<std::string> icons(GList* items) {
  std::vector<std::string> out;
  iconsOf(items, out);
  return out;
}

bool activate(GList* items, const std::vector<std::string>& labels) {
  // An empty path is refused here because activateIn dereferences its first label unchecked.
  return !labels.empty() && activateIn(items, labels.begin(), labels.end());
}

}  // namespace ravelnook::gtk3::testing
