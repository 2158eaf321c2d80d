// Nemo: the module loaded as Nemo loads it, with fake NemoFileInfos.
#include <libnemo-extension/nemo-file-info.h>
#include <libnemo-extension/nemo-menu-item.h>
#include <libnemo-extension/nemo-menu-provider.h>
#include <libnemo-extension/nemo-menu.h>

#include "file_manager_under_test.h"
#include "type_module_loader.h"

namespace {

// The GObject must stay the first member, since the casts between the instance, its interface
// pointer and this struct rely on a shared address. The uri is owned and freed in finalize.
struct FakeNemoFile {
  GObject parent;
  char* uri;
  gboolean isDirectory;
};
struct FakeNemoFileClass {
  GObjectClass parent_class;
};

// Declared ahead because the type macro below refers to it, and that macro declares only the class
// and instance init functions itself.
void fake_nemo_file_iface_init(NemoFileInfoInterface* iface);
G_DEFINE_TYPE_WITH_CODE(FakeNemoFile, fake_nemo_file, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(NEMO_TYPE_FILE_INFO, fake_nemo_file_iface_init))

FakeNemoFile* self(NemoFileInfo* info) { return reinterpret_cast<FakeNemoFile*>(info); }
// Hands out a copy, as callers of the interface's get_uri free what they receive.
char* getUri(NemoFileInfo* info) { return g_strdup(self(info)->uri); }
gboolean isDirectory(NemoFileInfo* info) { return self(info)->isDirectory; }

void fake_nemo_file_iface_init(NemoFileInfoInterface* iface) {
  iface->get_uri = getUri;
  iface->is_directory = isDirectory;
}
// The parent's finalize comes last, as the instance must not be touched after it.
void fake_nemo_file_finalize(GObject* object) {
  g_free(reinterpret_cast<FakeNemoFile*>(object)->uri);
  G_OBJECT_CLASS(fake_nemo_file_parent_class)->finalize(object);
}
void fake_nemo_file_class_init(FakeNemoFileClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = fake_nemo_file_finalize;
}
// Nothing to set: GObject zero-fills new instances, and newFile fills in the fields.
void fake_nemo_file_init(FakeNemoFile* /*self*/) {}

// Returns a new reference that the caller must drop.
NemoFileInfo* newFile(const std::string& uri, bool isDirectory) {
  auto* file = static_cast<FakeNemoFile*>(g_object_new(fake_nemo_file_get_type(), nullptr));
  file->uri = g_strdup(uri.c_str());
  file->isDirectory = isDirectory;
  return NEMO_FILE_INFO(file);
}

// Drives one provider for the whole process. Requests pass a null window, wrap the URIs in fake
// files for the length of the call, and leave the returned item list to the caller.
class Nemo final : public ravelnook::gtk3::testing::FileManagerUnderTest {
 public:
  Nemo()
      : provider_(NEMO_MENU_PROVIDER(ravelnook::gtk3::testing::loadTypeModuleProvider(
            MODULE_PATH, "nemo", NEMO_TYPE_MENU_PROVIDER))) {
    // The unary plus turns the lambda into a plain function pointer, which G_CALLBACK can cast;
    // this works only while it captures nothing. The handler counts through the address of
    // updates_, so this object must stay where it is for as long as the signal is connected.
    g_signal_connect(provider_, "items-updated", G_CALLBACK(+[](NemoMenuProvider*, gpointer count) {
                       ++*static_cast<std::size_t*>(count);
                     }),
                     &updates_);
  }
  bool separatorItems() const override { return true; }
  bool announcesLateReplies() const override { return true; }

  GList* fileItems(const std::vector<std::pair<std::string, bool>>& paths) override {
    GList* files = nullptr;
    for (const auto& [path, folder] : paths) {
      g_autofree char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
      files = g_list_append(files, newFile(uri, folder));
    }
    GList* items = nemo_menu_provider_get_file_items(provider_, nullptr, files);
    // Drops the test's references once the request has returned; a file lives on only if something
    // else took its own reference.
    g_list_free_full(files, g_object_unref);
    return items;
  }
  // Passes the URIs on as given, each as a non-directory. No URIs give a null list, which is
  // GLib's empty list.
  GList* fileItemsForUris(const std::vector<std::string>& uris) override {
    GList* files = nullptr;
    for (const std::string& uri : uris) files = g_list_append(files, newFile(uri, false));
    GList* items = nemo_menu_provider_get_file_items(provider_, nullptr, files);
    g_list_free_full(files, g_object_unref);
    return items;
  }
  GList* backgroundItems(const std::string& folderUri) override {
    NemoFileInfo* folder = newFile(folderUri, true);
    GList* items = nemo_menu_provider_get_background_items(provider_, nullptr, folder);
    g_object_unref(folder);
    return items;
  }
  // The list and a reference to each item in it belong to the caller, which is why the walkers
  // free it with g_object_unref.
  GList* submenuItems(GObject* menu) override { return nemo_menu_get_items(NEMO_MENU(menu)); }
  void activate(GObject* item) override { nemo_menu_item_activate(NEMO_MENU_ITEM(item)); }
  std::size_t updates() const override { return updates_; }

 private:
  NemoMenuProvider* provider_;
  std::size_t updates_ = 0;
};

}  // namespace

namespace ravelnook::gtk3::testing {
FileManagerUnderTest& FileManagerUnderTest::get() {
  // Built on the first call, so main can set up the environment before the module loads. It is
  // never deleted, which keeps the signal's pointer to updates_ valid until the process ends.
  static Nemo* nemo = new Nemo();
  return *nemo;
}
}  // namespace ravelnook::gtk3::testing
