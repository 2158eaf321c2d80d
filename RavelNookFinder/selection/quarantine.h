// anyQuarantined: whether any selected item carries the quarantine mark, the
// extended attribute the system puts on files from outside.
#pragma once

#include <string_view>
#include <vector>

#include "RavelNookFinder/platform/file_metadata.h"
#include "RavelNookFinder/platform/url.h"

namespace ravelnook::selection {

// The extended attribute that holds the mark.
inline constexpr std::string_view kQuarantineAttribute = "com.apple.quarantine";

// Whether the answer to a query for the mark means marked: only "no such
// attribute" means unmarked, so an item whose attribute cannot be read
// keeps the removal entry reachable.
inline bool countsAsMarked(const platform::Status& answer) { return !answer.isNotFound(); }

// True when some item of `urls` carries the mark, asking `files` about one
// item after the other and stopping at the first marked one. Only "no such
// attribute" means unmarked: a query that fails for any other reason counts
// as marked. A URL without a file-system path is unmarked and not queried.
bool anyQuarantined(const std::vector<platform::URL>& urls, platform::FileMetadata& files);

}  // namespace ravelnook::selection
