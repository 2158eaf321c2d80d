// anyQuarantined: the scan over the selection and its error rule.
#include "RavelNookFinder/selection/quarantine.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ravelnook::selection {
namespace {

// A URL without a file-system path is unmarked and not queried.
bool isMarked(const platform::URL& url, platform::FileMetadata& files) {
  const std::optional<std::string> path = url.fileSystemRepresentation();
  if (!path) return false;
  std::int64_t size = 0;
  return countsAsMarked(files.extendedAttributeSize(*path, kQuarantineAttribute, &size));
}

}  // namespace

bool anyQuarantined(const std::vector<platform::URL>& urls, platform::FileMetadata& files) {
  for (const platform::URL& url : urls) {
    if (isMarked(url, files)) return true;  // the items after it are not queried
  }
  return false;
}

}  // namespace ravelnook::selection
