// Replacing a preference domain's file so that a reader sees either the old
// file or the new one, never a part.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "RavelNookFinder/platform/status.h"

namespace ravelnook::defaultstool {

// Creates `folder` and its missing parents (mode 0700).
platform::Status makeFolders(const std::string& folder);

// Writes `bytes` to a new temporary file in `folder` (created 0600, named
// .<file name>.XXXXXX), flushes it to disk,
// gives it `mode`, or else the mode of the file at `path` when there is one
// (else 0600), renames it over `path` and flushes the folder. On failure the
// temporary file is removed and `path` is untouched.
platform::Status replaceFileAtomically(const std::string& folder, const std::string& path,
                                       std::string_view bytes,
                                       std::optional<mode_t> mode = std::nullopt);

// Removes the temporary files replaceFileAtomically left in `folder` when
// its writer died before renaming them (each may hold a secret value). Only
// a holder of the folder's writers' lock may call it: every temporary file
// then belongs to a writer that is gone. Gives how many it removed.
int removeAbandonedTemporaries(const std::string& folder);

// Removes the file at `path` and flushes `folder`. NotFound when there is none.
platform::Status removeFile(const std::string& folder, const std::string& path);

}  // namespace ravelnook::defaultstool
