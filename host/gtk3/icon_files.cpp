/*
 * Turns PNG bytes into file paths, storing each distinct image once under its SHA-256 digest. The
 * constructor names a per-process folder and clears those of dead processes; pathFor creates the
 * folder when first needed, reuses or writes the file and trims the oldest. lru_ lists the files
 * handed out, and the destructor removes the folder only if ensureFolder had accepted it.
 */
#include "host/gtk3/icon_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ravelnook::gtk3 {
namespace {

constexpr const char* kFolderPrefix = "ravelnook-icons-";

std::string digestOf(std::string_view bytes) {
  g_autofree char* digest = g_compute_checksum_for_data(
      G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  return digest;
}

// write may take only part of the bytes, so the rest is offered again until none is left; an
// interrupted call is repeated.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Removes the plain files of a folder of ours and the folder; never follows
// a link (a name that is not a plain file stays, and so does the folder).
void removeFolder(const std::string& folder) {
  const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dirFd < 0) return;
  if (DIR* dir = fdopendir(dirFd)) {
    while (dirent* entry = readdir(dir)) {
      struct stat info {};
      // "." and ".." are directories, so this test skips them too.
      if (fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
        unlinkat(dirFd, entry->d_name, 0);
    }
    // Also closes dirFd, which the stream took over; only a failed fdopendir leaves it to be
    // closed here.
    closedir(dir);
  } else {
    close(dirFd);
  }
  rmdir(folder.c_str());
}

// Signal 0 only probes: EPERM means the process exists but belongs to another user, so its folder
// is not stale.
bool processRuns(long pid) {
  return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

}  // namespace

// At least one file is kept, or pathFor would delete the file whose path it is about to return.
IconFiles::IconFiles(std::string runtimeDir, std::size_t keep)
    : runtimeDir_(std::move(runtimeDir)), keep_(std::max<std::size_t>(keep, 1)) {
  if (runtimeDir_.empty()) return;
  folder_ = runtimeDir_ + "/" + kFolderPrefix + std::to_string(getpid());
  removeStaleFolders();
}

IconFiles::~IconFiles() {
  if (folderReady_) removeFolder(folder_);
}

void IconFiles::removeStaleFolders() const {
  DIR* dir = opendir(runtimeDir_.c_str());
  if (dir == nullptr) return;
  const std::size_t prefixLength = std::strlen(kFolderPrefix);
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.compare(0, prefixLength, kFolderPrefix) != 0) continue;
    const std::string pid = name.substr(prefixLength);
    if (pid.empty() ||
        !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    const long owner = std::strtol(pid.c_str(), nullptr, 10);
    // A folder already bearing this process's id is left for ensureFolder to check and take over.
    if (owner == getpid() || processRuns(owner)) continue;
    struct stat info {};
    const std::string path = runtimeDir_ + "/" + name;
    if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid())
      removeFolder(path);
  }
  closedir(dir);
}

bool IconFiles::ensureFolder() {
  if (folderReady_) return true;
  if (folder_.empty()) return false;
  // An existing folder is no failure yet; the checks below decide whether it can be used. Mode
  // 0750, for example, leaves 0050 under the mask and is refused.
  if (mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) return false;
  // Only a folder of our own, private to us, is used: not a link someone
  // placed there, nor a folder others can write into.
  struct stat info {};
  if (lstat(folder_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 0077) != 0) {
    return false;
  }
  folderReady_ = true;
  return true;
}

std::optional<std::string> IconFiles::pathFor(std::string_view png) {
  // Only a PNG becomes a .png file that the file manager's image loader reads.
  static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
  if (png.substr(0, kSignature.size()) != kSignature) return std::nullopt;
  if (!ensureFolder()) {
    if (!failed_ && !folder_.empty())
      g_message("menu images are not shown: %s cannot be made private", folder_.c_str());
    if (!failed_ && folder_.empty())
      g_message("menu images are not shown: XDG_RUNTIME_DIR is not set");
    // Silences later messages only; the next call still tries again.
    failed_ = true;
    return std::nullopt;
  }
  const std::string name = digestOf(png) + ".png";
  const std::string path = folder_ + "/" + name;
  auto known = std::find(lru_.begin(), lru_.end(), name);
  struct stat info {};
  // The file may have been deleted from outside, so being listed is not enough to hand out its
  // path.
  if (known != lru_.end() && lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
    lru_.splice(lru_.begin(), lru_, known);
    return path;
  }
  // Drops the entry of a vanished file before it is written anew: a second entry of the same name
  // would later make the trimming delete a file still listed.
  if (known != lru_.end()) lru_.erase(known);

  const std::string partial = folder_ + "/." + name + ".part";
  // A leftover partial file would make the O_EXCL open below fail.
  unlink(partial.c_str());
  const int fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool written = fd >= 0 && writeAll(fd, png);
  // Closes even after a failed write, and counts an error reported by close as a failed write.
  if (fd >= 0) written = close(fd) == 0 && written;
  if (!written || rename(partial.c_str(), path.c_str()) != 0) {
    unlink(partial.c_str());
    if (!failed_) g_message("a menu image could not be written into %s", folder_.c_str());
    failed_ = true;
    return std::nullopt;
  }
  lru_.push_front(name);
  while (lru_.size() > keep_) {
    unlink((folder_ + "/" + lru_.back()).c_str());
    lru_.pop_back();
  }
  return path;
}

}  // namespace ravelnook::gtk3
