/*
 * Resolves a command's program to an absolute path, spawns it without a shell and reports one
 * outcome through a callback. For a captured command, a heap-allocated Running passes from
 * callback to callback: onRead repeats until the output ends, onExited collects the status, and
 * finish frees the state and reports. A terminal command is reported as soon as it has started,
 * with no output or exit status. Those reports and failures to start reach the callback before run
 * returns.
 */
#include "companion/system/subprocess_runner.h"

#include <gio/gio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "companion/system/run_log_file.h"

namespace ravelnook::companion {
namespace {

// The terminal every Debian desktop provides through its alternatives; it
// takes the command as "-e PROGRAM ARG…", each argument as it stands.
constexpr const char* kTerminal = "x-terminal-emulator";

// stat follows symbolic links, so a link to a program counts. The regular-file test is needed
// because a directory can pass X_OK too.
bool isExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// One running command: its output so far and where to report.
struct Running final {
  GSubprocess* process = nullptr;
  GInputStream* output = nullptr;
  std::string kept;
  char buffer[8192];
  std::function<void(RunOutcome)> done;

  ~Running() {
    g_clear_object(&output);
    g_clear_object(&process);
  }
};

// Call this after the wait has completed, since the status is not available earlier. An exit with
// code 3 reports kExited and 3; death by signal 9 reports kSignalled and 9.
void finish(Running* running) {
  RunOutcome outcome;
  const int status = g_subprocess_get_status(running->process);
  if (WIFSIGNALED(status)) {
    outcome.kind = RunOutcome::Kind::kSignalled;
    outcome.status = WTERMSIG(status);
  } else {
    outcome.kind = RunOutcome::Kind::kExited;
    outcome.status = WEXITSTATUS(status);
  }
  outcome.output = firstLines(running->kept);
  // Moved out first, because deleting running destroys its members; the callback then runs with
  // the state already freed.
  auto done = std::move(running->done);
  delete running;
  done(std::move(outcome));
}

void onExited(GObject*, GAsyncResult* result, gpointer data) {
  auto* running = static_cast<Running*>(data);
  g_subprocess_wait_finish(running->process, result, nullptr);
  finish(running);
}

void onRead(GObject*, GAsyncResult* result, gpointer data) {
  auto* running = static_cast<Running*>(data);
  const gssize n = g_input_stream_read_finish(running->output, result, nullptr);
  if (n > 0) {
    // Later chunks are still read but dropped, so the child never blocks on a full pipe. The test
    // precedes the append: two reads of 3000 bytes keep 6000, a third adds nothing, and firstLines
    // makes the final cut.
    if (running->kept.size() < kKeptOutputBytes) {
      running->kept.append(running->buffer, static_cast<std::size_t>(n));
    }
    g_input_stream_read_async(running->output, running->buffer, sizeof running->buffer,
                              G_PRIORITY_DEFAULT, nullptr, onRead, running);
    return;
  }
  // End of output (or a read error): wait for the exit status.
  g_subprocess_wait_async(running->process, nullptr, onExited, running);
}

RunOutcome notStarted(RunOutcome::Kind kind, std::string problem) {
  RunOutcome outcome;
  outcome.kind = kind;
  outcome.problem = std::move(problem);
  return outcome;
}

}  // namespace

std::optional<std::string> findProgram(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string::npos) {
    if (name.front() != '/' || !isExecutableFile(name)) return std::nullopt;
    return name;
  }
  const char* path = std::getenv("PATH");
  const std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  // With "bin:/usr/bin", "bin" is skipped and "/usr/bin/" plus the name is tried next. An empty
  // PATH yields one empty entry, hence no match.
  for (std::size_t start = 0; start <= folders.size();) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(start, end - start);
    start = end + 1;
    if (folder.empty() || folder.front() != '/') continue;
    const std::string candidate = folder + "/" + name;
    if (isExecutableFile(candidate)) return candidate;
  }
  return std::nullopt;
}

// argv must hold at least the program, as front() is read unchecked.
void SubprocessRunner::run(const Invocation& invocation, std::function<void(RunOutcome)> done) {
  const std::optional<std::string> program = findProgram(invocation.argv.front());
  if (!program) return done(notStarted(RunOutcome::Kind::kNotFound, "not found"));

  std::vector<std::string> argv = invocation.argv;
  argv.front() = *program;
  if (invocation.terminal) {
    const std::optional<std::string> terminal = findProgram(kTerminal);
    if (!terminal) {
      return done(notStarted(RunOutcome::Kind::kNotStarted,
                             "no terminal (x-terminal-emulator) is installed"));
    }
    // For example, "make all" becomes "/usr/bin/x-terminal-emulator -e /usr/bin/make all", four
    // separate arguments.
    argv.insert(argv.begin(), {*terminal, "-e"});
  }
  // These pointers borrow from argv, so they are gathered after its last change and argv must
  // outlive the spawn.
  std::vector<const char*> pointers;
  for (const std::string& argument : argv) pointers.push_back(argument.c_str());
  pointers.push_back(nullptr);

  const GSubprocessFlags flags =
      invocation.terminal ? G_SUBPROCESS_FLAGS_NONE
                          : static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                                          G_SUBPROCESS_FLAGS_STDERR_MERGE);
  g_autoptr(GSubprocessLauncher) launcher = g_subprocess_launcher_new(flags);
  g_subprocess_launcher_set_cwd(launcher, invocation.folder.c_str());
  g_subprocess_launcher_set_stdin_file_path(launcher, "/dev/null");
  g_autoptr(GError) error = nullptr;
  g_autoptr(GSubprocess) process = g_subprocess_launcher_spawnv(launcher, pointers.data(), &error);
  if (process == nullptr) {
    return done(notStarted(RunOutcome::Kind::kNotStarted, error->message));
  }
  if (invocation.terminal) {
    // Not waited for: GLib still reaps it once our reference is dropped.
    RunOutcome outcome;
    outcome.kind = RunOutcome::Kind::kStartedInTerminal;
    return done(std::move(outcome));
  }
  auto* running = new Running;
  // The pipe belongs to the process object, so it needs its own reference, taken before the next
  // line empties process.
  running->output = G_INPUT_STREAM(g_object_ref(g_subprocess_get_stdout_pipe(process)));
  running->process = static_cast<GSubprocess*>(g_steal_pointer(&process));
  running->done = std::move(done);
  g_input_stream_read_async(running->output, running->buffer, sizeof running->buffer,
                            G_PRIORITY_DEFAULT, nullptr, onRead, running);
}

}  // namespace ravelnook::companion
