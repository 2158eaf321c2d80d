// Entering the app sandbox the entitlements declare, in the order that
// makes each step possible: the home folder is checked, Landlock restricts
// the file system to reading the granted paths, every capability is
// dropped, and the system call filter refuses what Landlock does not
// govern. Each step is inherited by any thread and cannot be undone.
#pragma once

#include "RavelNookFinder/platform/status.h"
#include "linux/extensionkit/bundle.h"
#include "linux/extensionkit/sandbox_landlock.h"
#include "linux/extensionkit/sandbox_paths.h"

namespace ravelnook::extensionkit {

// IOError (one line) when the home folder cannot be granted or a step
// fails; the caller must then exit without serving. A kernel without
// Landlock is not an error: `report.applied` says so, and the capabilities
// and the filter are still applied.
platform::Status enterSandbox(const Entitlements& entitlements, const SandboxInputs& inputs,
                              LandlockReport& report);

}  // namespace ravelnook::extensionkit
