// The module Caja loads: its three entry points, the menu provider type they
// register, Caja's menu items and file-infos. Everything else is the GTK 3
// modules' shared host (host/gtk3) and the host core.
//
// Caja asks for the selection's items on every selection change and for the
// background items when a folder is entered, and asks both again on
// "items-updated": neither question waits for a slow reply, which is
// announced with that signal when it arrives. Caja has no separator items:
// separators are stand-in rows.
#include <libcaja-extension/caja-file-info.h>
#include <libcaja-extension/caja-menu-item.h>
#include <libcaja-extension/caja-menu-provider.h>
#include <libcaja-extension/caja-menu.h>

#include <chrono>
#include <memory>

#include "host/gtk3/module_host.h"

namespace {

using ravelnook::gtk3::ModuleHost;
namespace core = ravelnook::host::core;

constexpr std::chrono::milliseconds kReplyWait{8};

struct CajaItems final {
  using Item = CajaMenuItem;

  Item* newItem(const char* name, const char* label, const char* icon) const {
    // Caja refuses a null tip (and then fails on the missing item).
    return caja_menu_item_new(name, label, "", icon);
  }
  Item* newSeparator(const char* /*name*/) const { return nullptr; }
  void setSubmenu(Item* item, GList* children) const {
    CajaMenu* menu = caja_menu_new();
    for (GList* l = children; l != nullptr; l = l->next)
      caja_menu_append_item(menu, CAJA_MENU_ITEM(l->data));
    caja_menu_item_list_free(children);
    caja_menu_item_set_submenu(item, menu);
    g_object_unref(menu);
  }
};

std::unique_ptr<ModuleHost>& theHost() {
  static std::unique_ptr<ModuleHost> host;
  return host;
}

// The provider objects Caja made (one in practice), which late replies are
// announced on.
GList*& theProviders() {
  static GList* providers = nullptr;
  return providers;
}

void announceMenuReady(std::uint64_t /*kind*/) {
  for (GList* l = theProviders(); l != nullptr; l = l->next)
    caja_menu_provider_emit_items_updated_signal(CAJA_MENU_PROVIDER(l->data));
}

}  // namespace

extern "C" {

struct RavelNookCajaProvider {
  GObject parent_instance;
};

struct RavelNookCajaProviderClass {
  GObjectClass parent_class;
};

static GList* ravelnook_caja_provider_get_file_items(CajaMenuProvider* /*provider*/,
                                                     GtkWidget* /*window*/, GList* files) {
  return ravelnook::gtk3::guarded([files]() -> GList* {
    if (!theHost()) return nullptr;
    auto context = ravelnook::gtk3::selectionContext(
        files, [](gpointer info) { return caja_file_info_get_uri(CAJA_FILE_INFO(info)); },
        [](gpointer info) { return caja_file_info_is_directory(CAJA_FILE_INFO(info)) == TRUE; });
    return theHost()->items(core::kMenuForItems, std::move(context), kReplyWait, CajaItems{});
  });
}

static GList* ravelnook_caja_provider_get_background_items(CajaMenuProvider* /*provider*/,
                                                           GtkWidget* /*window*/,
                                                           CajaFileInfo* current_folder) {
  return ravelnook::gtk3::guarded([current_folder]() -> GList* {
    if (!theHost()) return nullptr;
    auto context = ravelnook::gtk3::folderContext(
        current_folder ? caja_file_info_get_uri(current_folder) : nullptr);
    return theHost()->items(core::kMenuForContainer, std::move(context), kReplyWait, CajaItems{});
  });
}

static void ravelnook_caja_provider_iface_init(CajaMenuProviderIface* iface) {
  iface->get_file_items = ravelnook_caja_provider_get_file_items;
  iface->get_background_items = ravelnook_caja_provider_get_background_items;
}

G_DEFINE_DYNAMIC_TYPE_EXTENDED(RavelNookCajaProvider, ravelnook_caja_provider, G_TYPE_OBJECT, 0,
                               G_IMPLEMENT_INTERFACE_DYNAMIC(CAJA_TYPE_MENU_PROVIDER,
                                                             ravelnook_caja_provider_iface_init))

static void ravelnook_caja_provider_init(RavelNookCajaProvider* self) {
  theProviders() = g_list_prepend(theProviders(), self);
}

static void ravelnook_caja_provider_finalize(GObject* object) {
  theProviders() = g_list_remove(theProviders(), object);
  G_OBJECT_CLASS(ravelnook_caja_provider_parent_class)->finalize(object);
}

static void ravelnook_caja_provider_class_init(RavelNookCajaProviderClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = ravelnook_caja_provider_finalize;
}

static void ravelnook_caja_provider_class_finalize(RavelNookCajaProviderClass* /*klass*/) {}

G_MODULE_EXPORT void caja_module_initialize(GTypeModule* module) {
  ravelnook_caja_provider_register_type(module);
  theHost() = std::make_unique<ModuleHost>(announceMenuReady);
}

G_MODULE_EXPORT void caja_module_shutdown(void) { theHost().reset(); }

G_MODULE_EXPORT void caja_module_list_types(const GType** types, int* num_types) {
  static GType list[1];
  list[0] = ravelnook_caja_provider_get_type();
  *types = list;
  *num_types = 1;
}

}  // extern "C"
