#include "host/nautilus/file_infos.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace ravelnook::nautilus {
namespace {

// GNOME Files makes an item's URI anew on every request for it: a new GFile
// for the folder's child and its URI. For a large selection that is most of
// the question's time, so the module does what the file manager does once
// per folder instead: the folder's URI, then the item's name escaped as a
// URI path component.
class FolderUris final {
 public:
  ~FolderUris() { g_clear_object(&folder_); }

  // The URI of `info` as nautilus_file_info_get_uri() gives it; none when
  // it cannot be had.
  std::optional<std::string> uriOf(NautilusFileInfo* info) {
    g_autoptr(GFile) folder = nautilus_file_info_get_parent_location(info);
    g_autofree char* name = nautilus_file_info_get_name(info);
    if (folder == nullptr || name == nullptr || *name == '\0' ||
        std::string_view(name).find('/') != std::string_view::npos) {
      return uriAsked(info);  // the root, or a name the shortcut does not cover
    }
    if (folder != folder_ && (folder_ == nullptr || !g_file_equal(folder, folder_))) {
      g_clear_object(&folder_);
      folder_ = G_FILE(g_object_ref(folder));
      g_autofree char* uri = g_file_get_uri(folder);
      folderUri_ = uri != nullptr ? uri : "";
      if (folderUri_.empty() || folderUri_.back() != '/') folderUri_.push_back('/');
    }
    // One allocation per item: room for the name and a folder's "/".
    std::string uri;
    uri.reserve(folderUri_.size() + std::char_traits<char>::length(name) + 1);
    uri = folderUri_;
    appendEscapedName(uri, name);
    return uri;
  }

 private:
  static std::optional<std::string> uriAsked(NautilusFileInfo* info) {
    g_autofree char* uri = nautilus_file_info_get_uri(info);
    if (uri == nullptr) return std::nullopt;
    return std::string(uri);
  }

  // `name` escaped exactly as GIO escapes it in a file URI: names of plain
  // characters as they are, any other through GIO itself.
  static void appendEscapedName(std::string& uri, const char* name) {
    const std::string_view plain(name);
    const bool asIs = std::all_of(plain.begin(), plain.end(), [](char c) {
      return g_ascii_isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~';
    });
    if (asIs) {
      uri += plain;
      return;
    }
    const std::string path = "/" + std::string(plain);
    g_autofree char* escaped = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    constexpr std::string_view kRoot = "file:///";
    if (escaped != nullptr && std::string_view(escaped).starts_with(kRoot)) {
      uri += std::string_view(escaped).substr(kRoot.size());
    } else {
      uri += plain;  // not a file name GIO can put in a URI; refused as the file manager's is
    }
  }

  GFile* folder_ = nullptr;
  std::string folderUri_;
};

}  // namespace

std::optional<host::core::MenuContext> itemsContext(GList* files) {
  host::core::SelectionBuilder selection;
  FolderUris uris;
  for (GList* l = files; l != nullptr; l = l->next) {
    // The file manager passes only its file-info objects: a checked cast per
    // item would cost a type lookup a hundred thousand times.
    auto* info = static_cast<NautilusFileInfo*>(l->data);
    std::optional<std::string> uri = uris.uriOf(info);
    if (!uri || !selection.add(std::move(*uri), nautilus_file_info_is_directory(info))) {
      return std::nullopt;
    }
  }
  return std::move(selection).finish();
}

std::optional<host::core::MenuContext> backgroundContext(NautilusFileInfo* folder) {
  if (folder == nullptr) return std::nullopt;
  g_autofree char* uri = nautilus_file_info_get_uri(folder);
  if (uri == nullptr) return std::nullopt;
  return host::core::backgroundContext(uri);
}

}  // namespace ravelnook::nautilus
