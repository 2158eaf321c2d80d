// The module GNOME Files loads: its three entry points and the menu provider
// type they register. The provider forwards the file manager's questions to
// the one ExtensionHost of the process.
#include <gio/gio.h>
extern "C" {
#include <nautilus-extension.h>
}

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "host/nautilus/extension_host.h"
#include "host/nautilus/selection.h"
#include "ravelnook/version.h"

namespace {

using ravelnook::nautilus::ExtensionHost;

// Lives from nautilus_module_initialize to nautilus_module_shutdown.
std::shared_ptr<ExtensionHost>& theHost() {
  static std::shared_ptr<ExtensionHost> host;
  return host;
}

// RAVELNOOK_EXTENSION names another extension executable (for development
// and tests); otherwise the installed one is started.
std::string extensionExecutable() {
  const char* chosen = g_getenv("RAVELNOOK_EXTENSION");
  return chosen != nullptr && *chosen != '\0' ? chosen : RAVELNOOK_EXTENSION_INSTALL_PATH;
}

// No exception may cross into the file manager's C code.
template <typename Ask>
GList* guarded(Ask ask) {
  try {
    return ask();
  } catch (const std::exception& error) {
    g_warning("a menu could not be built: %s", error.what());
  } catch (...) {
    g_warning("a menu could not be built");
  }
  return nullptr;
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
  return guarded([files] {
    auto& host = theHost();
    auto context = host ? ravelnook::nautilus::itemsContext(files) : std::nullopt;
    return context ? host->menuItems(*context) : nullptr;
  });
}

static GList* ravelnook_menu_provider_get_background_items(NautilusMenuProvider* /*provider*/,
                                                           NautilusFileInfo* current_folder) {
  return guarded([current_folder] {
    auto& host = theHost();
    auto context = host ? ravelnook::nautilus::backgroundContext(current_folder) : std::nullopt;
    return context ? host->menuItems(*context) : nullptr;
  });
}

static void ravelnook_menu_provider_iface_init(NautilusMenuProviderInterface* iface) {
  iface->get_file_items = ravelnook_menu_provider_get_file_items;
  iface->get_background_items = ravelnook_menu_provider_get_background_items;
}

G_DEFINE_DYNAMIC_TYPE_EXTENDED(RavelNookMenuProvider, ravelnook_menu_provider, G_TYPE_OBJECT, 0,
                               G_IMPLEMENT_INTERFACE_DYNAMIC(NAUTILUS_TYPE_MENU_PROVIDER,
                                                             ravelnook_menu_provider_iface_init))

static void ravelnook_menu_provider_init(RavelNookMenuProvider* /*self*/) {}
static void ravelnook_menu_provider_class_init(RavelNookMenuProviderClass* /*klass*/) {}
static void ravelnook_menu_provider_class_finalize(RavelNookMenuProviderClass* /*klass*/) {}

G_MODULE_EXPORT void nautilus_module_initialize(GTypeModule* module) {
  ravelnook_menu_provider_register_type(module);
  theHost() = std::make_shared<ExtensionHost>(
      ravelnook::nautilus::HostOptions{.executable = extensionExecutable()});
}

G_MODULE_EXPORT void nautilus_module_shutdown(void) { theHost().reset(); }

G_MODULE_EXPORT void nautilus_module_list_types(const GType** types, int* num_types) {
  static GType list[1];
  list[0] = ravelnook_menu_provider_get_type();
  *types = list;
  *num_types = 1;
}

}  // extern "C"
