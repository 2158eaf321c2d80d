/*
 * Replaces and removes files so that a change shows up whole and reaches the disk. New content
 * goes to a temporary file beside the target, is flushed, and is then renamed over it; a flush of
 * the folder makes the rename itself last. A writer that dies before the rename leaves its
 * temporary file behind, and the cleanup finds such files by name alone, so the naming pattern and
 * the name test must agree.
 */
#include "tools/defaults/atomic_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

namespace ravelnook::defaultstool {
namespace {

using platform::Status;

// The error number is a parameter because building the message may itself change errno. ENOENT
// becomes NotFound, which callers can tell from other failures.
Status failure(const std::string& what, int error) {
  if (error == ENOENT) return Status::NotFound(what + ": no such file");
  return Status::IOError(what + ": " + std::strerror(error), error);
}

Status writeAll(int fd, std::string_view bytes, const std::string& what) {
  while (!bytes.empty()) {
    // write may take only part: if 4 of 10 bytes go out, the next turn sends the other 6. EINTR
    // means nothing was written, so the call is repeated.
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return failure(what, errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return Status::OK();
}

Status syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return failure(folder, errno);
  const int result = ::fsync(fd);
  // Saved before close, which may overwrite errno.
  const int error = errno;
  ::close(fd);
  return result == 0 ? Status::OK() : failure(folder, error);
}

// The temporary file's name: "." + the file's name + "." + six letters or
// digits (mkostemp's). A domain's own file ends in ".plist", which no
// temporary name does.
constexpr std::string_view kTemporaryFileSuffix = ".plist.";
constexpr std::size_t kRandomLetters = 6;

bool isTemporaryName(std::string_view name) {
  // The shortest match is 1 + 7 + 6 = 14 characters. In ".a.plist.Xy12Z9" the last six are the
  // random part and the rest ends in ".plist.".
  if (name.size() < 1 + kTemporaryFileSuffix.size() + kRandomLetters || name.front() != '.') {
    return false;
  }
  const std::string_view random = name.substr(name.size() - kRandomLetters);
  for (char c : random) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return name.substr(0, name.size() - kRandomLetters).ends_with(kTemporaryFileSuffix);
}

}  // namespace

int removeAbandonedTemporaries(const std::string& folder) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(listing)) {
    if (isTemporaryName(entry->d_name) && ::unlinkat(::dirfd(listing), entry->d_name, 0) == 0) {
      ++removed;
    }
  }
  ::closedir(listing);
  return removed;
}

Status makeFolders(const std::string& folder) {
  // For "/a/b" the prefixes are "/a" and then, once no slash is left, the whole "/a/b".
  for (std::size_t slash = 1; slash != std::string::npos;) {
    slash = folder.find('/', slash + 1);
    const std::string prefix = folder.substr(0, slash);
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return failure(prefix, errno);
  }
  // mkdir also reports EEXIST for a plain file, so the type is checked here.
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return failure(folder, errno);
  if (!S_ISDIR(info.st_mode)) return Status::IOError(folder + ": not a folder");
  return Status::OK();
}

Status replaceFileAtomically(const std::string& folder, const std::string& path,
                             std::string_view bytes, std::optional<mode_t> wanted) {
  mode_t mode = 0600;
  struct stat existing {};
  if (wanted) {
    mode = *wanted;
  } else if (::stat(path.c_str(), &existing) == 0) {
    // Keeps the permission bits and drops the file type, which st_mode also holds.
    mode = existing.st_mode & 07777;
  }

  const std::string base = path.substr(path.rfind('/') + 1);
  std::string pattern = folder + "/." + base + ".XXXXXX";
  // mkostemp writes the chosen letters into its argument, so it needs a writable, NUL-terminated
  // buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return failure(folder, errno);
  const std::string temporary(name.data());

  Status status = writeAll(fd, bytes, temporary);
  if (status.ok() && ::fchmod(fd, mode) != 0) status = failure(temporary, errno);
  // Flushed before the rename, or a crash could leave the new name on a file whose content never
  // reached the disk.
  if (status.ok() && ::fsync(fd) != 0) status = failure(temporary, errno);
  if (::close(fd) != 0 && status.ok()) status = failure(temporary, errno);
  if (status.ok() && ::rename(temporary.c_str(), path.c_str()) != 0) status = failure(path, errno);
  if (!status.ok()) {
    ::unlink(temporary.c_str());
    return status;
  }
  return syncFolder(folder);
}

Status removeFile(const std::string& folder, const std::string& path) {
  if (::unlink(path.c_str()) != 0) return failure(path, errno);
  return syncFolder(folder);
}

}  // namespace ravelnook::defaultstool
