#include "linux/files/attribute_listing.h"

#include <linux/limits.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "linux/files/download_mark.h"

// Debian 12's kernel headers predate the *xattrat calls (Linux 6.13). Their
// number is the same on every architecture that numbers its calls in the
// common table, which is all the ones Debian builds for.
#ifndef __NR_listxattrat
#define __NR_listxattrat 465
#endif

namespace ravelnook::linuxplatform {
namespace {

using platform::Status;

// Enough for the attributes files usually carry (an SELinux label, a
// download's origin and referrer, a handful of names copied from macOS).
constexpr std::size_t kStackList = 512;

// Set once the kernel has answered ENOSYS: a kernel property, the same for
// the whole life of the process, so asking again would only repeat the
// failed call for every item.
std::atomic<bool> kernelLacksListxattrat{false};

}  // namespace

bool holdsNoAttributes(int error) {
  // One number on Linux; both names are in use for it.
#if ENOTSUP == EOPNOTSUPP
  return error == ENOTSUP;
#else
  return error == ENOTSUP || error == EOPNOTSUPP;
#endif
}

ssize_t listAttributes(const ItemPlace& place, char* list, size_t size, RelativeCalls calls) {
  if (place.folder != AT_FDCWD && calls == RelativeCalls::kWhereTheKernelHasThem &&
      !kernelLacksListxattrat.load(std::memory_order_relaxed)) {
    const long result = ::syscall(__NR_listxattrat, place.folder, place.name, 0, list, size);
    if (result >= 0 || errno != ENOSYS) return static_cast<ssize_t>(result);
    kernelLacksListxattrat.store(true, std::memory_order_relaxed);
  }
  return ::listxattr(place.folder == AT_FDCWD ? place.name : place.fullPath, list, size);
}

Status downloadMark(const ItemPlace& place, RelativeCalls calls) {
  char small[kStackList];
  ssize_t length = listAttributes(place, small, sizeof small, calls);
  if (length >= 0) {
    return listHoldsDownloadMark(std::string_view(small, static_cast<std::size_t>(length)))
               ? Status::OK()
               : Status::NotFound(std::string());
  }
  int error = errno;
  if (error == ERANGE) {
    // No list is longer than XATTR_LIST_MAX (the kernel answers E2BIG
    // instead), so one more call settles it, even when names were added
    // between the two.
    const auto large = std::make_unique_for_overwrite<char[]>(XATTR_LIST_MAX);
    length = listAttributes(place, large.get(), XATTR_LIST_MAX, calls);
    if (length >= 0) {
      return listHoldsDownloadMark(std::string_view(large.get(), static_cast<std::size_t>(length)))
                 ? Status::OK()
                 : Status::NotFound(std::string());
    }
    error = errno;
  }
  if (holdsNoAttributes(error)) return Status::NotFound(std::string());
  return Status::IOError(std::string(place.fullPath) + ": " + std::strerror(error), error);
}

}  // namespace ravelnook::linuxplatform
