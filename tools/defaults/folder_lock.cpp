#include "tools/defaults/folder_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "tools/defaults/atomic_write.h"

namespace ravelnook::defaultstool {
namespace {

using platform::Status;

constexpr const char* kLockFileName = ".lock";
constexpr mode_t kLockFileMode = 0200;  // writable, never readable

Status failure(const std::string& what, int error) {
  if (error == ENOENT || error == ENOTDIR) return Status::NotFound(what + ": no such folder");
  return Status::IOError(what + ": " + std::strerror(error), error);
}

// One attempt; true when taken, false when another holds it (errno set
// otherwise on a real failure, with -1).
int tryLock(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // the whole file
  lock.l_pid = 0;  // required by open-file-description locks
  if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return 1;
  if (errno == EAGAIN || errno == EACCES) return 0;
  return -1;
}

}  // namespace

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

Status FolderLock::acquire(const std::string& folder, std::chrono::milliseconds wait) {
  const std::string path = folder + "/" + kLockFileName;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK,
               kLockFileMode);
  if (fd_ < 0) return failure(errno == ENOENT ? folder : path, errno);
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return failure(path, errno);
  if (!S_ISREG(info.st_mode)) return Status::IOError(path + ": not a regular file");
  // A lock file made readable by someone else would let a reader take a
  // read lock that stalls every writer; it is made write-only again.
  if ((info.st_mode & 0777) != kLockFileMode) (void)::fchmod(fd_, kLockFileMode);

  // Open-file-description locks have no waiting with a time limit, so the
  // lock is tried again with growing pauses until the wait runs out.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::chrono::milliseconds pause{1};
  for (;;) {
    const int taken = tryLock(fd_);
    if (taken < 0) {
      if (errno == EINTR) continue;
      return failure(path, errno);
    }
    if (taken > 0) break;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      return Status::IOError("another writer has held the lock on " + folder + " for over " +
                             std::to_string(wait.count()) + " ms; nothing was changed, try again");
    }
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds{50});
  }
  removeAbandonedTemporaries(folder);
  return Status::OK();
}

}  // namespace ravelnook::defaultstool
