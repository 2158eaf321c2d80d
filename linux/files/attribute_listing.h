// Listing an item's extended attributes, and what the listing says of the
// download mark: one listxattr per item into a small buffer on the stack,
// names only (no attribute value is read), a larger buffer only when the
// names do not fit.
//
// An item is named relative to an open folder where the kernel can do that
// (listxattrat, Linux 6.13 and later), so the kernel walks the folder's path
// once, not once per item; on older kernels, or when told not to, the same
// call goes by the item's full path.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include "RavelNookFinder/platform/status.h"

namespace ravelnook::linuxplatform {

// Whether calls relative to a folder are made at all. kFullPaths exists so
// that tests run the older kernels' path on this one.
enum class RelativeCalls { kWhereTheKernelHasThem, kFullPaths };

// One item, twice named: `name` relative to the open folder `folder` (or
// AT_FDCWD, `name` then a full path), and `fullPath` for kernels without
// the relative calls. Both NUL-terminated, both outlive the call.
struct ItemPlace final {
  int folder = AT_FDCWD;
  const char* name = nullptr;
  const char* fullPath = nullptr;
};

// listxattr(2) of the item, symbolic links followed: the list's length, or
// -1 with errno set (ERANGE when `size` is too small, as listxattr).
ssize_t listAttributes(const ItemPlace& place, char* list, size_t size, RelativeCalls calls);

// The download mark of the item (linux/files/download_mark.h): OK when it
// carries one of the mark's names; NotFound when it carries none, and when
// its file system cannot hold extended attributes at all (ENOTSUP: vfat,
// /proc, some FUSE and NFS mounts), since such an item cannot carry a mark;
// IOError with the errno for every other failure (the item is gone, access
// is refused, the list is over the kernel's limit).
platform::Status downloadMark(const ItemPlace& place, RelativeCalls calls);

// Whether `error` says the file system cannot hold extended attributes.
bool holdsNoAttributes(int error);

}  // namespace ravelnook::linuxplatform
