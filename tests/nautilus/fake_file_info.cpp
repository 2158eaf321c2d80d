/*
 * Provides a GObject that implements the Nautilus file info interface from a few stored fields, so
 * that tests can hand the module files without a running file manager. newLocalFileInfo turns a
 * path into URIs and passes them to newFakeFileInfo, which fills in the object and takes the
 * folder's location from a cache shared by all objects of that folder. The interface functions
 * then answer from these fields, and the strings and locations they return belong to the caller.
 * FileList collects such objects into the GList form of a selection and releases them at its end.
 */
#include "fake_file_info.h"

#include <map>

namespace {

// Like the file manager's own file objects, which each keep their name and
// share their folder's location: asking for the folder is a reference, and
// asking for an item's URI makes it anew from the folder's location.
struct FakeFileInfo {
  // Has to stay the first member: GObject treats a pointer to the instance as a pointer to its
  // base, and self() casts back in the same way.
  GObject parent;
  char* uri;
  char* parentUri;  // null: none
  char* name;       // the item's own name
  GFile* folder;    // shared by the items of one folder; null: none
  gboolean isDirectory;
};

// One location per folder, as the file manager keeps one per directory.
GFile* sharedFolder(const char* uri) {
  // The map keeps one reference to each location until the process ends, and the caller gets a
  // further one to release. Two files with the same parent URI thus share one GFile.
  static std::map<std::string, GFile*> folders;
  GFile*& folder = folders[uri];
  if (folder == nullptr) folder = g_file_new_for_uri(uri);
  return G_FILE(g_object_ref(folder));
}
struct FakeFileInfoClass {
  GObjectClass parent_class;
};

// Declared ahead because the macro below names it, while its body needs the functions that follow.
void fake_file_info_iface_init(NautilusFileInfoInterface* iface);

G_DEFINE_TYPE_WITH_CODE(FakeFileInfo, fake_file_info, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(NAUTILUS_TYPE_FILE_INFO, fake_file_info_iface_init))

FakeFileInfo* self(NautilusFileInfo* info) { return reinterpret_cast<FakeFileInfo*>(info); }

gboolean isGone(NautilusFileInfo*) { return FALSE; }
char* getName(NautilusFileInfo* info) { return g_strdup(self(info)->name); }
// As the file manager makes it: the folder's child, and its URI.
char* getUri(NautilusFileInfo* info) {
  FakeFileInfo* file = self(info);
  // Without a folder, or with one that is not on a native file system, there is no local child to
  // build the URI from, so the stored one is copied.
  if (file->folder == nullptr || !g_file_is_native(file->folder)) return g_strdup(file->uri);
  g_autoptr(GFile) location = g_file_get_child(file->folder, file->name);
  return g_file_get_uri(location);
}
char* getParentUri(NautilusFileInfo* info) { return g_strdup(self(info)->parentUri); }
char* getUriScheme(NautilusFileInfo* info) { return g_uri_parse_scheme(self(info)->uri); }
char* getMimeType(NautilusFileInfo* info) {
  return g_strdup(self(info)->isDirectory ? "inode/directory" : "application/octet-stream");
}
// Compares the whole names only; a more general type, such as "text/plain" for a script, does not
// match.
gboolean isMimeType(NautilusFileInfo* info, const char* mimeType) {
  char* own = getMimeType(info);
  const gboolean same = g_strcmp0(own, mimeType) == 0;
  g_free(own);
  return same;
}
gboolean isDirectory(NautilusFileInfo* info) { return self(info)->isDirectory; }
void addEmblem(NautilusFileInfo*, const char*) {}
char* getStringAttribute(NautilusFileInfo*, const char*) { return nullptr; }
void addStringAttribute(NautilusFileInfo*, const char*, const char*) {}
void invalidateExtensionInfo(NautilusFileInfo*) {}
char* getActivationUri(NautilusFileInfo* info) { return getUri(info); }
GFileType getFileType(NautilusFileInfo* info) {
  return self(info)->isDirectory ? G_FILE_TYPE_DIRECTORY : G_FILE_TYPE_REGULAR;
}
// Unlike the folder's location, this one is made anew at each call, and the caller releases it.
GFile* getLocation(NautilusFileInfo* info) { return g_file_new_for_uri(self(info)->uri); }
GFile* getParentLocation(NautilusFileInfo* info) {
  return self(info)->folder ? G_FILE(g_object_ref(self(info)->folder)) : nullptr;
}
NautilusFileInfo* getParentInfo(NautilusFileInfo*) { return nullptr; }
GMount* getMount(NautilusFileInfo*) { return nullptr; }
gboolean canWrite(NautilusFileInfo*) { return FALSE; }

void fake_file_info_iface_init(NautilusFileInfoInterface* iface) {
  iface->is_gone = isGone;
  iface->get_name = getName;
  iface->get_uri = getUri;
  iface->get_parent_uri = getParentUri;
  iface->get_uri_scheme = getUriScheme;
  iface->get_mime_type = getMimeType;
  iface->is_mime_type = isMimeType;
  iface->is_directory = isDirectory;
  iface->add_emblem = addEmblem;
  iface->get_string_attribute = getStringAttribute;
  iface->add_string_attribute = addStringAttribute;
  iface->invalidate_extension_info = invalidateExtensionInfo;
  iface->get_activation_uri = getActivationUri;
  iface->get_file_type = getFileType;
  iface->get_location = getLocation;
  iface->get_parent_location = getParentLocation;
  iface->get_parent_info = getParentInfo;
  iface->get_mount = getMount;
  iface->can_write = canWrite;
}

// Runs when the last reference is gone. A missing parent URI or folder is fine, since g_free and
// g_clear_object accept null. The parent's finalize comes last because it ends the object itself.
void fake_file_info_finalize(GObject* object) {
  auto* info = reinterpret_cast<FakeFileInfo*>(object);
  g_free(info->uri);
  g_free(info->parentUri);
  g_free(info->name);
  g_clear_object(&info->folder);
  G_OBJECT_CLASS(fake_file_info_parent_class)->finalize(object);
}

void fake_file_info_class_init(FakeFileInfoClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = fake_file_info_finalize;
}

// Nothing to set: GObject hands out instances filled with zeros, so the pointers start as null.
void fake_file_info_init(FakeFileInfo* /*self*/) {}

}  // namespace

