// Handling one link: read it strictly, trust it only with the current
// token, then do its action: the two built-in ones, or the user's command.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "companion/core/seams.h"

namespace ravelnook::companion {

struct HandlerSeams final {
  TokenSource& tokens;
  ActionSource& actions;
  CommandRunner& runner;
  MarkRemover& marks;
  SettingsPresenter& settings;
  Notifier& notifier;
  RunLog& log;
  Clock& clock;
  std::string home;  // where a command runs when the link names no folder
};

// Called once per link, when everything it started has ended: true when
// the action ran (or was started) and succeeded.
using Finished = std::function<void(bool succeeded)>;

struct Batch;  // one click's commands, run one after the other

class LinkHandler final {
 public:
  explicit LinkHandler(HandlerSeams seams) : seams_(std::move(seams)) {}

  // Handles `link`. A malformed link, a missing or wrong token, an unknown
  // action and a failed command each give one failure notice; nothing runs
  // unless the token matches. Per-path commands run one after the other.
  void handle(std::string_view link, Finished finished);

 private:
  void runCommands(const std::string& action, const ActionCommand& command,
                   std::vector<std::vector<std::string>> invocations, const std::string& folder,
                   Finished finished);
  void continueBatch(const std::shared_ptr<Batch>& batch);
  // Logs how the batch's run `index` ended, and keeps the first failure.
  void recordRun(Batch& batch, std::size_t index, const RunOutcome& outcome);
  void removeQuarantine(const std::vector<std::string>& paths, Finished finished);
  void fail(const std::string& title, const std::string& body, Finished& finished);

  HandlerSeams seams_;
};

}  // namespace ravelnook::companion
