// The app sandbox as a Landlock ruleset. Every file-system right the
// running kernel's Landlock knows is handled; only reading (files, and
// listing folders) is granted, below the folders the policy names. Nothing
// may be written, created, removed, renamed, linked or truncated anywhere,
// TCP bind and connect are refused (Landlock ABI 4 and later), and abstract
// unix sockets and signals are scoped to the sandbox (ABI 6 and later).
// The restriction is inherited by every child and cannot be lifted.
#pragma once

#include <string>
#include <vector>

#include "RavelNookFinder/platform/status.h"

namespace ravelnook::extensionkit {

struct LandlockReport final {
  int abi = 0;           // the kernel's Landlock ABI version; 0 without Landlock
  bool applied = false;  // false only when the kernel has no Landlock
};

// Restricts this process to reading `readable` (paths that do not exist are
// left out). With no Landlock in the kernel it applies nothing and says so
// in the report; any other failure is an error and the caller must not go
// on unsandboxed.
platform::Status applyLandlock(const std::vector<std::string>& readable, LandlockReport& report);

}  // namespace ravelnook::extensionkit
