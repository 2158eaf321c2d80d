// What the link handler asks of the machine, one small interface each, so
// that the handler's decisions are tested against fakes and only the
// application's composition root owns the real ones.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "companion/core/user_file.h"

namespace ravelnook::companion {

// One command to start: `argv[0]` is a name to find on PATH or an
// absolute path; it runs in `folder` with standard input from /dev/null.
struct Invocation final {
  std::vector<std::string> argv;
  std::string folder;
  bool terminal = false;  // in the desktop's terminal, whose window shows the output
  friend bool operator==(const Invocation&, const Invocation&) = default;
};

struct RunOutcome final {
  enum class Kind {
    kExited,             // `status` is its exit status
    kSignalled,          // `status` is the signal
    kStartedInTerminal,  // handed to the terminal; its end is not seen
    kNotFound,           // no such program on PATH (or not executable)
    kNotStarted,         // it could not be started: `problem` says why
  };
  Kind kind = Kind::kExited;
  int status = 0;
  std::string output;   // the first lines of standard output and error together
  std::string problem;  // for kNotFound and kNotStarted

  bool succeeded() const {
    return (kind == Kind::kExited && status == 0) || kind == Kind::kStartedInTerminal;
  }
};

class CommandRunner {
 public:
  virtual ~CommandRunner() = default;
  // Starts `invocation` without a shell and calls `done` exactly once, when
  // it has ended (or at once when it cannot start), on the caller's thread,
  // possibly before run returns.
  virtual void run(const Invocation& invocation, std::function<void(RunOutcome)> done) = 0;
};

struct Notice final {
  std::string title;
  std::string body;
  bool failure = true;  // false: a report of what was done
  friend bool operator==(const Notice&, const Notice&) = default;
};

class Notifier {
 public:
  virtual ~Notifier() = default;
  // Shows `notice` to the user: a desktop notification, or a line on
  // standard error (standard output for a report) without a session bus.
  virtual void notify(const Notice& notice) = 0;
};

// What removing the download marks of one item did.
struct MarkRemoval final {
  std::vector<std::string> removed;                         // attribute names
  std::vector<std::pair<std::string, std::string>> failed;  // name, why
};

class MarkRemover {
 public:
  virtual ~MarkRemover() = default;
  // Removes every download mark from the item at `path` (a symbolic link is
  // followed). A mark that is not there is neither removed nor failed.
  virtual MarkRemoval removeMarks(const std::string& path) = 0;
};

class SettingsPresenter {
 public:
  virtual ~SettingsPresenter() = default;
  // Shows the settings window and brings it to the front; false when there
  // is no display to show it on.
  virtual bool present() = 0;
};

class TokenSource {
 public:
  virtual ~TokenSource() = default;
  // The token published in the domain now, read anew; none when there is
  // none (or it cannot be read).
  virtual std::optional<std::string> currentToken() = 0;
};

class ActionSource {
 public:
  virtual ~ActionSource() = default;
  // The user's file, read and checked anew; a sentence when it cannot be
  // read or is not valid.
  virtual std::variant<UserFile, std::string> load() = 0;
};

// One finished click, as the settings window lists it.
struct RunRecord final {
  std::string time;  // ISO 8601, UTC
  std::string action;
  std::string result;  // "exit status 0", "program not found", …
  bool succeeded = false;
  std::string output;  // the first lines
  friend bool operator==(const RunRecord&, const RunRecord&) = default;
};

class RunLog {
 public:
  virtual ~RunLog() = default;
  // Adds `record` to the recent runs (the oldest beyond the limit drop out).
  virtual void record(const RunRecord& record) = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Now, as ISO 8601 in UTC.
  virtual std::string now() = 0;
};

}  // namespace ravelnook::companion
