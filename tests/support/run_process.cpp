/*
 * Starts a program with pipes on its three standard streams, serves them from one poll loop and
 * collects how the program ended. runProcess prepares the environment and arguments, spawns,
 * closes the child's pipe ends, then calls exchange and after it exitedBefore. Both work towards
 * the same absolute deadline, so time spent on output leaves less for the wait. A child that
 * overruns it is killed and still waited for, so it does not stay behind as a zombie.
 */
#include "tests/support/run_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>

extern char** environ;

namespace ravelnook::testsupport {
namespace {

using Clock = std::chrono::steady_clock;

// This process's environment with `changes` applied, by variable name.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& changes) {
  // Keyed by name, so a change replaces the inherited entry instead of adding a second one; of two
  // changes to one name the later wins.
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    variables[text.substr(0, text.find('='))] = text;
  }
  for (const std::string& text : changes) variables[text.substr(0, text.find('='))] = text;
  std::vector<std::string> merged;
  for (auto& [name, text] : variables) merged.push_back(std::move(text));
  return merged;
}

// The result borrows the characters of `texts`, which must stay alive and unchanged until the
// spawn. The closing null marks the end of the array for posix_spawnp.
std::vector<char*> pointers(const std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (const std::string& text : texts) result.push_back(const_cast<char*>(text.c_str()));
  result.push_back(nullptr);
  return result;
}

// The -1 makes a second call harmless and makes poll skip the entry.
void closeIfOpen(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Feeds `input` and drains both outputs until they close or `deadline`
// passes; false when it passed.
bool exchange(int input, int out, int err, const std::string& bytes, ProcessResult& result,
              Clock::time_point deadline) {
  std::size_t written = 0;
  pollfd fds[3] = {{out, POLLIN, 0}, {err, POLLIN, 0}, {input, POLLOUT, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  // Only the outputs keep the loop going: a child may finish without reading all its input.
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Counted in whole milliseconds, so less than one left already counts as passed.
    if (left.count() <= 0) break;
    const int ready = ::poll(fds, 3, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      // A hang-up can arrive without POLLIN; the read then gives the remaining bytes or the end.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[8192];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        closeIfOpen(fds[i].fd);
      }
    }
    if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      // Without POLLOUT the pipe has only an error or hang-up to report, and -1 takes the same
      // path as a failed write.
      const ssize_t n = (fds[2].revents & POLLOUT)
                            ? ::write(fds[2].fd, bytes.data() + written, bytes.size() - written)
                            : -1;
      if (n > 0) written += static_cast<std::size_t>(n);
      // Closing after the last byte is what lets the child see the end of its input.
      if (n < 0 || written == bytes.size()) closeIfOpen(fds[2].fd);
    }
  }
  // Taken before the loop below sets every descriptor to -1.
  const bool finished = fds[0].fd < 0 && fds[1].fd < 0;
  for (pollfd& fd : fds) closeIfOpen(fd.fd);
  return finished;
}

// Waits for `pid` to end until `deadline`; false when it is still running.
bool exitedBefore(pid_t pid, Clock::time_point deadline, int& status) {
  for (;;) {
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid) return true;
    if (ended < 0 && errno != EINTR) return true;  // nothing left to wait for
    // The clock is read after waitpid, so a child that has already ended counts as ended even when
    // the deadline has passed.
    if (Clock::now() >= deadline) return false;
    ::usleep(2000);
  }
}

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& input,
                         const std::vector<std::string>& environment,
                         std::chrono::milliseconds timeout) {
  // A program that exits without reading its input must not end the test.
  static const bool ignoringBrokenPipes = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
  (void)ignoringBrokenPipes;
  ProcessResult result;
  if (argv.empty()) {
    result.err = "no program to run";
    return result;
  }
  int in[2], out[2], err[2];
  // Close-on-exec keeps the parent's ends out of the child, where a copy of in[1] would stop its
  // input from ever ending. The dup2 copies do not carry the flag.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    result.err = std::string("pipe: ") + std::strerror(errno);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  const std::vector<std::string> merged = mergedEnvironment(environment);
  std::vector<char*> args = pointers(argv);
  std::vector<char*> envp = pointers(merged);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  // The parent's copies of the child's ends are closed next; a held out[1] or err[1] would keep
  // exchange waiting until the deadline.
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  if (spawned != 0) {
    ::close(in[1]);
    ::close(out[0]);
    ::close(err[0]);
    // posix_spawnp returns its error number, so the text comes from `spawned` and not from errno.
    result.err = "cannot start " + argv[0] + ": " + std::strerror(spawned);
    return result;
  }
  int inputEnd = in[1];
  if (input.empty()) closeIfOpen(inputEnd);
  const Clock::time_point deadline = Clock::now() + timeout;
  const bool drained = exchange(inputEnd, out[0], err[0], input, result, deadline);
  int status = 0;
  // When the outputs did not close in time, the exit is not checked and the child goes straight to
  // the kill.
  result.timedOut = !drained || !exitedBefore(pid, deadline, status);
  if (result.timedOut) {
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  result.waitStatus = status;
  // A child ended by a signal keeps exitStatus at -1 and shows the signal in waitStatus only.
  if (!result.timedOut && WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  return result;
}

}  // namespace ravelnook::testsupport
