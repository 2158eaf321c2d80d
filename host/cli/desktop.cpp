/*
 * Runs the desktop's own command-line tools to read the colour scheme and to open a link. Both
 * jobs look their tool up in PATH first and start it by its full path. The scheme query has a
 * deadline and turns any failure into "light", while opening a link waits for the tool to exit,
 * however long that takes, and reports failure as a message.
 */
#include "host/cli/desktop.h"

#include <errno.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include "host/client/child_process.h"

extern char** environ;

namespace ravelnook::host::cli {

std::optional<std::string> findInPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  for (;;) {
    // An empty entry, as in "/usr/bin::/bin", means the current folder. The last entry has no
    // colon after it, which ends the search.
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    const std::filesystem::path candidate =
        std::filesystem::path(folder.empty() ? std::string_view(".") : folder) / program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    if (colon == std::string_view::npos) return std::nullopt;
    folders.remove_prefix(colon + 1);
  }
}

std::string desktopAppearance() {
  const auto gsettings = findInPath("gsettings");
  if (!gsettings) return "light";
  std::string error;
  auto child = ChildProcess::spawn(
      *gsettings, {"get", "org.gnome.desktop.interface", "color-scheme"}, {}, error);
  if (!child) return "light";
  std::string line;
  const auto deadline = Clock::now() + std::chrono::seconds(2);
  const bool read = child->readLine(line, deadline, 4096) == ChildProcess::Result::kOk;
  child->finish(std::chrono::milliseconds(500));
  // gsettings prints the value inside quotes, so the line is searched for the word rather than
  // compared with it.
  return read && line.find("prefer-dark") != std::string::npos ? "dark" : "light";
}

std::optional<std::string> openLink(const std::string& url) {
  std::vector<std::string> command;
  if (auto gio = findInPath("gio")) {
    command = {*gio, "open", url};
  } else if (auto xdgOpen = findInPath("xdg-open")) {
    command = {*xdgOpen, url};
  } else {
    return "neither gio nor xdg-open is installed";
  }
  std::vector<char*> argv;
  // These pointers reach into the strings of `command`, which must stay unchanged until the spawn
  // has returned.
  for (auto& part : command) argv.push_back(part.data());
  argv.push_back(nullptr);
  pid_t pid;
  // posix_spawn returns the error number itself, so strerror is given that and not errno.
  if (const int failed = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ)) {
    return "cannot start " + command[0] + ": " + strerror(failed);
  }
  int status = 0;
  // A signal can interrupt the wait before the child ends, so it is repeated.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
  return command[0] + " could not open the link";
}

}  // namespace ravelnook::host::cli
