// Runs a program for a test and collects what it printed.
#pragma once

#include <string>
#include <vector>

namespace ravelnook::menutool::testing_support {

struct ProcessResult {
  int exitStatus = -1;  // -1 when it did not exit normally or could not start
  std::string out;
  std::string err;
};

// Runs `argv` (argv[0] a path) with `environment` added to this process's
// environment ("NAME=value", replacing a variable of the same name), `input`
// on its standard input, and waits for it.
ProcessResult runProcess(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment = {},
                         const std::string& input = {});

}  // namespace ravelnook::menutool::testing_support
