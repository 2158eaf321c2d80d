#include "host/client/child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

extern char** environ;

namespace ravelnook::host {
namespace {

// Milliseconds left until `deadline` for poll, rounded up so that a wait
// never ends before the deadline; 0 once it has passed.
int pollTimeout(Clock::time_point deadline) {
  const auto left = deadline - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<int>(std::min<long long>(ms, 1 << 30));
}

bool setNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags != -1 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) != -1;
}

// The host's environment with each "NAME=value" of `overrides` replacing or
// adding its variable.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& overrides) {
  std::vector<std::string> merged;
  auto nameOf = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view current(*entry);
    const bool replaced = std::any_of(overrides.begin(), overrides.end(),
                                      [&](const auto& o) { return nameOf(o) == nameOf(current); });
    if (!replaced) merged.emplace_back(current);
  }
  merged.insert(merged.end(), overrides.begin(), overrides.end());
  return merged;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (auto& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

// Writes with SIGPIPE blocked in this thread, so that a child that has gone
// away gives EPIPE instead of killing the host; a SIGPIPE raised by this
// write is taken off the thread's pending set before the mask is restored.
ssize_t writeWithoutSigpipe(int fd, const char* data, size_t size) {
  sigset_t pipeSet, previousMask, pending;
  sigemptyset(&pipeSet);
  sigaddset(&pipeSet, SIGPIPE);
  sigpending(&pending);
  const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &pipeSet, &previousMask);
  const ssize_t written = ::write(fd, data, size);
  const int savedErrno = errno;
  if (written < 0 && savedErrno == EPIPE && !alreadyPending) {
    const timespec zero{0, 0};
    while (sigtimedwait(&pipeSet, nullptr, &zero) == -1 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
  errno = savedErrno;
  return written;
}

std::string describeStatus(int status) {
  if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "was killed by signal " + std::to_string(WTERMSIG(status));
  return "ended";
}

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::spawn(const std::string& executable,
                                                  const std::vector<std::string>& arguments,
                                                  const std::vector<std::string>& environment,
                                                  std::string& error, int errorFd) {
  int toChild[2], fromChild[2];
  if (pipe2(toChild, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe: ") + strerror(errno);
    return nullptr;
  }
  if (pipe2(fromChild, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe: ") + strerror(errno);
    close(toChild[0]);
    close(toChild[1]);
    return nullptr;
  }

  std::vector<std::string> argvStrings{executable};
  argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
  std::vector<std::string> envStrings = mergedEnvironment(environment);
  std::vector<char*> argv = pointers(argvStrings);
  std::vector<char*> envp = pointers(envStrings);

  // posix_spawn is fork and exec made safe for a multi-threaded host, and it
  // reports a failed exec as its result. The child gets our pipe ends as its
  // standard input and output (dup2 clears close-on-exec on them), every
  // other descriptor above 2 closed, an empty signal mask and default
  // signal dispositions whatever the host has set.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
  if (errorFd >= 0) posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  // Its own process group, so that killing it also ends anything it started.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  pid_t pid = -1;
  const int spawnError =
      posix_spawn(&pid, executable.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(toChild[0]);
  close(fromChild[1]);
  if (spawnError != 0) {
    error = "cannot start " + executable + ": " + strerror(spawnError);
    close(toChild[1]);
    close(fromChild[0]);
    return nullptr;
  }
  std::unique_ptr<ChildProcess> child(new ChildProcess(pid, toChild[1], fromChild[0]));
  if (!setNonBlocking(child->input_) || !setNonBlocking(child->output_)) {
    error = std::string("cannot set up the pipes: ") + strerror(errno);
    return nullptr;  // the destructor kills and reaps the child
  }
  return child;
}

ChildProcess::~ChildProcess() { kill(); }

ChildProcess::Result ChildProcess::write(std::string_view bytes, Clock::time_point deadline) {
  for (;;) {
    const Result result = writeSome(bytes);
    if (result != Result::kTimedOut) return result;  // written, closed or failed
    // The pipe is full: wait until it takes more, or the deadline.
    pollfd p{input_, POLLOUT, 0};
    const int ready = poll(&p, 1, pollTimeout(deadline));
    if (ready < 0 && errno != EINTR) return Result::kFailed;
    if (ready == 0) return Result::kTimedOut;
    if (p.revents & (POLLERR | POLLHUP)) return Result::kClosed;
  }
}

ChildProcess::Result ChildProcess::writeSome(std::string_view& bytes) {
  if (input_ < 0) return Result::kClosed;
  while (!bytes.empty()) {
    const ssize_t written = writeWithoutSigpipe(input_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EPIPE) return Result::kClosed;
    if (written < 0 && errno == EAGAIN) return Result::kTimedOut;
    return Result::kFailed;
  }
  return Result::kOk;
}

ChildProcess::Result ChildProcess::readLine(std::string& line, Clock::time_point deadline,
                                            std::size_t maxLength) {
  if (output_ < 0) return Result::kClosed;
  std::size_t scanned = 0;
  bool readOnce = false;
  for (;;) {
    const std::size_t newline = buffer_.find('\n', scanned);
    if (newline != std::string::npos) {
      if (newline > maxLength) return Result::kTooLong;
      line.assign(buffer_, 0, newline);
      buffer_.erase(0, newline + 1);
      return Result::kOk;
    }
    if (buffer_.size() > maxLength) return Result::kTooLong;
    scanned = buffer_.size();
    // A child that writes without pause never lets poll wait: past the
    // first read, the deadline is checked before each read as well (a
    // deadline of now still takes what has arrived).
    if (readOnce && Clock::now() >= deadline) return Result::kTimedOut;
    readOnce = true;

    char chunk[65536];
    const ssize_t got = read(output_, chunk, sizeof chunk);
    if (got > 0) {
      buffer_.append(chunk, static_cast<size_t>(got));
      continue;
    }
    if (got == 0) return Result::kClosed;
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return Result::kFailed;
    pollfd p{output_, POLLIN, 0};
    const int ready = poll(&p, 1, pollTimeout(deadline));
    if (ready < 0 && errno != EINTR) return Result::kFailed;
    if (ready == 0) return Result::kTimedOut;
  }
}

void ChildProcess::finish(std::chrono::milliseconds grace) {
  closeInput();
  const auto deadline = Clock::now() + grace;
  while (!reaped_) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_ || (done < 0 && errno != EINTR)) {
      reaped_ = true;
      exitDescription_ = done == pid_ ? describeStatus(status) : "ended";
      if (done == pid_) waitStatus_ = status;
      break;
    }
    if (Clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  kill();
}

void ChildProcess::kill() {
  closeInput();
  if (output_ >= 0) {
    close(output_);
    output_ = -1;
  }
  if (!reaped_) {
    // Not reaped yet, so the pid and its group are still ours even if the
    // child has exited.
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    reap();
  }
}

bool ChildProcess::alive() const {
  if (reaped_) return false;
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    return false;
  }
  return info.si_pid == 0;
}

void ChildProcess::closeInput() {
  if (input_ >= 0) {
    close(input_);
    input_ = -1;
  }
}

void ChildProcess::reap() {
  int status = 0;
  pid_t done;
  // ECHILD means the host ignores SIGCHLD and the system reaped it already.
  while ((done = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  exitDescription_ = done == pid_ ? describeStatus(status) : "ended";
  if (done == pid_) waitStatus_ = status;
}

}  // namespace ravelnook::host
