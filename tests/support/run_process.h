// Runs a program for a test, feeding its input and collecting what it
// writes, within a time limit.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace ravelnook::testsupport {

struct ProcessResult final {
  // The exit status; -1 when it could not start, was killed by a signal or
  // timed out.
  int exitStatus = -1;
  // The raw wait status (WIFSIGNALED, WTERMSIG, …); -1 when it did not start.
  int waitStatus = -1;
  bool timedOut = false;
  std::string out;
  std::string err;  // with the reason when the program could not start
};

inline constexpr std::chrono::milliseconds kProcessTimeout{20000};

// Runs `argv` (argv[0] looked up in $PATH when it has no "/") with `input`
// on its standard input (closed afterwards) and waits for it. `environment`
// holds "NAME=value" entries, each replacing the variable of that name in
// this process's environment (or adding it) for the program. Past `timeout`
// the program is killed (SIGKILL) and counts as timed out. Its standard
// output and error are read together, so neither pipe can fill up and stall
// it.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& input = {},
                         const std::vector<std::string>& environment = {},
                         std::chrono::milliseconds timeout = kProcessTimeout);

}  // namespace ravelnook::testsupport
