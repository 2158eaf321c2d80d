/*
 * Sets up and tears down what a module keeps while it is loaded, and gathers its settings from the
 * environment.
 */
#include "host/gtk3/module_host.h"

#include "host/gtk3/appearance.h"
#include "host/gtk3/menu_rows.h"
#include "ravelnook/version.h"

namespace ravelnook::gtk3 {
namespace {

// A relative path counts as unset; IconFiles then gets an empty string and shows no images.
std::string runtimeDir() {
  const char* dir = g_getenv("XDG_RUNTIME_DIR");
  return dir != nullptr && g_path_is_absolute(dir) ? dir : std::string();
}

}  // namespace

std::string extensionExecutable() {
  const char* chosen = g_getenv("RAVELNOOK_EXTENSION");
  return chosen != nullptr && *chosen != '\0' ? chosen : RAVELNOOK_EXTENSION_INSTALL_PATH;
}

static std::shared_ptr<host::core::MenuHost> makeHost() {
  host::core::HostOptions options;
  options.executable = extensionExecutable();
  // The GTK theme answers first; the desktop's setting is asked only while GTK has no settings
  // object.
  options.appearance =
      std::make_shared<ThemeAppearance>(std::make_shared<host::core::DesktopAppearance>());
  return std::make_shared<host::core::MenuHost>(std::move(options));
}

ModuleHost::ModuleHost(std::function<void(std::uint64_t kind)> menuReady)
    : host_(makeHost()), icons_(runtimeDir()) {
  host_->setMenuReady(std::move(menuReady));
  // The first menu is asked for soon after the window opens: the extension
  // should be running by then to answer in time.
  host_->prepare();
  mendMenuRows();
}

// The hook goes first; then icons_, declared last, removes its folder before host_ is released.
ModuleHost::~ModuleHost() { stopMendingMenuRows(); }

// Takes over uri and frees it on return, after the context has been built from it.
std::optional<host::core::MenuContext> folderContext(char* uri) {
  g_autofree char* owned = uri;
  if (owned == nullptr) return std::nullopt;
  return host::core::backgroundContext(owned);
}

}  // namespace ravelnook::gtk3
