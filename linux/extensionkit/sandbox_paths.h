// Which paths the sandboxed extension may read: the entitlements' grants
// (the home folder, the shared preference folder), what the process itself
// needs to run (its libraries, the loader's cache, its own /proc entry,
// /dev/null and its bundle), and what the platform's stand-ins read, as the
// platform names them.
#pragma once

#include <optional>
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
  std::vector<std::string> platformPaths;  // what the platform's stand-ins read
  std::string executableFolder;
};

// A home folder the home-relative grants may stand on: an absolute path of
// an existing folder that is not the root folder itself (a home of "/" would
// grant the whole file system). IOError with one line saying why otherwise.
platform::Status checkHomeFolder(const std::string& home);

// The folder whose rule lets the preference folder `defaultsFolder` be read,
// even when it is created after the sandbox is entered (a Landlock rule
// holds for what is below a folder that exists when the rule is made):
// - the folder itself when it exists;
// - else its nearest existing ancestor inside `home` (home included);
// - else, when it lies outside home, its parent (the configuration
//   folder) when that exists;
// - else nothing: no rule may reach above the configuration folder, and
//   never "/".
// `home` must have passed checkHomeFolder (or be empty: no home).
std::optional<std::string> preferenceFolderRule(const std::string& defaultsFolder,
                                                const std::string& home);

// Every path the sandbox lets the process read, given its entitlements.
// The home-relative grants need a home that passed checkHomeFolder; the
// caller refuses to start otherwise.
std::vector<std::string> sandboxReadablePaths(const Entitlements& entitlements,
                                              const SandboxInputs& inputs);

}  // namespace ravelnook::extensionkit
