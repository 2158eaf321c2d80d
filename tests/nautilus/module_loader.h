// Loads the GNOME Files module the way the file manager does, without it: a
// GTypeModule whose load opens the .so and calls its entry points, then one
// instance of the menu provider type it lists.
#pragma once

#include <gio/gio.h>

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

 private:
  explicit LoadedModule(const std::string& path);
  NautilusMenuProvider* provider_ = nullptr;
};

}  // namespace ravelnook::nautilus::testing
