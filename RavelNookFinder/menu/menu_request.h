// menu(for:): the host's request for a context menu.
#pragma once

#include <memory>

#include "RavelNookFinder/menu/icon.h"
#include "RavelNookFinder/menu/menu_state.h"
#include "RavelNookFinder/platform/file_metadata.h"
#include "RavelNookFinder/platform/finder_sync.h"
#include "RavelNookFinder/platform/menu.h"
#include "RavelNookFinder/platform/preferences.h"
#include "RavelNookFinder/platform/type_database.h"
#include "RavelNookFinder/platform/window_system.h"

namespace ravelnook::menu {

// What a menu request reads besides the menu state it assigns.
struct MenuSources final {
  platform::FinderSyncController& finder;  // the selection (menus of selected items only)
  platform::FileMetadata& files;           // kinds and quarantine marks
  platform::TypeDatabase& types;           // kinds
  platform::WindowSystem& windows;         // the click point (background menus only)
  platform::Preferences& preferences;      // the menu description
  IconSources icons;                       // the entries' images
};

// The menu for one request, never none. Kinds 0 (selected items) and 1
// (background) first assign the whole of `state`, in the order onItems,
// clickPoint, quarantined, selectedKind, selectedKinds, selectedCount,
// actions (emptied); only then is the description read and each top-level
// entry made, in order, with no separator tidying. Every other kind gets an
// empty menu titled "" and reads and changes nothing.
std::unique_ptr<platform::Menu> menuFor(platform::MenuKind menuKind, MenuState& state,
                                        const MenuSources& sources);

}  // namespace ravelnook::menu
