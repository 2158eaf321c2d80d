// What every GTK 3 file-manager module keeps for the life of the process:
// the one MenuHost (the extension, its replies and clicks), the files its
// images are shown from, and the accessible names of separator stand-ins.
// Each module makes one in its initialize entry point and drops it in its
// shutdown; the module's provider methods ask it for their items.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/core/menu_context.h"
#include "host/core/menu_host.h"
#include "host/core/toolkit_boundary.h"
#include "host/gtk3/icon_files.h"
#include "host/gtk3/item_builder.h"

namespace ravelnook::gtk3 {

// The extension the modules start: RAVELNOOK_EXTENSION when set (development
// and tests), the installed one otherwise.
std::string extensionExecutable();

class ModuleHost final {
 public:
  // `menuReady` is called with the kind of menu whose reply arrived after
  // the file manager's question had been answered without it: the module
  // makes its file manager ask again where its API has a way to.
  explicit ModuleHost(std::function<void(std::uint64_t kind)> menuReady);
  ~ModuleHost();
  ModuleHost(const ModuleHost&) = delete;
  ModuleHost& operator=(const ModuleHost&) = delete;

  // New items (the caller's list) for the menu of `kind` about `context`,
  // waiting at most `wait` for the reply on the main thread; none when
  // there is nothing to ask about (`context` empty), nothing in time, or
  // the extension fails.
  template <typename Toolkit>
  GList* items(std::uint64_t kind, std::optional<host::core::MenuContext> context,
               std::chrono::milliseconds wait, const Toolkit& toolkit) {
    if (!context) {
      host_->noMenuFor(kind);
      return nullptr;
    }
    std::optional<host::core::DisplayMenu> menu = host_->menuFor(std::move(*context), wait);
    return menu ? buildItems(*menu, toolkit, &icons_) : nullptr;
  }

 private:
  std::shared_ptr<host::core::MenuHost> host_;
  IconFiles icons_;
};

using host::core::guarded;

// The context of the menu of selected items from file-infos of any of the
// three toolkits: `uriOf` gives an item's URI (newly allocated), `isFolder`
// whether it is a folder.
template <typename UriOf, typename IsFolder>
std::optional<host::core::MenuContext> selectionContext(GList* files, UriOf uriOf,
                                                        IsFolder isFolder) {
  host::core::SelectionBuilder selection(g_list_length(files));
  for (GList* l = files; l != nullptr; l = l->next) {
    g_autofree char* uri = uriOf(l->data);
    if (uri == nullptr || !selection.add(uri, isFolder(l->data))) return std::nullopt;
  }
  return std::move(selection).finish();
}

// The context of the background menu of a folder given by its URI (newly
// allocated, may be null).
std::optional<host::core::MenuContext> folderContext(char* uri);

}  // namespace ravelnook::gtk3
