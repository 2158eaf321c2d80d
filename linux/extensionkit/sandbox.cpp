/*
 * Runs the sandbox steps in sequence and returns at the first failure, so the steps before it stay
 * in force and the later ones are not applied.
 */
#include "linux/extensionkit/sandbox.h"

#include "linux/extensionkit/sandbox_capabilities.h"
#include "linux/extensionkit/sandbox_filter.h"

namespace ravelnook::extensionkit {

platform::Status enterSandbox(const Entitlements& entitlements, const SandboxInputs& inputs,
                              LandlockReport& report) {
  // The home folder is checked only when paths relative to it are granted.
  if (!entitlements.homeRelativePathsRead.empty()) {
    if (platform::Status status = checkHomeFolder(inputs.home); !status.ok()) return status;
  }
  if (platform::Status status = applyLandlock(sandboxReadablePaths(entitlements, inputs), report);
      !status.ok()) {
    return status;
  }
  if (platform::Status status = dropAllCapabilities(); !status.ok()) return status;
  return installSystemCallFilter();
}

}  // namespace ravelnook::extensionkit
