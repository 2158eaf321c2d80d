// anyQuarantined: whether any selected item carries the quarantine mark, the
// extended attribute the system puts on files from outside.
#include "RavelNookFinder/RavelNookFinderSync.h"
#include "RavelNookFinder/platform/platform.h"

namespace ravelnook {
namespace {

constexpr std::string_view kQuarantineAttribute = "com.apple.quarantine";

// Only "the item has no such attribute" means unmarked: a query that fails
// for any other reason (the file is gone, access is refused, the volume has
// no attributes) counts as marked, so the removal entry stays reachable.
bool isMarked(const platform::URL& url) {
  const std::optional<std::string> path = url.fileSystemRepresentation();
  if (!path) return false;
  std::int64_t size = 0;
  const platform::Status status =
      platform::fileMetadata().extendedAttributeSize(*path, kQuarantineAttribute, &size);
  return !status.IsNotFound();
}

}  // namespace

bool RavelNookFinderSync::anyQuarantined(const std::vector<platform::URL>& urls) {
  for (const platform::URL& url : urls) {
    if (isMarked(url)) return true;  // the items after it are not queried
  }
  return false;
}

}  // namespace ravelnook
