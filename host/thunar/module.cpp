// The module Thunar loads: its three entry points, the menu provider type they
// register, Thunar's menu items and file-infos. Everything else is the GTK 3
// modules' shared host (host/gtk3) and the host core.
//
// Thunar keeps no items: it asks on every menu it builds (and on every key
// press, to look for accelerators), and it has no signal to make it ask
// again, so each question waits a little for its reply; a later reply
// answers the next question for the same selection. Thunar has no separator
// items: separators are stand-in rows. Thunar 4.18 also makes an enabled
// menu row of every item, whatever its "sensitive" property says: the rows
// of insensitive items are made insensitive here when they are shown.
#include <gtk/gtk.h>
extern "C" {
#include <thunarx/thunarx.h>
}

#include <chrono>
#include <memory>
#include <unordered_set>

#include "host/gtk3/module_host.h"

namespace {

using ravelnook::gtk3::ModuleHost;
namespace core = ravelnook::host::core;

constexpr std::chrono::milliseconds kReplyWait{250};

struct ThunarItems final {
  using Item = ThunarxMenuItem;

  Item* newItem(const char* name, const char* label, const char* icon) const {
    return thunarx_menu_item_new(name, label, nullptr, icon);
  }
  Item* newSeparator(const char* /*name*/) const { return nullptr; }
  void setSubmenu(Item* item, GList* children) const {
    ThunarxMenu* menu = thunarx_menu_new();
    for (GList* l = children; l != nullptr; l = l->next)
      thunarx_menu_append_item(menu, THUNARX_MENU_ITEM(l->data));
    thunarx_menu_item_list_free(children);
    thunarx_menu_item_set_menu(item, menu);
    g_object_unref(menu);
  }
};

// The insensitive items of ours that are alive, and the rows Thunar made of
// them: each row's "activate" handler is thunarx_menu_item_activate with the
// item as its data.
std::unordered_set<gpointer>& insensitiveItems() {
  static std::unordered_set<gpointer> items;
  return items;
}

void forgetItem(gpointer /*data*/, GObject* gone) { insensitiveItems().erase(gone); }

void noteInsensitiveItems(GList* items) {
  for (GList* l = items; l != nullptr; l = l->next) {
    auto* item = THUNARX_MENU_ITEM(l->data);
    if (!thunarx_menu_item_get_sensitive(item) && insensitiveItems().insert(item).second)
      g_object_weak_ref(G_OBJECT(item), forgetItem, nullptr);
    ThunarxMenu* menu = nullptr;
    g_object_get(item, "menu", &menu, nullptr);
    if (menu != nullptr) {
      GList* children = thunarx_menu_get_items(menu);
      noteInsensitiveItems(children);
      thunarx_menu_item_list_free(children);
      g_object_unref(menu);
    }
  }
}

GList* noted(GList* items) {
  noteInsensitiveItems(items);
  return items;
}

gboolean onRowMapped(GSignalInvocationHint* /*hint*/, guint count, const GValue* values,
                     gpointer /*data*/) {
  if (count < 1 || !G_VALUE_HOLDS_OBJECT(&values[0]) || insensitiveItems().empty()) return TRUE;
  GObject* row = static_cast<GObject*>(g_value_get_object(&values[0]));
  if (row == nullptr || !GTK_IS_MENU_ITEM(row)) return TRUE;
  for (gpointer item : insensitiveItems()) {
    if (g_signal_handler_find(row, GSignalMatchType(G_SIGNAL_MATCH_FUNC | G_SIGNAL_MATCH_DATA), 0,
                              0, nullptr, reinterpret_cast<gpointer>(thunarx_menu_item_activate),
                              item) != 0) {
      gtk_widget_set_sensitive(GTK_WIDGET(row), FALSE);
      break;
    }
  }
  return TRUE;  // stay installed
}

void mendRowSensitivity() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  static gpointer widgetClass = g_type_class_ref(GTK_TYPE_WIDGET);
  (void)widgetClass;
  g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, onRowMapped, nullptr,
                             nullptr);
}

// Thunar drops an idle provider object after a while and makes a new one on
// the next question, so everything lives in the module, not the provider.
std::unique_ptr<ModuleHost>& theHost() {
  static std::unique_ptr<ModuleHost> host;
  return host;
}

}  // namespace

extern "C" {

struct RavelNookThunarProvider {
  GObject parent_instance;
};

struct RavelNookThunarProviderClass {
  GObjectClass parent_class;
};

static GList* ravelnook_thunar_provider_get_file_menu_items(ThunarxMenuProvider* /*provider*/,
                                                            GtkWidget* /*window*/, GList* files) {
  return ravelnook::gtk3::guarded([files]() -> GList* {
    if (!theHost()) return nullptr;
    auto context = ravelnook::gtk3::selectionContext(
        files, [](gpointer info) { return thunarx_file_info_get_uri(THUNARX_FILE_INFO(info)); },
        [](gpointer info) {
          return thunarx_file_info_is_directory(THUNARX_FILE_INFO(info)) == TRUE;
        });
    return noted(
        theHost()->items(core::kMenuForItems, std::move(context), kReplyWait, ThunarItems{}));
  });
}

static GList* ravelnook_thunar_provider_get_folder_menu_items(ThunarxMenuProvider* /*provider*/,
                                                              GtkWidget* /*window*/,
                                                              ThunarxFileInfo* folder) {
  return ravelnook::gtk3::guarded([folder]() -> GList* {
    if (!theHost()) return nullptr;
    auto context =
        ravelnook::gtk3::folderContext(folder ? thunarx_file_info_get_uri(folder) : nullptr);
    return noted(
        theHost()->items(core::kMenuForContainer, std::move(context), kReplyWait, ThunarItems{}));
  });
}

static void ravelnook_thunar_provider_menu_provider_init(ThunarxMenuProviderIface* iface) {
  iface->get_file_menu_items = ravelnook_thunar_provider_get_file_menu_items;
  iface->get_folder_menu_items = ravelnook_thunar_provider_get_folder_menu_items;
}

THUNARX_DEFINE_TYPE_EXTENDED(
    RavelNookThunarProvider, ravelnook_thunar_provider, G_TYPE_OBJECT, GTypeFlags(0),
    THUNARX_IMPLEMENT_INTERFACE(THUNARX_TYPE_MENU_PROVIDER,
                                ravelnook_thunar_provider_menu_provider_init))

static void ravelnook_thunar_provider_init(RavelNookThunarProvider* /*self*/) {}
static void ravelnook_thunar_provider_class_init(RavelNookThunarProviderClass* /*klass*/) {}

extern "C" G_MODULE_EXPORT void thunar_extension_initialize(ThunarxProviderPlugin* plugin) {
  // Loaded once and kept: the host's process, threads and statics must not
  // be unloaded under it (Thunar unloads modules that are not resident).
  thunarx_provider_plugin_set_resident(plugin, TRUE);
  ravelnook_thunar_provider_register_type(plugin);
  if (!theHost()) theHost() = std::make_unique<ModuleHost>([](std::uint64_t) {});
  mendRowSensitivity();
}

extern "C" G_MODULE_EXPORT void thunar_extension_shutdown(void) {}

extern "C" G_MODULE_EXPORT void thunar_extension_list_types(const GType** types, gint* n_types) {
  static GType list[1];
  list[0] = ravelnook_thunar_provider_get_type();
  *types = list;
  *n_types = 1;
}

}  // extern "C"
