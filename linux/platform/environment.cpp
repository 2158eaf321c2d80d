/*
 * Collects the folders the rest of the program reads from: the home folder, the configuration
 * folder and the list of data folders. Relative paths in the variables count as unset, so a
 * fallback takes their place. The home folder is settled first because the default configuration
 * folder is built from it.
 */
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "linux/platform/linux_platform.h"

namespace ravelnook::linuxplatform {
namespace {

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// The XDG base-directory rule: only absolute paths count.
bool isAbsolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string homeFolder() {
  std::string home = variable("HOME");
  if (isAbsolute(home)) return home;
  // Without $HOME, the account's home folder as the password database has it.
  if (const passwd* account = ::getpwuid(::getuid()); account && account->pw_dir) {
    if (isAbsolute(account->pw_dir)) return account->pw_dir;
  }
  return "/";
}

std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

Environment Environment::fromProcess() {
  Environment env;
  env.home = withoutTrailingSlashes(homeFolder());
  const std::string configHome = variable("XDG_CONFIG_HOME");
  // A home of "/" is dropped before appending, giving "/.config" and not "//.config".
  env.configHome = withoutTrailingSlashes(
      isAbsolute(configHome) ? configHome : (env.home == "/" ? "" : env.home) + "/.config");

  std::string_view dirs = std::getenv("XDG_DATA_DIRS") ? std::getenv("XDG_DATA_DIRS") : "";
  // Empty and relative entries are skipped: "/a/::b:/c" yields "/a" and "/c". The defaults below
  // apply only when no entry survives.
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    if (isAbsolute(dir)) env.dataDirs.push_back(withoutTrailingSlashes(std::string(dir)));
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
  }
  if (env.dataDirs.empty()) env.dataDirs = {"/usr/local/share", "/usr/share"};
  return env;
}

}  // namespace ravelnook::linuxplatform
