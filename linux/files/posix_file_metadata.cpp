#include "linux/files/posix_file_metadata.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "linux/files/download_mark.h"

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

}  // namespace ravelnook::linuxplatform
