// Loads a module the way Nemo and Caja (and GNOME Files) do, without them: a
// GTypeModule whose load opens the .so and calls PREFIX_module_initialize,
// then one instance of the listed type that implements `providerInterface`.
#pragma once

#include <glib-object.h>

#include <string>

namespace ravelnook::gtk3::testing {

// Loads `path` (kept open for the life of the process, as the file manager
// does) and returns the provider object, or aborts saying what is missing.
GObject* loadTypeModuleProvider(const std::string& path, const std::string& prefix,
                                GType providerInterface);

}  // namespace ravelnook::gtk3::testing
