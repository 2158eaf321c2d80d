/*
 * Drives an extension module through GObject's type module machinery. Using the type module
 * triggers its load hook, which opens the library, looks up the entry points and lets the module
 * register its types; the listed types are then searched for the first that implements the wanted
 * interface. The path and prefix must be set before that first use, because the hook reads them. A
 * missing library, entry point or provider type ends the process with a message on stderr.
 */
#include "type_module_loader.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

using Initialize = void (*)(GTypeModule*);
using Shutdown = void (*)();
using ListTypes = void (*)(const GType**, int*);

struct TestTypeModule {
  GTypeModule parent;
  char* path;
  char* prefix;
  void* handle;
  Shutdown shutdown;
};
struct TestTypeModuleClass {
  GTypeModuleClass parent_class;
};

G_DEFINE_TYPE(TestTypeModule, test_type_module, G_TYPE_TYPE_MODULE)

[[noreturn]] void fail(const char* what, const char* detail) {
  std::fprintf(stderr, "module loader: %s: %s\n", what, detail ? detail : "");
  std::abort();
}

// Prefix "nemo" and name "list_types" look up nemo_module_list_types. The handle must already be
// open.
void* entryPoint(TestTypeModule* self, const char* name) {
  g_autofree char* symbol = g_strconcat(self->prefix, "_module_", name, nullptr);
  void* found = dlsym(self->handle, symbol);
  if (found == nullptr) fail("missing entry point", symbol);
  return found;
}

gboolean test_type_module_load(GTypeModule* type_module) {
  auto* self = reinterpret_cast<TestTypeModule*>(type_module);
  self->handle = dlopen(self->path, RTLD_LAZY | RTLD_LOCAL);
  if (self->handle == nullptr) fail("dlopen", dlerror());
  auto initialize = reinterpret_cast<Initialize>(entryPoint(self, "initialize"));
  // Looked up before initialize runs, so a module without it aborts before registering types.
  self->shutdown = reinterpret_cast<Shutdown>(entryPoint(self, "shutdown"));
  initialize(type_module);
  return TRUE;
}

// The library is not closed, so its code stays mapped after shutdown.
void test_type_module_unload(GTypeModule* type_module) {
  reinterpret_cast<TestTypeModule*>(type_module)->shutdown();
}

void test_type_module_class_init(TestTypeModuleClass* klass) {
  G_TYPE_MODULE_CLASS(klass)->load = test_type_module_load;
  G_TYPE_MODULE_CLASS(klass)->unload = test_type_module_unload;
}

void test_type_module_init(TestTypeModule* /*self*/) {}

}  // namespace

namespace ravelnook::gtk3::testing {

GObject* loadTypeModuleProvider(const std::string& path, const std::string& prefix,
                                GType providerInterface) {
  auto* module = static_cast<TestTypeModule*>(g_object_new(test_type_module_get_type(), nullptr));
  module->path = g_strdup(path.c_str());
  module->prefix = g_strdup(prefix.c_str());
  // No matching unuse follows, so the use count stays above zero and the types remain usable.
  if (!g_type_module_use(G_TYPE_MODULE(module))) fail("load", path.c_str());
  auto listTypes = reinterpret_cast<ListTypes>(entryPoint(module, "list_types"));
  const GType* types = nullptr;
  int count = 0;
  listTypes(&types, &count);
  for (int i = 0; i < count; ++i) {
    if (g_type_is_a(types[i], providerInterface)) return G_OBJECT(g_object_new(types[i], nullptr));
  }
  fail("list_types", "no menu provider type");
}

}  // namespace ravelnook::gtk3::testing
