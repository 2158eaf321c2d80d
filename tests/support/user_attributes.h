// Whether a folder's file system keeps user extended attributes: tests of
// download marks skip, with the reason, where it does not (some tmpfs and
// overlay mounts).
#pragma once

#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

namespace ravelnook::testsupport {

// Why the file system of `folder` keeps no user extended attributes, or none
// when it keeps them. Leaves a file "probe" in the folder.
inline std::optional<std::string> userAttributesMissing(const std::string& folder) {
  const std::string probe = folder + "/probe";
  std::ofstream{probe};
  if (::setxattr(probe.c_str(), "user.ravelnook.probe", "1", 1, 0) == 0) return std::nullopt;
  return "the file system of " + folder +
         " does not support user extended attributes: " + std::strerror(errno);
}

}  // namespace ravelnook::testsupport
