// The module Nemo loads: its three entry points, the menu provider type they
// register, Nemo's menu items and file-infos. Everything else is the GTK 3
// modules' shared host (host/gtk3) and the host core.
//
// Nemo asks for the selection's items only when it builds the selection
// menu, so that question waits a little for its reply; it asks for the
// background items when a folder is entered, and again on "items-updated",
// so a background reply that comes later is announced with that signal.
// Nemo draws separator items in the selection menu only (in the background
// menu 5.6 shows them as empty, sensitive rows): there they are stand-ins.
#include <libnemo-extension/nemo-file-info.h>
#include <libnemo-extension/nemo-menu-item.h>
#include <libnemo-extension/nemo-menu-provider.h>
#include <libnemo-extension/nemo-menu.h>

#include <chrono>
#include <memory>

#include "host/gtk3/module_host.h"

namespace {

using ravelnook::gtk3::ModuleHost;
namespace core = ravelnook::host::core;

constexpr std::chrono::milliseconds kSelectionWait{250};
constexpr std::chrono::milliseconds kBackgroundWait{8};

struct NemoItems final {
  using Item = NemoMenuItem;
  bool separators;

  Item* newItem(const char* name, const char* label, const char* icon) const {
    // Nemo refuses a null tip (and then fails on the missing item).
    return nemo_menu_item_new(name, label, "", icon);
  }
  Item* newSeparator(const char* name) const {
    return separators ? nemo_menu_item_new_separator(name) : nullptr;
  }
  void setSubmenu(Item* item, GList* children) const {
    NemoMenu* menu = nemo_menu_new();
    for (GList* l = children; l != nullptr; l = l->next)
      nemo_menu_append_item(menu, NEMO_MENU_ITEM(l->data));
    nemo_menu_item_list_free(children);
    nemo_menu_item_set_submenu(item, menu);
    g_object_unref(menu);
  }
};

std::unique_ptr<ModuleHost>& theHost() {
  static std::unique_ptr<ModuleHost> host;
  return host;
}

// The provider objects Nemo made (one in practice), which late replies are
// announced on.
GList*& theProviders() {
  static GList* providers = nullptr;
  return providers;
}

void announceMenuReady(std::uint64_t /*kind*/) {
  for (GList* l = theProviders(); l != nullptr; l = l->next)
    nemo_menu_provider_emit_items_updated_signal(NEMO_MENU_PROVIDER(l->data));
}

}  // namespace

extern "C" {

struct RavelNookNemoProvider {
  GObject parent_instance;
};

struct RavelNookNemoProviderClass {
  GObjectClass parent_class;
};

static GList* ravelnook_nemo_provider_get_file_items(NemoMenuProvider* /*provider*/,
                                                     GtkWidget* /*window*/, GList* files) {
  return ravelnook::gtk3::guarded([files]() -> GList* {
    if (!theHost()) return nullptr;
    auto context = ravelnook::gtk3::selectionContext(
        files, [](gpointer info) { return nemo_file_info_get_uri(NEMO_FILE_INFO(info)); },
        [](gpointer info) { return nemo_file_info_is_directory(NEMO_FILE_INFO(info)) == TRUE; });
    return theHost()->items(core::kMenuForItems, std::move(context), kSelectionWait,
                            NemoItems{.separators = true});
  });
}

static GList* ravelnook_nemo_provider_get_background_items(NemoMenuProvider* /*provider*/,
                                                           GtkWidget* /*window*/,
                                                           NemoFileInfo* current_folder) {
  return ravelnook::gtk3::guarded([current_folder]() -> GList* {
    if (!theHost()) return nullptr;
    auto context = ravelnook::gtk3::folderContext(
        current_folder ? nemo_file_info_get_uri(current_folder) : nullptr);
    return theHost()->items(core::kMenuForContainer, std::move(context), kBackgroundWait,
                            NemoItems{.separators = false});
  });
}

static void ravelnook_nemo_provider_iface_init(NemoMenuProviderInterface* iface) {
  iface->get_file_items = ravelnook_nemo_provider_get_file_items;
  iface->get_background_items = ravelnook_nemo_provider_get_background_items;
}

G_DEFINE_DYNAMIC_TYPE_EXTENDED(RavelNookNemoProvider, ravelnook_nemo_provider, G_TYPE_OBJECT, 0,
                               G_IMPLEMENT_INTERFACE_DYNAMIC(NEMO_TYPE_MENU_PROVIDER,
                                                             ravelnook_nemo_provider_iface_init))

static void ravelnook_nemo_provider_init(RavelNookNemoProvider* self) {
  theProviders() = g_list_prepend(theProviders(), self);
}

static void ravelnook_nemo_provider_finalize(GObject* object) {
  theProviders() = g_list_remove(theProviders(), object);
  G_OBJECT_CLASS(ravelnook_nemo_provider_parent_class)->finalize(object);
}

static void ravelnook_nemo_provider_class_init(RavelNookNemoProviderClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = ravelnook_nemo_provider_finalize;
}

static void ravelnook_nemo_provider_class_finalize(RavelNookNemoProviderClass* /*klass*/) {}

G_MODULE_EXPORT void nemo_module_initialize(GTypeModule* module) {
  ravelnook_nemo_provider_register_type(module);
  theHost() = std::make_unique<ModuleHost>(announceMenuReady);
}

G_MODULE_EXPORT void nemo_module_shutdown(void) { theHost().reset(); }

G_MODULE_EXPORT void nemo_module_list_types(const GType** types, int* num_types) {
  static GType list[1];
  list[0] = ravelnook_nemo_provider_get_type();
  *types = list;
  *num_types = 1;
}

}  // extern "C"
