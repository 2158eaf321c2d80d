// Caja: the module loaded as Caja loads it, with fake CajaFileInfos.
#include <libcaja-extension/caja-file-info.h>
#include <libcaja-extension/caja-menu-item.h>
#include <libcaja-extension/caja-menu-provider.h>
#include <libcaja-extension/caja-menu.h>

#include "file_manager_under_test.h"
#include "type_module_loader.h"

namespace {

struct FakeCajaFile {
  // Must stay the first member: GObject and the casts below treat a pointer to the instance as a
  // pointer to its parent.
  GObject parent;
  char* uri;
  gboolean isDirectory;
};
struct FakeCajaFileClass {
  GObjectClass parent_class;
};

// Declared ahead because the type macro below refers to it.
void fake_caja_file_iface_init(CajaFileInfoIface* iface);
G_DEFINE_TYPE_WITH_CODE(FakeCajaFile, fake_caja_file, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(CAJA_TYPE_FILE_INFO, fake_caja_file_iface_init))

FakeCajaFile* self(CajaFileInfo* info) { return reinterpret_cast<FakeCajaFile*>(info); }
// Returns a fresh copy that the caller frees, so the object keeps its own string.
char* getUri(CajaFileInfo* info) { return g_strdup(self(info)->uri); }
gboolean isDirectory(CajaFileInfo* info) { return self(info)->isDirectory; }

void fake_caja_file_iface_init(CajaFileInfoIface* iface) {
  iface->get_uri = getUri;
  iface->is_directory = isDirectory;
}
void fake_caja_file_finalize(GObject* object) {
  // The parent's finalize comes last because it ends the instance; g_free accepts the null uri of
  // an object that was never filled in.
  g_free(reinterpret_cast<FakeCajaFile*>(object)->uri);
  G_OBJECT_CLASS(fake_caja_file_parent_class)->finalize(object);
}
void fake_caja_file_class_init(FakeCajaFileClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = fake_caja_file_finalize;
}
void fake_caja_file_init(FakeCajaFile* /*self*/) {}

// The caller owns the one reference returned.
CajaFileInfo* newFile(const std::string& uri, bool isDirectory) {
  auto* file = static_cast<FakeCajaFile*>(g_object_new(fake_caja_file_get_type(), nullptr));
  file->uri = g_strdup(uri.c_str());
  file->isDirectory = isDirectory;
  return CAJA_FILE_INFO(file);
}

class Caja final : public ravelnook::gtk3::testing::FileManagerUnderTest {
 public:
  Caja()
      : provider_(CAJA_MENU_PROVIDER(ravelnook::gtk3::testing::loadTypeModuleProvider(
            MODULE_PATH, "caja", CAJA_TYPE_MENU_PROVIDER))) {
    // The unary plus turns the lambda into a plain function pointer, which G_CALLBACK can cast.
    // The handler keeps the address of updates_, so this object must outlive the connection.
    g_signal_connect(provider_, "items-updated", G_CALLBACK(+[](CajaMenuProvider*, gpointer count) {
                       ++*static_cast<std::size_t*>(count);
                     }),
                     &updates_);
  }
  bool separatorItems() const override { return false; }
  bool announcesLateReplies() const override { return true; }

  GList* fileItems(const std::vector<std::pair<std::string, bool>>& paths) override {
    GList* files = nullptr;
    for (const auto& [path, folder] : paths) {
      // Paths must be absolute: g_filename_to_uri gives null for a relative one, and newFile needs
      // a string.
      g_autofree char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
      files = g_list_append(files, newFile(uri, folder));
    }
    GList* items = caja_menu_provider_get_file_items(provider_, nullptr, files);
    // Drops the test's references as soon as the call returns, so a provider that answers late
    // must hold its own.
    g_list_free_full(files, g_object_unref);
    return items;
  }
  GList* fileItemsForUris(const std::vector<std::string>& uris) override {
    GList* files = nullptr;
    // Every URI is presented as a non-folder, whatever it names.
    for (const std::string& uri : uris) files = g_list_append(files, newFile(uri, false));
    GList* items = caja_menu_provider_get_file_items(provider_, nullptr, files);
    g_list_free_full(files, g_object_unref);
    return items;
  }
  GList* backgroundItems(const std::string& folderUri) override {
    CajaFileInfo* folder = newFile(folderUri, true);
    GList* items = caja_menu_provider_get_background_items(provider_, nullptr, folder);
    g_object_unref(folder);
    return items;
  }
  GList* submenuItems(GObject* menu) override { return caja_menu_get_items(CAJA_MENU(menu)); }
  void activate(GObject* item) override { caja_menu_item_activate(CAJA_MENU_ITEM(item)); }
  std::size_t updates() const override { return updates_; }

 private:
  CajaMenuProvider* provider_;
  std::size_t updates_ = 0;
};

}  // namespace

namespace ravelnook::gtk3::testing {
FileManagerUnderTest& FileManagerUnderTest::get() {
  // Created on the first call and never deleted, which keeps the signal handler's pointer to
  // updates_ valid until the process ends.
  static Caja* caja = new Caja();
  return *caja;
}
}  // namespace ravelnook::gtk3::testing
