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

}  // namespace ravelnook::selection
