/*
 * Checks a domain name and joins it into a file path; the check must come first, because
 * domainFilePath appends whatever it is given.
 */
#include "linux/defaults/domain_name.h"

namespace ravelnook::linuxplatform {

bool isValidDomainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::string domainFilePath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  path += '/';
  path += name;
  path += ".plist";
  return path;
}

}  // namespace ravelnook::linuxplatform
