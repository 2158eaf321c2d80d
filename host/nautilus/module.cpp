// The module GNOME Files loads: its three entry points and the menu provider
// type they register. The provider forwards the file manager's questions to
// the one MenuHost of the process, and asks the file manager to ask again
// ("items-updated") when a reply it could not wait for has arrived.
#include <gio/gio.h>
extern "C" {
#include <nautilus-extension.h>
}

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "host/core/menu_host.h"
#include "host/core/toolkit_boundary.h"
#include "host/nautilus/file_infos.h"
#include "host/nautilus/menu_items.h"
#include "ravelnook/version.h"

namespace {

using ravelnook::host::core::MenuContext;
using ravelnook::host::core::MenuHost;

// How long a question may wait for its reply on the file manager's main
// thread; a slower reply is announced with items-updated when it arrives.
constexpr std::chrono::milliseconds kReplyWait{8};

// Lives from nautilus_module_initialize to nautilus_module_shutdown.
std::shared_ptr<MenuHost>& theHost() {
  static std::shared_ptr<MenuHost> host;
  return host;
}

// The provider objects the file manager made (one in practice), which the
// late replies are announced on.
GList*& theProviders() {
  static GList* providers = nullptr;
  return providers;
}

// RAVELNOOK_EXTENSION names another extension executable (for development
// and tests); otherwise the installed one is started.
std::string extensionExecutable() {
  const char* chosen = g_getenv("RAVELNOOK_EXTENSION");
  return chosen != nullptr && *chosen != '\0' ? chosen : RAVELNOOK_EXTENSION_INSTALL_PATH;
}

GList* itemsFor(std::uint64_t kind, std::optional<MenuContext> context,
                std::chrono::steady_clock::time_point asked) {
  auto& host = theHost();
  if (!host) return nullptr;
  if (!context) {
    host->noMenuFor(kind);
    return nullptr;
  }
  auto menu = host->menuFor(std::move(*context), kReplyWait, asked);
  return menu ? ravelnook::nautilus::makeMenuItems(*menu) : nullptr;
}

void announceMenuReady(std::uint64_t /*kind*/) {
  for (GList* l = theProviders(); l != nullptr; l = l->next) {
    nautilus_menu_provider_emit_items_updated_signal(NAUTILUS_MENU_PROVIDER(l->data));
  }
}

}  // namespace

extern "C" {

struct RavelNookMenuProvider {
  GObject parent_instance;
};

struct RavelNookMenuProviderClass {
  GObjectClass parent_class;
};

static GList* ravelnook_menu_provider_get_file_items(NautilusMenuProvider* /*provider*/,
                                                     GList* files) {
  const auto asked = std::chrono::steady_clock::now();
  return ravelnook::host::core::guarded([files, asked] {
    return itemsFor(ravelnook::host::core::kMenuForItems, ravelnook::nautilus::itemsContext(files),
                    asked);
  });
}

static GList* ravelnook_menu_provider_get_background_items(NautilusMenuProvider* /*provider*/,
                                                           NautilusFileInfo* current_folder) {
  const auto asked = std::chrono::steady_clock::now();
  return ravelnook::host::core::guarded([current_folder, asked] {
    return itemsFor(ravelnook::host::core::kMenuForContainer,
                    ravelnook::nautilus::backgroundContext(current_folder), asked);
  });
}

static void ravelnook_menu_provider_iface_init(NautilusMenuProviderInterface* iface) {
  iface->get_file_items = ravelnook_menu_provider_get_file_items;
  iface->get_background_items = ravelnook_menu_provider_get_background_items;
}

G_DEFINE_DYNAMIC_TYPE_EXTENDED(RavelNookMenuProvider, ravelnook_menu_provider, G_TYPE_OBJECT, 0,
                               G_IMPLEMENT_INTERFACE_DYNAMIC(NAUTILUS_TYPE_MENU_PROVIDER,
                                                             ravelnook_menu_provider_iface_init))

static void ravelnook_menu_provider_init(RavelNookMenuProvider* self) {
  theProviders() = g_list_prepend(theProviders(), self);
}

static void ravelnook_menu_provider_finalize(GObject* object) {
  theProviders() = g_list_remove(theProviders(), object);
  G_OBJECT_CLASS(ravelnook_menu_provider_parent_class)->finalize(object);
}

static void ravelnook_menu_provider_class_init(RavelNookMenuProviderClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = ravelnook_menu_provider_finalize;
}

static void ravelnook_menu_provider_class_finalize(RavelNookMenuProviderClass* /*klass*/) {}

G_MODULE_EXPORT void nautilus_module_initialize(GTypeModule* module) {
  ravelnook_menu_provider_register_type(module);
  ravelnook::host::core::HostOptions options;
  options.executable = extensionExecutable();
  auto host = std::make_shared<MenuHost>(std::move(options));
  host->setMenuReady(announceMenuReady);
  // The first right-click opens its menu at once: the extension should be
  // running by then to answer within the wait.
  host->prepare();
  theHost() = std::move(host);
}

G_MODULE_EXPORT void nautilus_module_shutdown(void) { theHost().reset(); }

G_MODULE_EXPORT void nautilus_module_list_types(const GType** types, int* num_types) {
  static GType list[1];
  list[0] = ravelnook_menu_provider_get_type();
  *types = list;
  *num_types = 1;
}

}  // extern "C"
