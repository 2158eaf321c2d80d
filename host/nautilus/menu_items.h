// Turns a menu laid out by the host core into GNOME Files' menu items.
#pragma once

#include <gio/gio.h>
extern "C" {
#include <nautilus-extension.h>
}

#include "host/core/menu_layout.h"

namespace ravelnook::nautilus {

// New NautilusMenuItems (a list the caller owns) for `menu`, in order:
// submenus nested; separators, which Nautilus 43 has no item for, as
// insensitive stand-in rows; entries without an action insensitive;
// activating an entry with a tag sends its click. Icons are left out:
// GNOME Files 43 shows none in its menus.
GList* makeMenuItems(const host::core::DisplayMenu& menu);

}  // namespace ravelnook::nautilus
