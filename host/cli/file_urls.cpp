#include "host/cli/file_urls.h"

#include <sys/stat.h>

#include <filesystem>

#include "RavelNookFinder/platform/url.h"

namespace ravelnook::host::cli {

std::string absolutePath(std::string_view path) {
  std::filesystem::path p{std::string(path)};
  if (p.is_relative()) p = std::filesystem::current_path() / p;
  std::string text = p.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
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
