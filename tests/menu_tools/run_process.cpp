/*
 * Starts a program with its three standard streams on pipes, then exchanges data with it in one
 * poll loop until both outputs have ended and the input is delivered or refused. Only then does it
 * wait for the exit status. A failure to create the pipes or to start leaves the status at -1.
 */
#include "tests/menu_tools/run_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <map>

extern char** environ;

namespace ravelnook::menutool::testing_support {
namespace {

// Keyed by the name before "=", so a later entry replaces an earlier one: HOME=/a followed by
// HOME=/b leaves only HOME=/b.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& extra) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    variables[text.substr(0, text.find('='))] = text;
  }
  for (const std::string& text : extra) variables[text.substr(0, text.find('='))] = text;
  std::vector<std::string> merged;
  for (auto& [name, text] : variables) merged.push_back(text);
  return merged;
}

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment, const std::string& input) {
  ProcessResult result;
  // A program that stops reading its input must not end the test.
  std::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  // Close-on-exec keeps the parent's pipe ends out of the program; holding the write end of its
  // own input, it would never see the end of it. The dup2 copies on 0, 1 and 2 do not carry the
  // flag.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);

  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // Must stay a named variable until the spawn, because envp points into its strings.
  const std::vector<std::string> env = mergedEnvironment(environment);
  std::vector<char*> envp;
  for (const std::string& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);

  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // While this process held the write ends of the outputs, reading them would never reach the end.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (spawned != 0) {
    close(in[1]);
    close(out[0]);
    close(err[0]);
    // posix_spawn returns the error number instead of setting errno.
    result.err = std::string("cannot start ") + args[0] + ": " + std::strerror(spawned);
    return result;
  }

  std::size_t written = 0;
  if (input.empty()) {
    close(in[1]);
    // poll skips negative descriptors, so a finished stream can keep its place in fds.
    in[1] = -1;
  }
  pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
  // Counts the two outputs only; the input is tracked by its descriptor.
  int open = 2;
  while (open > 0 || fds[2].fd >= 0) {
    if (poll(fds, 3, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      // POLLHUP can arrive without POLLIN when a stream ends with nothing left, and the read then
      // returns 0 and closes it.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      }
    }
    if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      // Without POLLOUT the reader has gone, and -1 leads to the close below.
      const ssize_t n = (fds[2].revents & POLLOUT)
                            ? write(fds[2].fd, input.data() + written, input.size() - written)
                            : -1;
      if (n > 0) written += static_cast<std::size_t>(n);
      if (n <= 0 || written == input.size()) {
        close(fds[2].fd);
        fds[2].fd = -1;
      }
    }
  }
  int status = 0;
  // A program ended by a signal keeps -1.
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  return result;
}

}  // namespace ravelnook::menutool::testing_support
