// kind: the kind name of one selected item, from the type of its name
// extension, its directory and package flags, and its name.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "RavelNookFinder/platform/file_metadata.h"
#include "RavelNookFinder/platform/type_database.h"
#include "RavelNookFinder/platform/url.h"
#include "RavelNookFinder/selection/extension_types.h"

namespace ravelnook::selection {

// The archive name endings, tested in this order. None is a suffix of
// another, so the order never changes the answer.
inline constexpr std::array<std::string_view, 9> archiveSuffixes = {
    ".zip", ".tar", ".tgz", ".tbz", ".tbz2", ".txz", ".gz", ".bz2", ".tar.xz"};

// The kind name of the item at `url` (one of kKindNames), or none; never
// "other". Reads at most two single flags from `files` and asks `types`
// for the extension's type once. Every failed read is absorbed: an item
// that cannot be examined is judged by its name and type alone.
std::optional<std::string> kind(const platform::URL& url, platform::FileMetadata& files,
                                platform::TypeDatabase& types);

// The two flags as the decision list reads them, each asked at most once and
// only when the list gets to it: true only when the flag was read and is
// true.
class ItemFlags {
 public:
  virtual ~ItemFlags() = default;
  virtual bool isDirectory() = 0;  // only for an item whose URL has no trailing "/"
  virtual bool isPackage() = 0;    // only for a directory
};

// The decision list after its first step, for an item named `name` whose
// extension's type `types` answered with `type`: the one home of the
// order of the rules, which kind() and the request's pass over the
// selection both follow.
std::optional<std::string_view> kindOf(const ExtensionTypes::Answer& type, ExtensionTypes& types,
                                       std::string_view name, bool hasDirectoryPath,
                                       ItemFlags& flags);

}  // namespace ravelnook::selection
