/*
 * Empties the process's capability sets through libcap and prctl, and reports the first failure as
 * an IOError carrying errno. The bounding set comes before the effective one, since dropping from
 * it needs the CAP_SETPCAP that the last step takes away.
 */
#include "linux/extensionkit/sandbox_capabilities.h"

#include <errno.h>
#include <string.h>
#include <sys/capability.h>
#include <sys/prctl.h>

#include <string>

namespace ravelnook::extensionkit {
namespace {

platform::Status failure(const std::string& what, int error) {
  return platform::Status::IOError(what + ": " + strerror(error), error);
}

bool holdsSetpcap() {
  cap_t current = cap_get_proc();
  if (current == nullptr) return false;
  cap_flag_value_t value = CAP_CLEAR;
  cap_get_flag(current, CAP_SETPCAP, CAP_EFFECTIVE, &value);
  cap_free(current);
  return value == CAP_SET;
}

}  // namespace

platform::Status dropAllCapabilities() {
  // EINVAL is let through: a kernel without ambient capabilities answers so, and has no such set
  // to empty.
  if (cap_reset_ambient() != 0 && errno != EINVAL) {
    return failure("cannot empty the ambient capabilities", errno);
  }
  if (holdsSetpcap()) {
    // Every capability the running kernel knows, not only those this
    // library was built with.
    for (cap_value_t cap = 0; prctl(PR_CAPBSET_READ, cap, 0, 0, 0) >= 0; ++cap) {
      if (cap_drop_bound(cap) != 0) return failure("cannot empty the bounding set", errno);
    }
  }
  cap_t none = cap_init();
  if (none == nullptr) return failure("cannot drop the capabilities", errno);
  const int result = cap_set_proc(none);
  // Saved at once, because cap_free may overwrite errno.
  const int error = errno;
  cap_free(none);
  if (result != 0) return failure("cannot drop the capabilities", error);
  return platform::Status::OK();
}

}  // namespace ravelnook::extensionkit
