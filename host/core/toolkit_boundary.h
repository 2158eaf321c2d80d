// Where a file manager's C code calls into the host: no exception may cross
// back into it. What every module's entry points and menu items share.
#pragma once

#include <glib-object.h>

#include <exception>
#include <memory>
#include <string>

#include "host/core/menu_layout.h"

namespace ravelnook::host::core {

// Runs a provider method's work: an exception is logged and the menu gets
// no items.
template <typename Ask>
GList* guarded(Ask ask) noexcept {
  try {
    return ask();
  } catch (const std::exception& error) {
    g_warning("a menu could not be built: %s", error.what());
  } catch (...) {
    g_warning("a menu could not be built");
  }
  return nullptr;
}

// What a menu item's "activate" signal delivers: connect it with
//   g_signal_connect_data(item, "activate", G_CALLBACK(deliverItemClick),
//                         new ItemClick{clicks, tag, title}, freeItemClick, GConnectFlags(0));
struct ItemClick final {
  std::shared_ptr<ClickTarget> clicks;
  long long tag;
  std::string title;
};

// The "activate" handler of any toolkit's menu item (the item is unused).
void deliverItemClick(gpointer item, gpointer click) noexcept;

// The destroy notifier of the ItemClick connected above.
void freeItemClick(gpointer click, GClosure* closure) noexcept;

}  // namespace ravelnook::host::core
