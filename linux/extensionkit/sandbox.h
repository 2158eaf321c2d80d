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
#include "linux/extensionkit/bundle.h"

namespace ravelnook::extensionkit {

// Where the policy's folders are, taken from the process environment by
// the caller.
struct SandboxInputs final {
  std::string home;                        // the user's home folder
  std::string defaultsFolder;              // where preference domains are stored
  std::vector<std::string> dataDirs;       // XDG_DATA_DIRS
  std::vector<std::string> platformPaths;  // what the platform's stand-ins read
  std::string executableFolder;
};

// The paths the entitlements and the platform need to read: the home
// folder for "home-relative-path.read-only" "/" (other entries below it),
// the preference folder for "shared-preference.read-only" (the folder, not
// the domain's file, because a domain is replaced by an atomic rename and
// a rule on the old file would not cover the new one), the shared
// libraries and the loader's cache, the type database and icon themes of
// every data folder, the platform's own paths, the executable's folder, the
// process's own /proc entry and /dev/null.
std::vector<std::string> sandboxReadablePaths(const Entitlements& entitlements,
                                              const SandboxInputs& inputs);

struct SandboxReport final {
  int abi = 0;           // the kernel's Landlock ABI version; 0 without Landlock
  bool applied = false;  // false only when the kernel has no Landlock
};

// Restricts this process to reading `readable` (paths that do not exist are
// left out). With no Landlock in the kernel it applies nothing and says so
// in the report; any other failure is an error and the caller must not go
// on unsandboxed.
platform::Status applySandbox(const std::vector<std::string>& readable, SandboxReport& report);

}  // namespace ravelnook::extensionkit
