// Metadata of file-system items: the resource flags and the size of an
// extended attribute. Reads only; nothing here changes an item.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "RavelNookFinder/platform/status.h"
#include "RavelNookFinder/platform/url.h"

namespace ravelnook::platform {

// The one key asked for in a resourceValues(forKeys:) call.
enum class ResourceKey { kIsDirectory, kIsPackage };

// A folder opened so that the items directly in it can be looked up by
// name: the platform then walks the folder's path once, not once per item.
// Released when destroyed; whoever opens one drops it before its request
// returns, so nothing of it outlives the request.
class OpenFolder {
 public:
  virtual ~OpenFolder() = default;
};

// What one look at an item asks: its flags, an attribute's presence, or
// both together.
struct MetadataQuery final {
  bool flags = false;          // the directory and the package flag
  std::string_view attribute;  // as extendedAttributeSize names it; empty: not asked
};

// What one look found. Each answer is as the single-question operations
// give it: a flag's status as resourceFlag's, the attribute's as
// extendedAttributeSize's (OK: present, NotFound: absent, IOError: the
// query failed). Answers not asked for are left as they are.
struct ItemMetadata final {
  Status directoryStatus;
  std::optional<bool> isDirectory;
  Status packageStatus;
  std::optional<bool> isPackage;
  Status attributeStatus;
};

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

  // Opens the folder at the absolute file-system path `folderPath` for
  // metadata(). OK with *folder set; NotFound or IOError when it cannot be
  // opened, and then the items are looked up by their full paths.
  virtual Status openFolder(const std::string& folderPath, std::unique_ptr<OpenFolder>* folder) = 0;

  // One look at the item at `fileSystemPath` that answers everything
  // `query` asks, symbolic links followed, no attribute data copied: the
  // same answers as resourceFlag for both flags (for the item's file URL)
  // and extendedAttributeSize for the attribute, in fewer calls. `folder`,
  // when given, must have been opened by this object; an item directly in
  // it is looked up relative to it, any other by its full path.
  virtual void metadata(const OpenFolder* folder, const std::string& fileSystemPath,
                        const MetadataQuery& query, ItemMetadata* found) = 0;
};

}  // namespace ravelnook::platform