namespace ravelnook::nautilus::testing {

// The caller owns the one reference returned. An empty `parentUri` means no parent, which leaves
// both the parent URI and the folder null.
NautilusFileInfo* newFakeFileInfo(const std::string& uri, const std::string& parentUri,
                                  bool directory) {
  auto* info = static_cast<FakeFileInfo*>(g_object_new(fake_file_info_get_type(), nullptr));
  info->uri = g_strdup(uri.c_str());
  info->parentUri = parentUri.empty() ? nullptr : g_strdup(parentUri.c_str());
  info->isDirectory = directory;
  g_autofree char* path = g_filename_from_uri(info->uri, nullptr, nullptr);
  info->name = g_path_get_basename(path != nullptr ? path : info->uri);
  info->folder = info->parentUri != nullptr ? sharedFolder(info->parentUri) : nullptr;
  return NAUTILUS_FILE_INFO(info);
}

// `path` must be absolute, since GLib makes no file URI from a relative one.
NautilusFileInfo* newLocalFileInfo(const std::string& path, bool directory) {
  char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  char* folder = g_path_get_dirname(path.c_str());
  // The directory name of "/" is "/" again, so without this case the root would become its own
  // parent.
  char* parentUri = path == "/" ? nullptr : g_filename_to_uri(folder, nullptr, nullptr);
  NautilusFileInfo* info = newFakeFileInfo(uri, parentUri ? parentUri : "", directory);
  g_free(uri);
  g_free(folder);
  g_free(parentUri);
  return info;
}

// Takes over the references passed in without adding any, so files can be created right in the
// braces. They keep their order.
FileList::FileList(std::initializer_list<NautilusFileInfo*> files) {
  for (NautilusFileInfo* file : files) list_ = g_list_append(list_, file);
}

// Releases each file once per place in the list, so the same object must not be listed twice on a
// single reference.
FileList::~FileList() { g_list_free_full(list_, g_object_unref); }

}  // namespace ravelnook::nautilus::testing
