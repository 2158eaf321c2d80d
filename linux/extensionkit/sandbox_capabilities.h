// Giving up every capability the process holds, for good: the effective,
// permitted and inheritable sets, the ambient set and the bounding set.
// Run as root, the extension would otherwise keep the power to override
// file permissions, change owners and load kernel modules.
#pragma once

#include "RavelNookFinder/platform/status.h"

namespace ravelnook::extensionkit {

// Empties the ambient set, then the bounding set (which needs CAP_SETPCAP;
// a process without it has nothing a bounding set could still limit, since
// it has no capability to lose and can gain none under no_new_privs), then
// the effective, permitted and inheritable sets. IOError when one of them
// cannot be emptied, in which case the caller must not go on.
platform::Status dropAllCapabilities();

}  // namespace ravelnook::extensionkit
