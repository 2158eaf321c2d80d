/*
 * Turns the file manager's file objects into the file URLs sent to the extension, and decides
 * whether a request concerns its monitored directories. Contexts hold URLs in which folders end in
 * "/"; the monitoring check converts them to paths without that slash before comparing.
 */
#include "host/nautilus/selection.h"

#include <glib.h>

#include <memory>

namespace ravelnook::nautilus {
namespace {

struct GFreeDeleter final {
  void operator()(char* p) const { g_free(p); }
};
using OwnedText = std::unique_ptr<char, GFreeDeleter>;

bool isFileUrl(const char* url) { return url != nullptr && g_str_has_prefix(url, "file:///"); }

std::string withTrailingSlash(std::string url) {
  if (url.empty() || url.back() != '/') url.push_back('/');
  return url;
}

// The URL of one item as the extension expects it: a folder's ends in "/".
std::optional<std::string> urlOf(NautilusFileInfo* info) {
  OwnedText uri(nautilus_file_info_get_uri(info));
  if (!isFileUrl(uri.get())) return std::nullopt;
  std::string url(uri.get());
  if (nautilus_file_info_is_directory(info)) url = withTrailingSlash(std::move(url));
  return url;
}

std::optional<std::string> parentUrlOf(NautilusFileInfo* info) {
  OwnedText uri(nautilus_file_info_get_parent_uri(info));
  if (!isFileUrl(uri.get())) return std::nullopt;
  return withTrailingSlash(uri.get());
}

// Expects a directory without a trailing "/", except "/" itself, as pathOfFileUrl() returns it.
// The check for "/" after the prefix keeps siblings apart: for "/a/b", the path "/a/b/c" matches
// and "/a/bc" does not.
bool isAtOrBelow(const std::string& path, const std::string& directory) {
  if (directory == "/") return true;
  return path == directory ||
         (path.size() > directory.size() && path.compare(0, directory.size(), directory) == 0 &&
          path[directory.size()] == '/');
}

// "/a/b" → "/a", "/a" → "/", "/" → "/".
std::string parentPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return std::string(1, '/');
  return path.substr(0, slash);
}

bool pathIsMonitored(const std::optional<std::string>& path,
                     const std::vector<std::string>& directories) {
  if (!path) return false;
  for (const std::string& directory : directories) {
    if (isAtOrBelow(*path, directory)) return true;
  }
  return false;
}

}  // namespace

std::optional<MenuContext> itemsContext(GList* files) {
  if (files == nullptr) return std::nullopt;
  MenuContext context;
  context.kind = kMenuForItems;
  bool oneFolder = true;
  for (GList* l = files; l != nullptr; l = l->next) {
    auto* info = NAUTILUS_FILE_INFO(l->data);
    std::optional<std::string> url = urlOf(info);
    // One item that is not local rejects the whole selection, so the extension is not asked about
    // a part of it.
    if (!url) return std::nullopt;
    context.selection.push_back(std::move(*url));
    std::optional<std::string> parent = parentUrlOf(info);
    // The first item is told by its position, not by an empty target, since its parent may itself
    // be none. The others are compared with it: parents "/a/" and "/b/" leave the context without
    // a target.
    if (l == files) {
      context.target = parent;
    } else if (parent != context.target) {
      oneFolder = false;
    }
  }
  if (!oneFolder) context.target.reset();
  return context;
}

std::optional<MenuContext> backgroundContext(NautilusFileInfo* folder) {
  if (folder == nullptr) return std::nullopt;
  OwnedText uri(nautilus_file_info_get_uri(folder));
  if (!isFileUrl(uri.get())) return std::nullopt;
  MenuContext context;
  context.kind = kMenuForContainer;
  context.target = withTrailingSlash(uri.get());
  return context;
}

std::optional<std::string> pathOfFileUrl(const std::string& url) {
  OwnedText path(g_filename_from_uri(url.c_str(), nullptr, nullptr));
  if (!path) return std::nullopt;
  std::string result(path.get());
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  return result;
}

// Items are judged by the folder holding them: with "/a/b" monitored, selecting "/a/b/c" counts,
// but selecting "/a/b" itself does not, as its parent is "/a". One item outside is enough to
// refuse the request.
bool isMonitored(const MenuContext& context, const std::vector<std::string>& directories) {
  if (context.kind == kMenuForContainer) {
    return context.target && pathIsMonitored(pathOfFileUrl(*context.target), directories);
  }
  for (const std::string& url : context.selection) {
    std::optional<std::string> path = pathOfFileUrl(url);
    if (!path) return false;
    if (!pathIsMonitored(parentPath(*path), directories)) return false;
  }
  return true;
}

}  // namespace ravelnook::nautilus
