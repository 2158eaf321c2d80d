// Replacing a preference domain's file so that a reader sees either the old
// file or the new one, never a part.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "RavelNookFinder/platform/status.h"

namespace ravelnook::defaultstool {

// An exclusive flock on a folder, held for its lifetime, so that two
// processes changing domains in it read, change and replace one after the
// other instead of losing one's change. Readers need no lock: a replaced
// file is always whole.
class FolderLock final {
 public:
  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Waits for the lock on `folder`. NotFound when there is no such folder.
  platform::Status acquire(const std::string& folder);

 private:
  int fd_ = -1;
};

// Creates `folder` and its missing parents (mode 0700).
platform::Status makeFolders(const std::string& folder);

// Writes `bytes` to a new temporary file in `folder`, flushes it to disk,
// gives it `mode`, or else the mode of the file at `path` when there is one
// (else 0600), renames it over `path` and flushes the folder. On failure the
// temporary file is removed and `path` is untouched.
platform::Status replaceFileAtomically(const std::string& folder, const std::string& path,
                                       std::string_view bytes,
                                       std::optional<mode_t> mode = std::nullopt);

// Removes the file at `path` and flushes `folder`. NotFound when there is none.
platform::Status removeFile(const std::string& folder, const std::string& path);

}  // namespace ravelnook::defaultstool
