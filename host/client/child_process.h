// A child process with pipes on its standard input and output, for the host
// side of the extension connection. Every wait is bounded by a deadline, a
// write to a process that has gone away never raises SIGPIPE in the host,
// and the child is always reaped: destroying a ChildProcess kills and reaps
// it if it still runs.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ravelnook::host {

using Clock = std::chrono::steady_clock;

class ChildProcess final {
 public:
  enum class Result { kOk, kTimedOut, kClosed, kTooLong, kFailed };

  // Starts `executable` with `arguments` as argv[1…] and the host's
  // environment, where each "NAME=value" of `environment` replaces or adds
  // one variable. Its standard error is the host's, or `errorFd` when that
  // is not -1. Gives null and sets `error` when the process cannot be
  // started.
  static std::unique_ptr<ChildProcess> spawn(const std::string& executable,
                                             const std::vector<std::string>& arguments,
                                             const std::vector<std::string>& environment,
                                             std::string& error, int errorFd = -1);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Writes all of `bytes` to the child's input by `deadline`. kClosed when
  // the child no longer reads it.
  Result write(std::string_view bytes, Clock::time_point deadline);
  // Writes as much of `bytes` as the pipe takes now, without waiting, and
  // drops what was written from `bytes`: kOk once all of it is written,
  // kTimedOut while the pipe is full (wait for inputFd() to be writable).
  Result writeSome(std::string_view& bytes);
  // Reads one line (without its "\n") from the child's output by `deadline`.
  // kClosed at end of output; kTooLong when the line exceeds `maxLength`.
  Result readLine(std::string& line, Clock::time_point deadline, std::size_t maxLength);

  // Closes the child's input, so that it sees end of input.
  void closeInput();
  // Closes the child's input, gives it until `grace` has passed to exit,
  // then kills it, and reaps it in every case.
  void finish(std::chrono::milliseconds grace);
  // Kills the child (and its process group, which it leads) at once and
  // reaps it.
  void kill();
  // Whether the child has not exited yet (it is not reaped by asking).
  bool alive() const;
  pid_t pid() const { return pid_; }
  // Our ends of the child's input and output (-1 once closed), for a host
  // that waits on them in its own main loop. They stay owned here.
  int inputFd() const { return input_; }
  int outputFd() const { return output_; }
  // After the child is reaped: "exited with status N" or "was killed by
  // signal N"; empty before.
  const std::string& exitDescription() const { return exitDescription_; }
  // After the child is reaped: its wait status; -1 before, or when the
  // system reaped it.
  int waitStatus() const { return waitStatus_; }

 private:
  ChildProcess(pid_t pid, int input, int output) : pid_(pid), input_(input), output_(output) {}
  void reap();

  pid_t pid_;
  int input_;   // our end of the child's standard input, or -1
  int output_;  // our end of the child's standard output, or -1
  bool reaped_ = false;
  std::string exitDescription_;
  int waitStatus_ = -1;
  std::string buffer_;  // bytes read past the last line handed out
};

}  // namespace ravelnook::host
