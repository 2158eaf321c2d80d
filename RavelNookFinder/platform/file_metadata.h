// Metadata of file-system items: the resource flags and the size of an
// extended attribute. Reads only; nothing here changes an item.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "RavelNookFinder/platform/status.h"
#include "RavelNookFinder/platform/url.h"

namespace ravelnook::platform {

// The one key asked for in a resourceValues(forKeys:) call.
enum class ResourceKey { kIsDirectory, kIsPackage };

class FileMetadata {
 public:
  virtual ~FileMetadata() = default;

  // resourceValues(forKeys: [key]) for a single flag. OK with *value true,
  // false, or none when the record leaves the flag absent; a non-OK status
  // when the item cannot be examined (gone, access refused, not a file URL).
  virtual Status resourceFlag(const URL& url, ResourceKey key, std::optional<bool>* value) = 0;

  // getxattr(path, name, NULL, 0, 0, 0): the size of the attribute's value,
  // symbolic links followed, no data copied. `name` is the attribute as the
  // extension knows it ("com.apple.quarantine"); the platform maps it to its
  // own namespace, and may answer a mark of its own held under several
  // names by presence alone (*size 0). OK with *size (possibly 0) when the
  // attribute exists; NotFound exactly when the item has no attribute of that
  // name, also because its file system holds no attributes at all; IOError
  // for every other failure (no such file, access refused).
  virtual Status extendedAttributeSize(const std::string& fileSystemPath, std::string_view name,
                                       std::int64_t* size) = 0;
};

}  // namespace ravelnook::platform
