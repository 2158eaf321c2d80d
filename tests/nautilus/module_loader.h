// Loads the GNOME Files module the way the file manager does, without it: a
// GTypeModule whose load opens the .so and calls its entry points, then one
// instance of the menu provider type it lists.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <cstddef>
#include <string>
extern "C" {
#include <nautilus-extension.h>
}

namespace ravelnook::nautilus::testing {

class LoadedModule final {
 public:
  // Loads `path` once per process; later calls return the same module.
  static LoadedModule& get(const std::string& path);

  // What the file manager calls on every selection change; the result is
  // the caller's.
  GList* fileItems(GList* files);
  GList* backgroundItems(NautilusFileInfo* folder);

  // What the file manager ends up showing: it asks, and when the answer is
  // not there yet, asks again once the provider has emitted "items-updated"
  // (or `limit` has passed).
  GList* fileItemsWhenReady(GList* files, std::chrono::milliseconds limit);
  GList* backgroundItemsWhenReady(NautilusFileInfo* folder, std::chrono::milliseconds limit);

  // How many times the provider has emitted "items-updated".
  std::size_t updates() const { return updates_; }
  // Runs the main loop until the provider emits "items-updated" once more
  // than `seen` times in all, or `limit` passes; whether it did.
  bool waitForUpdate(std::size_t seen, std::chrono::milliseconds limit) const;
  // Runs the main loop for `duration`.
  static void runFor(std::chrono::milliseconds duration);

 private:
  explicit LoadedModule(const std::string& path);
  static void onItemsUpdated(NautilusMenuProvider* provider, gpointer self);
  NautilusMenuProvider* provider_ = nullptr;
  std::size_t updates_ = 0;
};

}  // namespace ravelnook::nautilus::testing
