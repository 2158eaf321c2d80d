/*
 * Loads one property list in two steps: the bytes come off disk under a size limit, then are
 * parsed into a tree whose root must be a dictionary. Bytes already in memory can enter at the
 * second step. Before libplist builds nodes, the matching bounds check runs, because parsing
 * itself is what could exhaust stack or memory. Failures come back as a Status, and the caller's
 * output is written only on success.
 */
#include "linux/defaults/property_list_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "linux/defaults/file_descriptor.h"
#include "linux/defaults/property_list_bounds.h"

namespace ravelnook::linuxplatform {
namespace {

using platform::Status;

// ENOTDIR counts as missing too: for "a/b" where "a" is a plain file, nothing can exist at that
// path.
Status errnoStatus(const std::string& what, int error) {
  if (error == ENOENT || error == ENOTDIR) return Status::NotFound(what + ": no such file");
  return Status::IOError(what + ": " + std::strerror(error), error);
}

}  // namespace

Status readRegularFile(const std::string& path, std::size_t limit, std::string* bytes) {
  // c_str() would end at the NUL, so "a\0b" would open "a" instead.
  if (path.find('\0') != std::string::npos) return Status::IOError(path + ": invalid path");
  // O_NONBLOCK so that a FIFO in the folder cannot hang the reader; it is
  // refused below as not a regular file.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return errnoStatus(path, errno);
  struct stat info {};
  // Checks the opened descriptor, not the path, so the answer holds for the file being read even
  // if the path is replaced meanwhile.
  if (::fstat(fd.get(), &info) != 0) return errnoStatus(path, errno);
  if (!S_ISREG(info.st_mode)) return Status::IOError(path + ": not a regular file");

  std::string content;
  char buffer[16384];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errnoStatus(path, errno);
    }
    if (n == 0) break;
    // Tested before appending, so `content` never exceeds `limit`; a file of exactly `limit` bytes
    // passes.
    if (content.size() + static_cast<std::size_t>(n) > limit) {
      return Status::IOError(path + ": file too large");
    }
    content.append(buffer, static_cast<std::size_t>(n));
  }
  *bytes = std::move(content);
  return Status::OK();
}

Status parsePropertyList(std::string_view bytes, PropertyList* out) {
  if (bytes.size() > kMaxPropertyListBytes) return Status::IOError("property list too large");
  // Lossless: the check above keeps the size at or below 16 MiB.
  const auto length = static_cast<uint32_t>(bytes.size());
  plist_t node = nullptr;
  PropertyListFormat format;
  if (plist_is_binary(bytes.data(), length)) {
    format = PropertyListFormat::kBinary;
    if (!binaryWithinBounds(bytes, kPropertyListBounds)) {
      return Status::IOError(
          "not a property list, or nested too deeply or too large once expanded");
    }
    plist_from_bin(bytes.data(), length, &node);
  } else {
    format = PropertyListFormat::kXML;
    if (!xmlWithinBounds(bytes, kPropertyListBounds)) {
      return Status::IOError("property list nested too deeply or with too many values");
    }
    plist_from_xml(bytes.data(), length, &node);
  }
  // Takes ownership before the checks below, so their early returns free the tree. A failed parse
  // leaves null here.
  PlistPtr root(node);
  if (!root) return Status::IOError("not a property list");
  if (plist_get_node_type(root.get()) != PLIST_DICT) {
    return Status::IOError("the top level of the property list is not a dictionary");
  }
  out->root = std::move(root);
  out->format = format;
  return Status::OK();
}

Status readPropertyList(const std::string& path, PropertyList* out) {
  std::string bytes;
  Status status = readRegularFile(path, kMaxPropertyListBytes, &bytes);
  if (!status.ok()) return status;
  status = parsePropertyList(bytes, out);
  // Adds the path, which the parser does not know; readRegularFile's errors already carry it.
  if (!status.ok()) return Status::IOError(path + ": " + status.message());
  return Status::OK();
}

}  // namespace ravelnook::linuxplatform
