#include "host/core/menu_context.h"

#include <glib.h>

namespace ravelnook::host::core {
namespace {

constexpr std::string_view kFileUrlPrefix = "file:///";

bool isFileUrl(std::string_view url) { return url.starts_with(kFileUrlPrefix); }

std::string withTrailingSlash(std::string_view url) {
  std::string result(url);
  if (result.empty() || result.back() != '/') result.push_back('/');
  return result;
}

// The URL of the folder that holds the item at `url` ("file:///a/b" and
// "file:///a/b/" → "file:///a/"), ending in "/"; none for the root. The
// file managers make an item's URI from its folder's, so the folder's URI
// is a prefix of it and needs no lookup.
std::optional<std::string_view> parentUrlOf(std::string_view url) {
  while (url.size() > kFileUrlPrefix.size() && url.back() == '/') url.remove_suffix(1);
  if (url.size() <= kFileUrlPrefix.size()) return std::nullopt;
  return url.substr(0, url.rfind('/') + 1);
}

bool isAtOrBelow(std::string_view path, std::string_view directory) {
  if (directory == "/") return true;
  return path == directory || (path.size() > directory.size() && path.starts_with(directory) &&
                               path[directory.size()] == '/');
}

bool pathIsMonitored(const std::optional<std::string>& path,
                     const std::vector<std::string>& directories) {
  if (!path) return false;
  for (const std::string& directory : directories) {
    if (isAtOrBelow(*path, directory)) return true;
  }
  return false;
}

bool urlIsMonitored(std::string_view folderUrl, const std::vector<std::string>& directories) {
  return pathIsMonitored(pathOfFileUrl(folderUrl), directories);
}

}  // namespace

SelectionBuilder::SelectionBuilder(std::size_t expected) {
  context_.kind = kMenuForItems;
  context_.selection.reserve(expected);
}

bool SelectionBuilder::add(std::string uri, bool isDirectory) {
  if (refused_ || !isFileUrl(uri)) {
    refused_ = true;
    return false;
  }
  std::optional<std::string_view> parent = parentUrlOf(uri);
  if (context_.selection.empty()) {
    if (parent) context_.target.emplace(*parent);
  } else if (oneFolder_ && (!parent || !context_.target || *parent != *context_.target)) {
    oneFolder_ = false;
  }
  if (isDirectory && uri.back() != '/') uri.push_back('/');
  context_.selection.push_back(std::move(uri));
  return true;
}

std::optional<MenuContext> SelectionBuilder::finish() && {
  if (refused_ || context_.selection.empty()) return std::nullopt;
  if (!oneFolder_) context_.target.reset();
  return std::move(context_);
}

std::optional<MenuContext> backgroundContext(std::string_view folderUri) {
  if (!isFileUrl(folderUri)) return std::nullopt;
  MenuContext context;
  context.kind = kMenuForContainer;
  context.target = withTrailingSlash(folderUri);
  return context;
}

std::optional<std::string> pathOfFileUrl(std::string_view url) {
  g_autofree char* path = g_filename_from_uri(std::string(url).c_str(), nullptr, nullptr);
  if (path == nullptr) return std::nullopt;
  std::string result(path);
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  return result;
}

bool isMonitored(const MenuContext& context, const std::vector<std::string>& directories) {
  for (const std::string& directory : directories) {
    if (directory == "/") return true;  // every local item lies below it
  }
  if (context.kind == kMenuForContainer || context.target) {
    // Items from one folder: that folder is the one to test.
    return context.target && urlIsMonitored(*context.target, directories);
  }
  // Items from several folders: each folder once, in runs of neighbours.
  std::optional<std::string_view> tested;
  for (const std::string& url : context.selection) {
    std::optional<std::string_view> parent = parentUrlOf(url);
    if (!parent) return false;
    if (tested && *tested == *parent) continue;
    if (!urlIsMonitored(*parent, directories)) return false;
    tested = parent;
  }
  return true;
}

}  // namespace ravelnook::host::core
