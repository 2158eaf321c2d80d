// The system calls the extension has no use for, refused by a seccomp
// filter (libseccomp) that the process cannot lift. Landlock governs which
// paths may be opened; it does not govern sockets, new processes, file
// locks or metadata changes, and these are what the filter takes away.
//
// Every refusal is an error number, never a kill: the platform libraries
// must see a failed call they can report, not a dead process. EPERM for
// all, except clone3, which is ENOSYS so that the C library falls back to
// clone, whose flags (unlike clone3's, passed in memory) the filter can
// read: a new thread (CLONE_THREAD) is allowed, a new process is not.
//
// The list was made from what the extension really calls (strace of the
// process through the test suite): none of these appear in it.
#pragma once

#include <string_view>
#include <vector>

#include "RavelNookFinder/platform/status.h"

namespace ravelnook::extensionkit {

enum class Refusal {
  kAlways,            // every call
  kProcessNotThread,  // clone without CLONE_THREAD
  kLockCommand,       // fcntl with a lock or lease command
};

struct RefusedCall final {
  std::string_view name;
  // The call's number on the kernels' common table (x86-64 and AArch64
  // share it for every call added since 5.x), used when this libseccomp
  // is older than the call and does not know its name; -1 when libseccomp
  // knows every call of that name.
  int numberIfUnknown = -1;
  Refusal refusal = Refusal::kAlways;
  int error = 0;  // the errno the caller sees
};

// The refused calls, grouped by what they would let a compromised
// extension do.
const std::vector<RefusedCall>& refusedCalls();

// Loads the filter into this process (all of its threads). Sets
// no_new_privs, which a filter needs without CAP_SYS_ADMIN. IOError when
// it cannot be built or loaded; the caller must not go on then.
platform::Status installSystemCallFilter();

}  // namespace ravelnook::extensionkit
