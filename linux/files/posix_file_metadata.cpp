#include "linux/files/posix_file_metadata.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace ravelnook::linuxplatform {
namespace {

using platform::Status;

constexpr std::string_view kUserNamespace = "user.";
// The name the extension asks for; on Linux it stands for the download mark.
constexpr std::string_view kQuarantine = "com.apple.quarantine";

bool holdsNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

Status statFailure(const std::string& path, int error) {
  std::string message = path + ": " + std::strerror(error);
  if (error == ENOENT || error == ENOTDIR) return Status::NotFound(std::move(message));
  return Status::IOError(std::move(message), error);
}

// A folder held open by its descriptor, with the path it was opened by, so
// that items can be matched to it and named relative to it.
class PosixFolder final : public platform::OpenFolder {
 public:
  PosixFolder(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixFolder() override { ::close(fd_); }
  PosixFolder(const PosixFolder&) = delete;
  PosixFolder& operator=(const PosixFolder&) = delete;

  int fd() const { return fd_; }

  // Where the name of the item at `path` starts when the item lies directly
  // in this folder, else none: the folder's path, one "/", and a name
  // without "/".
  std::optional<std::size_t> nameStart(std::string_view path) const {
    if (!path.starts_with(path_)) return std::nullopt;
    std::size_t start = path_.size();
    if (!path_.ends_with('/')) {
      if (path.size() <= start || path[start] != '/') return std::nullopt;
      ++start;
    }
    if (start >= path.size() || path.find('/', start) != std::string_view::npos) {
      return std::nullopt;
    }
    return start;
  }

 private:
  int fd_;
  std::string path_;
};

}  // namespace

Status PosixFileMetadata::resourceFlag(const platform::URL& url, platform::ResourceKey key,
                                       std::optional<bool>* value) {
  const std::optional<std::string> path = url.fileSystemRepresentation();
  if (!path) return Status::IOError(url.absoluteString() + ": not a file URL");
  struct stat info {};
  if (::stat(path->c_str(), &info) != 0) return statFailure(*path, errno);
  switch (key) {
    case platform::ResourceKey::kIsDirectory:
      *value = S_ISDIR(info.st_mode);
      break;
    case platform::ResourceKey::kIsPackage:
      *value = false;
      break;
  }
  return Status::OK();
}

Status PosixFileMetadata::extendedAttributeSize(const std::string& fileSystemPath,
                                                std::string_view name, std::int64_t* size) {
  // A NUL inside would make the kernel see a different path or name.
  if (fileSystemPath.empty() || holdsNul(fileSystemPath) || holdsNul(name)) {
    return Status::IOError("invalid path or attribute name", EINVAL);
  }
  if (name == kQuarantine) {
    const Status marked =
        downloadMark({AT_FDCWD, fileSystemPath.c_str(), fileSystemPath.c_str()}, calls_);
    if (marked.ok()) *size = 0;
    return marked;
  }
  std::string attribute = std::string(kUserNamespace) + std::string(name);
  const ssize_t result = ::getxattr(fileSystemPath.c_str(), attribute.c_str(), nullptr, 0);
  if (result >= 0) {
    *size = result;
    return Status::OK();
  }
  const int error = errno;
  // The usual answer for an unmarked file, asked once per selected item: its
  // message is only the attribute's name, so the common case builds no text.
  if (error == ENODATA || holdsNoAttributes(error)) return Status::NotFound(std::move(attribute));
  return Status::IOError(fileSystemPath + ": " + attribute + ": " + std::strerror(error), error);
}

Status PosixFileMetadata::openFolder(const std::string& folderPath,
                                     std::unique_ptr<platform::OpenFolder>* folder) {
  if (folderPath.empty() || folderPath.front() != '/' || holdsNul(folderPath)) {
    return Status::IOError("invalid folder path", EINVAL);
  }
  // O_PATH: nothing is read through the descriptor, it only anchors the
  // look-ups, so no read permission on the folder is needed.
  const int fd = ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return statFailure(folderPath, errno);
  *folder = std::make_unique<PosixFolder>(fd, folderPath);
  return Status::OK();
}

void PosixFileMetadata::metadata(const platform::OpenFolder* folder,
                                 const std::string& fileSystemPath,
                                 const platform::MetadataQuery& query,
                                 platform::ItemMetadata* found) {
  if (fileSystemPath.empty() || holdsNul(fileSystemPath)) {
    const Status invalid = Status::IOError("invalid path", EINVAL);
    if (query.flags) found->directoryStatus = found->packageStatus = invalid;
    if (!query.attribute.empty()) found->attributeStatus = invalid;
    return;
  }
  ItemPlace place{AT_FDCWD, fileSystemPath.c_str(), fileSystemPath.c_str()};
  // Only this object opens folders, so every folder it is given is one of its own.
  if (const auto* own = static_cast<const PosixFolder*>(folder)) {
    if (const std::optional<std::size_t> start = own->nameStart(fileSystemPath)) {
      place.folder = own->fd();
      place.name = fileSystemPath.c_str() + *start;
    }
  }
  if (query.flags) {
    struct stat info {};
    if (::fstatat(place.folder, place.name, &info, 0) == 0) {
      found->directoryStatus = found->packageStatus = Status::OK();
      found->isDirectory = S_ISDIR(info.st_mode);
      found->isPackage = false;
    } else {
      found->directoryStatus = found->packageStatus = statFailure(fileSystemPath, errno);
    }
  }
  if (query.attribute == kQuarantine) {
    found->attributeStatus = downloadMark(place, calls_);
  } else if (!query.attribute.empty()) {
    std::int64_t ignored = 0;
    found->attributeStatus = extendedAttributeSize(fileSystemPath, query.attribute, &ignored);
  }
}

}  // namespace ravelnook::linuxplatform
