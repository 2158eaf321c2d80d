// The writers' lock of a preference folder: an open-file-description write
// lock (F_OFD_SETLK, F_WRLCK) on the file ".lock" in the folder, held for
// the lock object's lifetime, so that two processes changing domains there
// read, change and replace one after the other instead of losing one's
// change. A write lock needs a descriptor open for writing, and the lock
// file is mode 0200, so a process that may only read the folder (the
// sandboxed extension, or any reader) can never hold it; readers need no
// lock, as a replaced file is always whole.
#pragma once

#include <chrono>
#include <string>

#include "RavelNookFinder/platform/status.h"

namespace ravelnook::defaultstool {

// How long a writer waits for another before it gives up.
inline constexpr std::chrono::milliseconds kLockWait{3000};

class FolderLock final {
 public:
  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock on `folder`, waiting at most `wait` for a writer that
  // holds it; then removes the temporary files of writers that died while
  // holding it. NotFound when there is no such folder; IOError saying that
  // another writer holds the lock when the wait ran out, or why the lock
  // file cannot be used.
  platform::Status acquire(const std::string& folder, std::chrono::milliseconds wait = kLockWait);

 private:
  int fd_ = -1;
};

}  // namespace ravelnook::defaultstool
