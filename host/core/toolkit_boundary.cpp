/*
 * Forwards a toolkit's C signal to the menu's click target, logging exceptions because they must
 * not unwind through C frames.
 */
#include "host/core/toolkit_boundary.h"

namespace ravelnook::host::core {

void deliverItemClick(gpointer /*item*/, gpointer data) noexcept {
  const auto* click = static_cast<const ItemClick*>(data);
  try {
    click->clicks->clicked(click->tag, click->title);
  } catch (const std::exception& error) {
    g_warning("a click could not be delivered: %s", error.what());
  } catch (...) {
    g_warning("a click could not be delivered");
  }
}

// Runs when the closure goes away; until then the ItemClick keeps its target alive.
void freeItemClick(gpointer data, GClosure* /*closure*/) noexcept {
  delete static_cast<ItemClick*>(data);
}

}  // namespace ravelnook::host::core
