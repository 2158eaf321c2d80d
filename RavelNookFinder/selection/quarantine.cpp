// anyQuarantined: the scan over the selection and its error rule.
#include "RavelNookFinder/selection/quarantine.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ravelnook::selection {
namespace {

constexpr std::string_view kQuarantineAttribute = "com.apple.quarantine";

// Only "the item has no such attribute" means unmarked: a query that fails
// for any other reason (the file is gone, access is refused, the volume has
// no attributes) counts as marked, so the removal entry stays reachable.
bool isMarked(const platform::URL& url, platform::FileMetadata& files) {
  const std::optional<std::string> path = url.fileSystemRepresentation();
  if (!path) return false;
  std::int64_t size = 0;
  return !files.extendedAttributeSize(*path, kQuarantineAttribute, &size).isNotFound();
}

}  // namespace

bool anyQuarantined(const std::vector<platform::URL>& urls, platform::FileMetadata& files) {
  for (const platform::URL& url : urls) {
    if (isMarked(url, files)) return true;  // the items after it are not queried
  }
  return false;
}

}  // namespace ravelnook::selection
