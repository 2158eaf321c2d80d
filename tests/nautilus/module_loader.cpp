/*
 * Loads the module under test through a GTypeModule, which GObject needs for types registered at
 * run time, and puts requests to its menu provider. The constructor drives the load:
 * g_type_module_use calls test_module_load, which runs the module's initializer, and only then are
 * the types listed and the provider created. The provider's items-updated signal raises a counter,
 * and the waiting methods turn the main loop until it passes the value noted before they asked. A
 * failed load aborts the process.
 */
#include "module_loader.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

using Initialize = void (*)(GTypeModule*);
using Shutdown = void (*)();
using ListTypes = void (*)(const GType**, int*);

// The parent must stay the first field: GObject sets up the object through it, and the load and
// unload functions cast between the two types.
struct TestModule {
  GTypeModule parent;
  char* path;
  void* handle;
  Shutdown shutdown;
};
struct TestModuleClass {
  GTypeModuleClass parent_class;
};

G_DEFINE_TYPE(TestModule, test_module, G_TYPE_TYPE_MODULE)

[[noreturn]] void fail(const char* what, const char* detail) {
  std::fprintf(stderr, "module loader: %s: %s\n", what, detail ? detail : "");
  std::abort();
}

gboolean test_module_load(GTypeModule* type_module) {
  auto* self = reinterpret_cast<TestModule*>(type_module);
  // Kept open for the life of the process, as the file manager does.
  self->handle = dlopen(self->path, RTLD_NOW | RTLD_LOCAL);
  if (self->handle == nullptr) fail("dlopen", dlerror());
  auto initialize = reinterpret_cast<Initialize>(dlsym(self->handle, "nautilus_module_initialize"));
  self->shutdown = reinterpret_cast<Shutdown>(dlsym(self->handle, "nautilus_module_shutdown"));
  if (initialize == nullptr || self->shutdown == nullptr) fail("entry points", self->path);
  initialize(type_module);
  return TRUE;
}

void test_module_unload(GTypeModule* type_module) {
  reinterpret_cast<TestModule*>(type_module)->shutdown();
}

void test_module_class_init(TestModuleClass* klass) {
  auto* module_class = G_TYPE_MODULE_CLASS(klass);
  module_class->load = test_module_load;
  module_class->unload = test_module_unload;
}

void test_module_init(TestModule* /*self*/) {}

}  // namespace

namespace ravelnook::nautilus::testing {

LoadedModule& LoadedModule::get(const std::string& path) {
  // Never deleted, since the signal handler holds a pointer to it and the module stays in use
  // until the process ends. The path counts only on the first call.
  static LoadedModule* module = new LoadedModule(path);
  return *module;
}

LoadedModule::LoadedModule(const std::string& path) {
  auto* module = static_cast<TestModule*>(g_object_new(test_module_get_type(), nullptr));
  // Set before g_type_module_use, whose load function passes it to dlopen.
  module->path = g_strdup(path.c_str());
  if (!g_type_module_use(G_TYPE_MODULE(module))) fail("load", path.c_str());
  auto listTypes = reinterpret_cast<ListTypes>(dlsym(module->handle, "nautilus_module_list_types"));
  if (listTypes == nullptr) fail("entry points", "nautilus_module_list_types");
  const GType* types = nullptr;
  int count = 0;
  listTypes(&types, &count);
  for (int i = 0; i < count; ++i) {
    if (g_type_is_a(types[i], NAUTILUS_TYPE_MENU_PROVIDER)) {
      provider_ = NAUTILUS_MENU_PROVIDER(g_object_new(types[i], nullptr));
    }
  }
  if (provider_ == nullptr) fail("list_types", "no menu provider type");
  g_signal_connect(provider_, "items-updated", G_CALLBACK(onItemsUpdated), this);
}

GList* LoadedModule::fileItemsWhenReady(GList* files, std::chrono::milliseconds limit) {
  // Noted before asking, so an update that arrives during the request still counts: with seen at 4
  // and the counter at 5, the wait ends at once. An update for some other request ends it too, and
  // the second answer can then be null.
  const std::size_t seen = updates_;
  if (GList* items = fileItems(files)) return items;
  return waitForUpdate(seen, limit) ? fileItems(files) : nullptr;
}

GList* LoadedModule::backgroundItemsWhenReady(NautilusFileInfo* folder,
                                              std::chrono::milliseconds limit) {
  const std::size_t seen = updates_;
  if (GList* items = backgroundItems(folder)) return items;
  return waitForUpdate(seen, limit) ? backgroundItems(folder) : nullptr;
}

void LoadedModule::onItemsUpdated(NautilusMenuProvider* /*provider*/, gpointer self) {
  ++static_cast<LoadedModule*>(self)->updates_;
}

bool LoadedModule::waitForUpdate(std::size_t seen, std::chrono::milliseconds limit) const {
  const auto end = std::chrono::steady_clock::now() + limit;
  // A limit of zero runs no iteration and just reports whether an update has come already.
  while (updates_ <= seen && std::chrono::steady_clock::now() < end) {
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  return updates_ > seen;
}

void LoadedModule::runFor(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < end) {
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
}

GList* LoadedModule::fileItems(GList* files) {
  return nautilus_menu_provider_get_file_items(provider_, files);
}

GList* LoadedModule::backgroundItems(NautilusFileInfo* folder) {
  return nautilus_menu_provider_get_background_items(provider_, folder);
}

}  // namespace ravelnook::nautilus::testing
