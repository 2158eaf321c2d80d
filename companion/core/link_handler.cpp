/*
 * Takes a link from its text to a finished action and reports how it went. handle() parses the
 * link, compares its token and only then looks at the action: the two built-in ones are served
 * here, others are looked up in the user's file, expanded and run as a batch. A batch runs one
 * command at a time through continueBatch(), which copes with runners that call back at once or
 * later; recordRun() logs each outcome. Each path ends by calling `finished` with whether it
 * succeeded, and most also notify the user.
 */
#include "companion/core/link_handler.h"

#include <memory>

#include "companion/core/command.h"
#include "companion/core/link.h"
#include "companion/core/token.h"
#include "tools/menu/quoting.h"

namespace ravelnook::companion {
namespace {

using menutool::inQuotes;

constexpr const char* kRefused = "A RavelNook link was refused";

// `status` is read according to `kind`: an exit status in one case, a signal number in another.
std::string describe(const RunOutcome& outcome, const std::string& program) {
  switch (outcome.kind) {
    case RunOutcome::Kind::kExited:
      return "exit status " + std::to_string(outcome.status);
    case RunOutcome::Kind::kSignalled:
      return "ended by signal " + std::to_string(outcome.status);
    case RunOutcome::Kind::kStartedInTerminal:
      return "started in the terminal";
    case RunOutcome::Kind::kNotFound:
      return "program " + inQuotes(program) + " not found";
    case RunOutcome::Kind::kNotStarted:
      return "could not start " + inQuotes(program) + ": " + outcome.problem;
  }
  return {};
}

// Without a newline find() gives npos and substr() returns the whole text; text that begins with a
// newline gives an empty line.
std::string firstLine(const std::string& text) {
  const std::size_t end = text.find('\n');
  return text.substr(0, end);
}

// Whether a runner's callback came while run() was still on the stack.
struct CallState final {
  // Plain fields without a lock: the runner has to call back on the thread that called run().
  bool inside = true;
  bool ended = false;
};

}  // namespace

// The state of one click's commands, shared between continueBatch() and the pending callback,
// which keeps it alive after handle() has returned. `next` is the index of the first command not
// yet started.
struct Batch final {
  std::string action;
  ActionCommand command;
  std::vector<std::vector<std::string>> invocations;
  std::string folder;
  std::size_t next = 0;
  std::size_t failures = 0;
  std::string firstFailure;
  Finished finished;
};

// Ends a click that ran no command: it notifies and reports false, but writes no run record.
void LinkHandler::fail(const std::string& title, const std::string& body, Finished& finished) {
  seams_.notifier.notify(Notice{title, body, /*failure=*/true});
  finished(false);
}

void LinkHandler::handle(std::string_view text, Finished finished) {
  const auto parsed = parseLink(text);
  if (const auto* refusal = std::get_if<LinkRefusal>(&parsed)) {
    return fail(kRefused, "It is malformed: " + refusal->reason + ". Nothing was run.", finished);
  }
  const ClickLink& link = std::get<ClickLink>(parsed);

  const std::optional<std::string> token = seams_.tokens.currentToken();
  // parseLink() lets an empty token through, so an empty published one must be turned away before
  // the comparison, or the two could match.
  if (!token || token->empty()) {
    return fail(kRefused,
                "No link token is published yet, so no link can be trusted. Run "
                "\"ravelnook publish\". Nothing was run.",
                finished);
  }
  if (!tokensMatch(*token, link.token)) {
    return fail(kRefused,
                "Its token is missing or wrong: it did not come from the file manager's menu, "
                "or the token has been renewed since. Nothing was run.",
                finished);
  }

  // Built-in names are tested before the user's file is loaded, so they work even when it cannot
  // be read, and an entry of the same name there does not replace them.
  if (link.action == kOpenSettings) {
    if (!seams_.settings.present()) {
      return fail("RavelNook cannot show its settings", "There is no display to show them on.",
                  finished);
    }
    finished(true);
    return;
  }
  if (link.action == kRemoveQuarantine) return removeQuarantine(link.paths, std::move(finished));

  auto loaded = seams_.actions.load();
  if (auto* problem = std::get_if<std::string>(&loaded)) {
    return fail("RavelNook cannot run " + inQuotes(link.action), *problem, finished);
  }
  const UserFile& file = std::get<UserFile>(loaded);
  const auto found = file.actions.find(link.action);
  if (found == file.actions.end()) {
    return fail(kRefused,
                "Unknown action " + inQuotes(link.action) +
                    ": it is not built in and has no command under \"actions\". Nothing was run.",
                finished);
  }
  auto expanded = expandCommand(found->second.run, link);
  if (auto* problem = std::get_if<std::string>(&expanded)) {
    return fail("RavelNook did not run " + inQuotes(link.action), *problem + ".", finished);
  }
  // Without a target folder the commands run in the home folder. `found` points into `loaded`,
  // which ends with this call, so runCommands() copies the command into the batch.
  runCommands(link.action, found->second, std::move(std::get<0>(expanded)),
              link.target.value_or(seams_.home), std::move(finished));
}

void LinkHandler::runCommands(const std::string& action, const ActionCommand& command,
                              std::vector<std::vector<std::string>> invocations,
                              const std::string& folder, Finished finished) {
  auto batch = std::make_shared<Batch>();
  batch->action = action;
  batch->command = command;
  batch->invocations = std::move(invocations);
  batch->folder = folder;
  batch->finished = std::move(finished);
  continueBatch(batch);
}

// Starts the next command only when the one before has reported; a failure does not stop the rest.
// The callback holds the batch but only a bare pointer to the handler, so the handler must outlive
// the last callback.
void LinkHandler::continueBatch(const std::shared_ptr<Batch>& batch) {
  // A runner may call back before run() returns: then this loop goes on;
  // otherwise the callback comes back here later.
  while (batch->next < batch->invocations.size()) {
    // Advanced before the run, so a callback that re-enters this method goes on with the following
    // command and does not repeat this one.
    const std::size_t index = batch->next++;
    // A fresh state for each run, shared because a late callback outlives this stack frame.
    auto call = std::make_shared<CallState>();
    seams_.runner.run(Invocation{batch->invocations[index], batch->folder, batch->command.terminal},
                      [this, batch, index, call](RunOutcome outcome) {
                        recordRun(*batch, index, outcome);
                        // During run() the callback only leaves a mark and the loop goes on.
                        // Calling continueBatch() here would nest one level deeper per command, so
                        // a large selection could exhaust the stack.
                        if (call->inside) {
                          call->ended = true;
                        } else {
                          continueBatch(batch);
                        }
                      });
    call->inside = false;
    // The outcome is still to come; its callback finds `inside` false and resumes the batch.
    if (!call->ended) return;
  }
  if (batch->failures > 0) {
    std::string body = batch->firstFailure;
    // With several commands the count comes first, as in "2 of 5 runs failed; the first: exit
    // status 1".
    if (batch->invocations.size() > 1) {
      body = std::to_string(batch->failures) + " of " + std::to_string(batch->invocations.size()) +
             " runs failed; the first: " + body;
    }
    seams_.notifier.notify(Notice{inQuotes(batch->action) + " failed", body, true});
  }
  // Moved out first, so the batch no longer holds the callback while it runs.
  Finished done = std::move(batch->finished);
  if (done) done(batch->failures == 0);
}

void LinkHandler::recordRun(Batch& batch, std::size_t index, const RunOutcome& outcome) {
  const std::string result = describe(outcome, batch.invocations[index].front());
  seams_.log.record(
      RunRecord{seams_.clock.now(), batch.action, result, outcome.succeeded(), outcome.output});
  // The count rises only on a failure, and the old value is 0 only for the first one, so later
  // failures do not overwrite its text.
  if (!outcome.succeeded() && batch.failures++ == 0) {
    batch.firstFailure = result;
    const std::string line = firstLine(outcome.output);
    if (!line.empty()) batch.firstFailure += ": " + line;
  }
}

void LinkHandler::removeQuarantine(const std::vector<std::string>& paths, Finished finished) {
  // Up to kNamed items are named in the report; the rest are counted.
  constexpr std::size_t kNamed = 3;
  // `removed` gets one line per item, `problems` one per mark. An item with some marks removed and
  // others left appears in both.
  std::vector<std::string> removed;
  std::vector<std::string> problems;
  std::size_t clean = 0;
  for (const std::string& path : paths) {
    const MarkRemoval result = seams_.marks.removeMarks(path);
    if (!result.removed.empty()) {
      std::string names;
      for (const std::string& name : result.removed) names += (names.empty() ? "" : ", ") + name;
      removed.push_back(path + " (" + names + ")");
    }
    // Counts items where there was nothing to do, neither a removal nor a failure.
    if (result.removed.empty() && result.failed.empty()) ++clean;
    for (const auto& [name, why] : result.failed)
      problems.push_back(path + ": " + name + ": " + why);
  }
  auto listed = [](const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size() && i < kNamed; ++i) {
      text += (i == 0 ? "" : "; ") + lines[i];
    }
    // Five lines give the first three joined by "; " and then " and 2 more".
    if (lines.size() > kNamed) text += " and " + std::to_string(lines.size() - kNamed) + " more";
    return text;
  };
  std::string body = removed.empty() ? "Removed no mark." : "Removed from " + listed(removed) + ".";
  if (clean > 0) body += " " + menutool::counted(clean, "item was", "items were") + " not marked.";
  // Only a failed removal counts against success: unmarked items, or no paths at all, still report
  // true.
  const bool succeeded = problems.empty();
  if (!succeeded) body += " Could not remove: " + listed(problems) + ".";
  seams_.log.record(RunRecord{seams_.clock.now(), std::string(kRemoveQuarantine),
                              succeeded ? "done" : "some marks remain", succeeded, body});
  seams_.notifier.notify(Notice{succeeded ? "Download marks removed" : "Some download marks remain",
                                body, !succeeded});
  finished(succeeded);
}

}  // namespace ravelnook::companion
