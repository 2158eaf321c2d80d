#include "host/gtk3/module_host.h"

#include "host/gtk3/menu_rows.h"
#include "ravelnook/version.h"

namespace ravelnook::gtk3 {
namespace {

std::string runtimeDir() {
  const char* dir = g_getenv("XDG_RUNTIME_DIR");
  return dir != nullptr && g_path_is_absolute(dir) ? dir : std::string();
}

}  // namespace

std::string extensionExecutable() {
  const char* chosen = g_getenv("RAVELNOOK_EXTENSION");
  return chosen != nullptr && *chosen != '\0' ? chosen : RAVELNOOK_EXTENSION_INSTALL_PATH;
}

ModuleHost::ModuleHost(std::function<void(std::uint64_t kind)> menuReady)
    : host_(std::make_shared<host::core::MenuHost>(
          host::core::HostOptions{.executable = extensionExecutable()})),
      icons_(runtimeDir()) {
  host_->setMenuReady(std::move(menuReady));
  mendMenuRows();
}

ModuleHost::~ModuleHost() { stopMendingMenuRows(); }

std::optional<host::core::MenuContext> folderContext(char* uri) {
  g_autofree char* owned = uri;
  if (owned == nullptr) return std::nullopt;
  return host::core::backgroundContext(owned);
}

}  // namespace ravelnook::gtk3
