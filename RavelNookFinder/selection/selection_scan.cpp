#include "RavelNookFinder/selection/selection_scan.h"

#include <array>
#include <memory>
#include <string_view>

#include "RavelNookFinder/selection/extension_types.h"
#include "RavelNookFinder/selection/kind.h"
#include "RavelNookFinder/selection/kind_names.h"
#include "RavelNookFinder/selection/quarantine.h"

namespace ravelnook::selection {
namespace {

// The folder that holds the item at `path` (absolute, decoded), as the
// platform would reach it: everything before the last component.
std::string_view folderOf(std::string_view path) {
  std::size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;  // a folder's own trailing "/"
  const std::size_t slash = path.rfind('/', end - 1);
  if (slash == std::string_view::npos) return {};
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

// The open folder for a run of items in one folder. The first item of a
// run is looked up by its full path; a second one in the same folder opens
// it, so a selection spread over many folders opens none.
class FolderRun final {
 public:
  explicit FolderRun(platform::FileMetadata& files) : files_(files) {}

  const platform::OpenFolder* folderFor(std::string_view folder) {
    if (folder != path_) {
      path_.assign(folder);
      open_.reset();
      tried_ = false;
      return nullptr;
    }
    if (!tried_ && !path_.empty()) {
      tried_ = true;
      // A folder that cannot be opened leaves its items to their full paths.
      if (!files_.openFolder(path_, &open_).ok()) open_.reset();
    }
    return open_.get();
  }

 private:
  platform::FileMetadata& files_;
  std::string path_;
  std::unique_ptr<platform::OpenFolder> open_;
  bool tried_ = false;
};

// The flags as one look found them, for the decision list.
class LookedUpFlags final : public ItemFlags {
 public:
  explicit LookedUpFlags(const platform::ItemMetadata& found) : found_(found) {}
  bool isDirectory() override {
    return found_.directoryStatus.ok() && found_.isDirectory.value_or(false);
  }
  bool isPackage() override {
    return found_.packageStatus.ok() && found_.isPackage.value_or(false);
  }

 private:
  const platform::ItemMetadata& found_;
};

// The kinds seen so far, one bit each, none first: the set is built once at
// the end instead of once per item.
class KindsSeen final {
 public:
  void add(std::optional<std::string_view> kind) {
    if (!kind) {
      seen_ |= 1u;
      return;
    }
    for (std::size_t i = 0; i < kKindNames.size(); ++i) {
      if (*kind == kKindNames[i]) {
        seen_ |= 2u << i;
        return;
      }
    }
  }
  void add(const std::optional<std::string>& kind) {
    if (kind)
      add(std::optional<std::string_view>(*kind));
    else
      add(std::optional<std::string_view>());
  }
  std::set<std::optional<std::string>> set() const {
    std::set<std::optional<std::string>> kinds;
    if (seen_ & 1u) kinds.insert(std::nullopt);
    for (std::size_t i = 0; i < kKindNames.size(); ++i) {
      if (seen_ & (2u << i)) kinds.insert(std::string(kKindNames[i]));
    }
    return kinds;
  }

 private:
  unsigned seen_ = 0;
};

}  // namespace

SelectionScan scanSelection(const std::vector<platform::URL>& urls, platform::FileMetadata& files,
                            platform::TypeDatabase& types) {
  SelectionScan scan;
  ExtensionTypes extensionTypes(types);
  FolderRun run(files);
  KindsSeen kinds;
  for (const platform::URL& url : urls) {
    const std::optional<std::string> path = url.fileSystemRepresentation();
    if (!path) {
      // No file-system path: never marked, and kind() judges it by itself.
      kinds.add(kind(url, files, types));
      continue;
    }
    const std::string_view name = platform::lastComponentOfDecodedPath(*path);
    // The extension as it stands: the database decides about its case.
    const ExtensionTypes::Answer& type = extensionTypes.lookUp(platform::extensionOfName(name));
    const bool hasDirectoryPath = url.hasDirectoryPath();

    platform::MetadataQuery query;
    // Flags are read unless the type settles that none is needed.
    query.flags = !type.packageType;
    if (!scan.quarantined) query.attribute = kQuarantineAttribute;
    platform::ItemMetadata found;
    if (query.flags || !query.attribute.empty()) {
      files.metadata(run.folderFor(folderOf(*path)), *path, query, &found);
      if (!query.attribute.empty() && countsAsMarked(found.attributeStatus)) {
        scan.quarantined = true;  // no item after it is asked for the mark
      }
    }
    LookedUpFlags flags(found);
    kinds.add(kindOf(type, extensionTypes, name, hasDirectoryPath, flags));
  }
  scan.kinds = kinds.set();
  return scan;
}

}  // namespace ravelnook::selection
