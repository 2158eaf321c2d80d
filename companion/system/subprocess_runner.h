// Running the user's commands with GIO's GSubprocess: no shell, the program
// found on PATH (absolute entries only), standard input from /dev/null,
// standard output and error read together, of which the first lines are
// kept and the rest drained.
#pragma once

#include <optional>
#include <string>

#include "companion/core/seams.h"

namespace ravelnook::companion {

// The program `name` resolves to: itself when it holds a "/" (it is then
// absolute; the check refuses relative ones), else the first executable
// regular file of that name in the absolute folders of $PATH. A relative
// entry of $PATH (or an empty one, meaning the current folder) is skipped:
// the command runs in the target folder, and nothing there is to be run
// by name.
std::optional<std::string> findProgram(const std::string& name);

class SubprocessRunner final : public CommandRunner {
 public:
  // Needs a running GLib main loop: `done` is called from it.
  void run(const Invocation& invocation, std::function<void(RunOutcome)> done) override;
};

}  // namespace ravelnook::companion
