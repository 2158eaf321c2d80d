#include "companion/system/xattr_mark_remover.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstring>

#include "linux/files/download_mark.h"

namespace ravelnook::companion {

MarkRemoval XattrMarkRemover::removeMarks(const std::string& path) {
  MarkRemoval result;
  for (std::string_view mark : linuxplatform::kDownloadAttributeNames) {
    const std::string name(mark);
    if (::removexattr(path.c_str(), name.c_str()) == 0) {
      result.removed.push_back(name);
    } else if (errno == ENOENT || errno == ENOTDIR) {
      // No such item: one failure says it all.
      result.failed.emplace_back(name, std::strerror(errno));
      break;
    } else if (errno != ENODATA && errno != ENOTSUP) {
      // ENODATA: not marked so. ENOTSUP: the file system holds no
      // attributes at all, so it cannot carry the mark either.
      result.failed.emplace_back(name, std::strerror(errno));
    }
  }
  return result;
}

}  // namespace ravelnook::companion
