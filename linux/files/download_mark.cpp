/*
 * Walks the NUL-separated names and stops at the first that exactly equals a mark name; an empty
 * list holds none.
 */
#include "linux/files/download_mark.h"

#include <algorithm>

namespace ravelnook::linuxplatform {

bool listHoldsDownloadMark(std::string_view list) {
  while (!list.empty()) {
    const std::size_t end = list.find('\0');
    const std::string_view name = list.substr(0, end);
    if (std::find(kDownloadMarkNames.begin(), kDownloadMarkNames.end(), name) !=
        kDownloadMarkNames.end()) {
      return true;
    }
    // Without this, npos + 1 would wrap to 0 and the loop would never end.
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace ravelnook::linuxplatform
