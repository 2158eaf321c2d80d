/*
 * Works out the list of paths the sandbox leaves readable. sandboxReadablePaths joins the
 * entitlements' home-relative grants to the home folder, adds the rule for the preference folder,
 * and then appends what the process and platform need. Checks that decide whether a grant is
 * acceptable look at the resolved path, while the paths handed back keep the spelling they were
 * given.
 */
#include "linux/extensionkit/sandbox_paths.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

namespace ravelnook::extensionkit {
namespace {

// Joins with exactly one slash: "/home/u/" and "/Docs" give "/home/u/Docs", and "/" with "etc"
// gives "/etc". An empty or all-slash `relative` means the folder itself.
std::string below(const std::string& folder, const std::string& relative) {
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::string rest = relative;
  while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
  if (rest.empty()) return path;
  return path == "/" ? "/" + rest : path + "/" + rest;
}

// The path with symbolic links resolved, or none when it is missing, unreachable or not a folder.
std::optional<std::string> realFolder(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return std::nullopt;
  struct stat info {};
  if (stat(resolved, &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  return std::string(resolved);
}

// Gives "/" for "/a" and for a name without a slash, so repeated calls always end at "/". Expects
// no trailing slash.
std::string parentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

// The slash check keeps "/home/anna" from counting as inside "/home/ann". A `folder` of "/"
// matches only itself, so callers rule it out first.
bool isInside(const std::string& path, const std::string& folder) {
  return path == folder ||
         (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/');
}

}  // namespace

platform::Status checkHomeFolder(const std::string& home) {
  if (home.empty() || home.front() != '/') {
    return platform::Status::IOError("the home folder \"" + home +
                                     "\" is not an absolute path; refusing to grant it");
  }
  const std::optional<std::string> real = realFolder(home);
  if (!real) {
    return platform::Status::IOError("the home folder " + home +
                                     " is not an existing folder; refusing to grant it");
  }
  // Compared after resolving, so "/home/.." or a link to the root is refused as well.
  if (*real == "/") {
    return platform::Status::IOError(
        "the home folder " + home + " is the root folder; refusing to grant the whole file system");
  }
  return platform::Status::OK();
}

std::optional<std::string> preferenceFolderRule(const std::string& defaultsFolder,
                                                const std::string& home) {
  if (defaultsFolder.empty() || defaultsFolder.front() != '/') return std::nullopt;
  // With a trailing slash left on, parentOf would return the folder itself instead of its parent.
  std::string folder = defaultsFolder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::string configFolder = parentOf(folder);
  std::string nearest = folder;
  std::optional<std::string> real = realFolder(nearest);
  // Climbs to the nearest existing folder. With home /home/u and preferences in
  // /home/u/.config/app/prefs, where only /home/u exists, it stops at /home/u, which the home
  // check below accepts. For /srv/app/prefs with only /srv there, it stops at /srv and no rule
  // results.
  while (!real && nearest != "/") {
    nearest = parentOf(nearest);
    real = realFolder(nearest);
  }
  if (!real || *real == "/") return std::nullopt;
  if (nearest == folder || nearest == configFolder) return nearest;
  const std::optional<std::string> realHome = home.empty() ? std::nullopt : realFolder(home);
  // Both sides are resolved, so a home reached through a link still matches, and an ancestor that
  // links out of home does not.
  if (realHome && *realHome != "/" && isInside(*real, *realHome)) return nearest;
  return std::nullopt;
}

std::vector<std::string> sandboxReadablePaths(const Entitlements& entitlements,
                                              const SandboxInputs& inputs) {
  std::vector<std::string> paths;
  // A home that fails the check drops only its own grants; the rest of the list is still built.
  if (checkHomeFolder(inputs.home).ok()) {
    for (const std::string& relative : entitlements.homeRelativePathsRead) {
      paths.push_back(below(inputs.home, relative));
    }
  }
  if (!entitlements.sharedPreferencesRead.empty()) {
    if (auto rule = preferenceFolderRule(inputs.defaultsFolder, inputs.home)) {
      paths.push_back(*rule);
    }
  }
  // What the process needs to run at all: its shared libraries, the
  // loader's cache, its own /proc entry and /dev/null.
  for (const char* system : {"/lib", "/lib32", "/lib64", "/usr/lib", "/usr/lib32", "/usr/lib64",
                             "/usr/local/lib", "/etc/ld.so.cache", "/proc/self", "/dev/null"}) {
    paths.emplace_back(system);
  }
  // Order and repeats do not matter, since Landlock rules only add up.
  paths.insert(paths.end(), inputs.platformPaths.begin(), inputs.platformPaths.end());
  if (!inputs.executableFolder.empty()) paths.push_back(inputs.executableFolder);
  return paths;
}

}  // namespace ravelnook::extensionkit
