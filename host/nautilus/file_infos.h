// The menu context of what GNOME Files passes its menu providers.
#pragma once

#include <gio/gio.h>

#include <optional>
extern "C" {
#include <nautilus-extension.h>
}

#include "host/core/menu_context.h"

namespace ravelnook::nautilus {

// The context of the menu of the selected `files` (NautilusFileInfo*); none
// when nothing is selected or an item is not a local file.
std::optional<host::core::MenuContext> itemsContext(GList* files);

// The context of `folder`'s background menu; none for a folder that is not
// a local one.
std::optional<host::core::MenuContext> backgroundContext(NautilusFileInfo* folder);

}  // namespace ravelnook::nautilus
