// Fakes of the companion's seams: each records what it was asked and
// answers what the test set up.
#pragma once

#include <deque>
#include <map>

#include "companion/core/seams.h"

namespace ravelnook::companion::fakes {

class FakeTokens final : public TokenSource {
 public:
  std::optional<std::string> token;
  int reads = 0;
  std::optional<std::string> currentToken() override {
    ++reads;
    return token;
  }
};

class FakeActions final : public ActionSource {
 public:
  std::variant<UserFile, std::string> file = UserFile{};
  int loads = 0;
  std::variant<UserFile, std::string> load() override {
    ++loads;
    return file;
  }
};

// Answers each run with the next queued outcome (exit 0 when none), at
// once or, with `deferred`, one at a time when the test calls finishOne().
class FakeRunner final : public CommandRunner {
 public:
  std::vector<Invocation> runs;
  std::deque<RunOutcome> outcomes;
  bool deferred = false;
  std::vector<std::function<void()>> pending;

  void run(const Invocation& invocation, std::function<void(RunOutcome)> done) override {
    runs.push_back(invocation);
    RunOutcome outcome;
    if (!outcomes.empty()) outcome = outcomes.front(), outcomes.pop_front();
    if (deferred) {
      pending.push_back([done, outcome] { done(outcome); });
    } else {
      done(outcome);
    }
  }
  void finishOne() {
    auto next = std::move(pending.front());
    pending.erase(pending.begin());
    next();
  }
};

class FakeMarks final : public MarkRemover {
 public:
  std::vector<std::string> asked;
  std::map<std::string, MarkRemoval> answers;
  MarkRemoval removeMarks(const std::string& path) override {
    asked.push_back(path);
    return answers[path];
  }
};

class FakeSettings final : public SettingsPresenter {
 public:
  int presented = 0;
  bool display = true;
  bool present() override {
    ++presented;
    return display;
  }
};

class FakeNotifier final : public Notifier {
 public:
  std::vector<Notice> notices;
  void notify(const Notice& notice) override { notices.push_back(notice); }
};

class FakeLog final : public RunLog {
 public:
  std::vector<RunRecord> records;
  void record(const RunRecord& record) override { records.push_back(record); }
};

class FakeClock final : public Clock {
 public:
  std::string now() override { return "2026-01-02T03:04:05Z"; }
};

}  // namespace ravelnook::companion::fakes
