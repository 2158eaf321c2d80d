#include "host/cli/file_urls.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

#include "RavelNookFinder/platform/url.h"

namespace ravelnook::host::cli {
namespace {

std::string withoutTrailingSlashes(std::string text) {
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// The canonical path of `path` (links followed, "." and ".." resolved by
// the kernel), or none when it does not exist.
std::optional<std::string> realPath(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string result(resolved);
  free(resolved);
  return result;
}

}  // namespace

std::string absolutePath(std::string_view path) {
  std::filesystem::path p{std::string(path)};
  if (p.is_relative()) p = std::filesystem::current_path() / p;
  const std::string absolute = withoutTrailingSlashes(p.string());
  const std::filesystem::path whole(absolute);
  const std::string last = whole.filename().string();
  // "a/link/../b" names what the kernel finds below the link's target, not
  // "a/b": the folder part is resolved on disk. The last component stays as
  // given, so that a link named there is the link, not its target.
  if (last == "." || last == "..") {
    if (auto real = realPath(absolute)) return *real;
  } else if (auto folder = realPath(whole.parent_path().string())) {
    return *folder == "/" ? "/" + last : *folder + "/" + last;
  }
  // Nothing on disk says otherwise for a folder that does not exist.
  return withoutTrailingSlashes(whole.lexically_normal().string());
}

std::string fileURL(std::string_view path) {
  const std::string absolute = absolutePath(path);
  // Every byte but the unreserved ones and "/" escaped: any path travels.
  std::string url = "file://" + platform::percentEncode(absolute, "/");
  struct stat info {};
  if (absolute != "/" && stat(absolute.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) url += '/';
  return url;
}

std::string parentFolder(std::string_view path) {
  const std::string absolute = absolutePath(path);
  const std::size_t slash = absolute.rfind('/');
  return slash == 0 ? "/" : absolute.substr(0, slash);
}

}  // namespace ravelnook::host::cli
