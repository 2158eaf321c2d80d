#include "host/cli/file_urls.h"

#include <sys/stat.h>

#include <filesystem>

namespace ravelnook::host::cli {
namespace {

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string absolutePath(std::string_view path) {
  std::filesystem::path p{std::string(path)};
  if (p.is_relative()) p = std::filesystem::current_path() / p;
  std::string text = p.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::string fileURL(std::string_view path) {
  const std::string absolute = absolutePath(path);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (const char byte : absolute) {
    const auto c = static_cast<unsigned char>(byte);
    if (isUnreserved(c) || c == '/') {
      url += byte;
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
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
