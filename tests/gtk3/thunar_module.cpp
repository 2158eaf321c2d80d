// Thunar: the module loaded by libthunarx's own module loader (the one
// Thunar uses, with its resident handling), with fake ThunarxFileInfos. That
// loader only opens modules of Thunar's module folder, so the module is named
// by a path relative to that folder.
#include <gtk/gtk.h>
extern "C" {
#include <thunarx/thunarx.h>
// Thunar's own module loader is exported by libthunarx but its header is
// installed for Thunar alone; a test that loads the module as Thunar does
// may include it.
#define THUNARX_INSIDE_THUNARX_H
#include <thunarx/thunarx-provider-module.h>
#undef THUNARX_INSIDE_THUNARX_H
}

#include <cstdio>
#include <cstdlib>

#include "file_manager_under_test.h"

namespace {

struct FakeThunarFile {
  GObject parent;
  char* uri;
  gboolean isDirectory;
};
struct FakeThunarFileClass {
  GObjectClass parent_class;
};

void fake_thunar_file_iface_init(ThunarxFileInfoIface* iface);
G_DEFINE_TYPE_WITH_CODE(FakeThunarFile, fake_thunar_file, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(THUNARX_TYPE_FILE_INFO, fake_thunar_file_iface_init))

FakeThunarFile* self(ThunarxFileInfo* info) { return reinterpret_cast<FakeThunarFile*>(info); }
char* getUri(ThunarxFileInfo* info) { return g_strdup(self(info)->uri); }
gboolean isDirectory(ThunarxFileInfo* info) { return self(info)->isDirectory; }

void fake_thunar_file_iface_init(ThunarxFileInfoIface* iface) {
  iface->get_uri = getUri;
  iface->is_directory = isDirectory;
}
void fake_thunar_file_finalize(GObject* object) {
  g_free(reinterpret_cast<FakeThunarFile*>(object)->uri);
  G_OBJECT_CLASS(fake_thunar_file_parent_class)->finalize(object);
}
void fake_thunar_file_class_init(FakeThunarFileClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = fake_thunar_file_finalize;
}
void fake_thunar_file_init(FakeThunarFile* /*self*/) {}

ThunarxFileInfo* newFile(const std::string& uri, bool isDirectory) {
  auto* file = static_cast<FakeThunarFile*>(g_object_new(fake_thunar_file_get_type(), nullptr));
  file->uri = g_strdup(uri.c_str());
  file->isDirectory = isDirectory;
  return THUNARX_FILE_INFO(file);
}

// MODULE_PATH as seen from THUNAR_MODULE_FOLDER ("../../…/path").
std::string relativeToModuleFolder() {
  std::string relative;
  for (const char* c = THUNAR_MODULE_FOLDER; *c != '\0'; ++c) {
    if (*c == '/' && c[1] != '\0' && c[1] != '/') relative += "../";
  }
  return relative + (MODULE_PATH + 1);
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "thunar module loader: %s\n", what);
  std::abort();
}

class Thunar final : public ravelnook::gtk3::testing::FileManagerUnderTest {
 public:
  Thunar() {
    const std::string name = relativeToModuleFolder();
    ThunarxProviderModule* module = thunarx_provider_module_new(name.c_str());
    if (!g_type_module_use(G_TYPE_MODULE(module))) fail("the module did not load");
    // Thunar lets go of a module after its first query; a resident one stays.
    g_type_module_unuse(G_TYPE_MODULE(module));
    if (!g_type_module_use(G_TYPE_MODULE(module))) fail("the module did not load again");
    const GType* types = nullptr;
    gint count = 0;
    thunarx_provider_module_list_types(module, &types, &count);
    for (gint i = 0; i < count; ++i) {
      if (g_type_is_a(types[i], THUNARX_TYPE_MENU_PROVIDER))
        provider_ = THUNARX_MENU_PROVIDER(g_object_new(types[i], nullptr));
    }
    if (provider_ == nullptr) fail("no menu provider type");
  }
  bool separatorItems() const override { return false; }
  bool announcesLateReplies() const override { return false; }

  GList* fileItems(const std::vector<std::pair<std::string, bool>>& paths) override {
    GList* files = nullptr;
    for (const auto& [path, folder] : paths) {
      g_autofree char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
      files = g_list_append(files, newFile(uri, folder));
    }
    GList* items = fileMenuItems(files);
    g_list_free_full(files, g_object_unref);
    return items;
  }
  GList* fileItemsForUris(const std::vector<std::string>& uris) override {
    GList* files = nullptr;
    for (const std::string& uri : uris) files = g_list_append(files, newFile(uri, false));
    GList* items = fileMenuItems(files);
    g_list_free_full(files, g_object_unref);
    return items;
  }
  GList* backgroundItems(const std::string& folderUri) override {
    ThunarxFileInfo* folder = newFile(folderUri, true);
    GList* items = THUNARX_MENU_PROVIDER_GET_IFACE(provider_)->get_folder_menu_items(
        provider_, nullptr, folder);
    g_object_unref(folder);
    return items;
  }
  GList* submenuItems(GObject* menu) override { return thunarx_menu_get_items(THUNARX_MENU(menu)); }
  void activate(GObject* item) override { thunarx_menu_item_activate(THUNARX_MENU_ITEM(item)); }
  std::size_t updates() const override { return 0; }

 private:
  // The interface's wrappers insist on a window, which needs a display; the
  // module does not look at it.
  GList* fileMenuItems(GList* files) {
    return THUNARX_MENU_PROVIDER_GET_IFACE(provider_)->get_file_menu_items(provider_, nullptr,
                                                                           files);
  }

  ThunarxMenuProvider* provider_ = nullptr;
};

}  // namespace

namespace ravelnook::gtk3::testing {
FileManagerUnderTest& FileManagerUnderTest::get() {
  static Thunar* thunar = new Thunar();
  return *thunar;
}
}  // namespace ravelnook::gtk3::testing
