// What a link makes the companion do, against fakes of everything it asks.
#include "companion/core/link_handler.h"

#include <gtest/gtest.h>

#include "RavelNookFinder/dispatch/link.h"
#include "tests/companion/companion_fakes.h"

namespace ravelnook::companion {
namespace {

constexpr const char* kToken = "current-token-0123456789abcdefghijklmnopq";

// GoogleTest builds a new fixture for each test, so counters and records start empty and changes
// to the fakes don't leak between tests.
class LinkHandlerTest : public ::testing::Test {
 protected:
  // Sets up the usual case: a valid published token and two user actions, "convert" running once
  // per path and "zip" once for all paths, in a terminal.
  LinkHandlerTest() {
    tokens.token = kToken;
    UserFile file;
    file.actions["convert"] = ActionCommand{{"convert", "{path}", "{path}.png"}, false};
    file.actions["zip"] = ActionCommand{{"zip", "-r", "{target}/a.zip", "{paths}"}, true};
    actions.file = file;
  }

  // Handles `link` and returns what the handler reported at its end.
  std::optional<bool> handle(const std::string& link) {
    // Stays empty if the handler hasn't finished by the time handle returns. The callback refers
    // to this local variable, so the helper suits only fakes that answer at once; a test with a
    // deferred runner must call the handler itself.
    std::optional<bool> result;
    handler.handle(link, [&result](bool succeeded) {
      EXPECT_FALSE(result) << "finished twice";
      result = succeeded;
    });
    return result;
  }

  // Builds the link with the same dispatch code that makes links elsewhere, and always with a
  // target. Tests of a malformed link or one without a target write the URL by hand.
  static std::string link(const std::string& action, std::optional<std::string> token,
                          std::vector<std::string> paths = {}) {
    dispatch::LinkParts parts;
    parts.action = action;
    parts.target = "/home/u/folder";
    parts.paths = std::move(paths);
    parts.token = std::move(token);
    return dispatch::linkURL(parts)->absoluteString();
  }

  // Counts cover the whole test so far, so this holds only while no earlier link in the same test
  // has run anything.
  void expectNothingRan() {
    EXPECT_TRUE(runner.runs.empty());
    EXPECT_TRUE(marks.asked.empty());
    EXPECT_EQ(settings.presented, 0);
  }

  fakes::FakeTokens tokens;
  fakes::FakeActions actions;
  fakes::FakeRunner runner;
  fakes::FakeMarks marks;
  fakes::FakeSettings settings;
  fakes::FakeNotifier notifier;
  fakes::FakeLog log;
  fakes::FakeClock clock;
  // Declared after the fakes because members are initialised in order and the handler is built
  // from them. The last value is the home folder, where commands without a target run.
  LinkHandler handler{
      HandlerSeams{tokens, actions, runner, marks, settings, notifier, log, clock, "/home/u"}};
};

TEST_F(LinkHandlerTest, AForgedOldOrMissingTokenRunsNothing) {
  // Besides a plain mismatch, these are the right token with one character too many, the right
  // token without its first character, an empty token and none at all, so a prefix or suffix match
  // would be caught.
  for (const auto& token :
       {std::optional<std::string>("forged"), std::optional<std::string>(std::string(kToken) + "x"),
        std::optional<std::string>(std::string(kToken).substr(1)), std::optional<std::string>(""),
        std::optional<std::string>()}) {
    // One user action and both built-in ones, since the token must guard each kind.
    for (const char* action : {"convert", "openSettings", "removeQuarantine"}) {
      notifier.notices.clear();
      EXPECT_EQ(handle(link(action, token, {"/home/u/a"})), false);
      expectNothingRan();
      ASSERT_EQ(notifier.notices.size(), 1u);
      EXPECT_TRUE(notifier.notices[0].failure);
      // The refusal must not reveal the token that would have been accepted.
      EXPECT_EQ(notifier.notices[0].body.find(kToken), std::string::npos);
    }
  }
  // A token renewed after the link was made refuses the old one.
  const std::string old = link("convert", kToken, {"/home/u/a"});
  tokens.token = "renewed-token";
  EXPECT_EQ(handle(old), false);
  expectNothingRan();
}

// An empty published token equals the empty token in the link, so a bare comparison would accept
// it. It has to count as no token.
TEST_F(LinkHandlerTest, WithoutAPublishedTokenNoLinkIsTrusted) {
  for (const auto& published : {std::optional<std::string>(), std::optional<std::string>("")}) {
    tokens.token = published;
    EXPECT_EQ(handle(link("openSettings", "")), false);
    expectNothingRan();
  }
}

TEST_F(LinkHandlerTest, TheTokenIsReadAnewForEveryLink) {
  handle(link("openSettings", kToken));
  tokens.token = "next";
  handle(link("openSettings", "next"));
  EXPECT_EQ(tokens.reads, 2);
  EXPECT_EQ(settings.presented, 2);
}

TEST_F(LinkHandlerTest, AMalformedLinkIsRefusedWithANotice) {
  EXPECT_EQ(handle("ravelnook://click?action=convert&token=" + std::string(kToken) + "&path=rel"),
            false);
  expectNothingRan();
  ASSERT_EQ(notifier.notices.size(), 1u);
  EXPECT_NE(notifier.notices[0].body.find("malformed"), std::string::npos);
  // The relative path makes the link malformed, and zero reads show that parsing comes before the
  // token is looked at.
  EXPECT_EQ(tokens.reads, 0);
}

TEST_F(LinkHandlerTest, AnUnknownActionIsRefusedWithANotice) {
  EXPECT_EQ(handle(link("toJPEG", kToken, {"/home/u/a"})), false);
  expectNothingRan();
  ASSERT_EQ(notifier.notices.size(), 1u);
  EXPECT_NE(notifier.notices[0].body.find("\"toJPEG\""), std::string::npos);
}

TEST_F(LinkHandlerTest, AnInvalidUserFileRunsNothing) {
  // The string alternative is a load error, and its text becomes the notice body unchanged.
  actions.file = std::string("menu.json is not valid");
  EXPECT_EQ(handle(link("convert", kToken, {"/home/u/a"})), false);
  expectNothingRan();
  EXPECT_EQ(notifier.notices.at(0).body, "menu.json is not valid");
}

TEST_F(LinkHandlerTest, RunsAPerPathCommandOnceForEachPathInTheTargetFolder) {
  runner.deferred = true;
  std::optional<bool> result;
  // The runner holds its answer back until finishOne, so completion comes after this call returns
  // and is recorded in the test's own variable.
  handler.handle(link("convert", kToken, {"/home/u/a b", "/home/u/c"}),
                 [&](bool ok) { result = ok; });
  ASSERT_EQ(runner.runs.size(), 1u);  // the next waits for the first to end
  runner.finishOne();
  ASSERT_EQ(runner.runs.size(), 2u);
  // Both runs have started but only the first has ended, so the handler must not have reported
  // yet.
  EXPECT_FALSE(result);
  runner.finishOne();
  EXPECT_EQ(result, true);
  EXPECT_EQ(runner.runs[0],
            (Invocation{{"convert", "/home/u/a b", "/home/u/a b.png"}, "/home/u/folder", false}));
  EXPECT_EQ(runner.runs[1].argv[1], "/home/u/c");
  EXPECT_TRUE(notifier.notices.empty());
  ASSERT_EQ(log.records.size(), 2u);
  EXPECT_EQ(log.records[0].action, "convert");
  EXPECT_TRUE(log.records[0].succeeded);
}

TEST_F(LinkHandlerTest, AFailedRunIsNotifiedOnceAndTheOthersStillRun) {
  RunOutcome failed;
  failed.status = 2;
  failed.output = "convert: no decode delegate\nmore\n";
  RunOutcome missing;
  missing.kind = RunOutcome::Kind::kNotFound;
  // The three paths meet exit status 2, success and a missing program in that order. The notice
  // counts two failures but describes only the first, with just the first line of its output; the
  // log keeps a record for every run.
  runner.outcomes = {failed, RunOutcome{}, missing};
  EXPECT_EQ(handle(link("convert", kToken, {"/a", "/b", "/c"})), false);
  EXPECT_EQ(runner.runs.size(), 3u);
  ASSERT_EQ(notifier.notices.size(), 1u);
  EXPECT_EQ(notifier.notices[0].body,
            "2 of 3 runs failed; the first: exit status 2: convert: no decode delegate");
  EXPECT_EQ(log.records[2].result, "program \"convert\" not found");
}

TEST_F(LinkHandlerTest, ACommandWithoutATargetRunsInHome) {
  UserFile file;
  file.actions["list"] = ActionCommand{{"ls", "{paths}"}, false};
  actions.file = file;
  EXPECT_EQ(handle("ravelnook://click?action=list&path=/x&token=" + std::string(kToken)), true);
  ASSERT_EQ(runner.runs.size(), 1u);
  EXPECT_EQ(runner.runs[0].folder, "/home/u");
  EXPECT_TRUE(runner.runs[0].argv == (std::vector<std::string>{"ls", "/x"}));
}

TEST_F(LinkHandlerTest, TheUserFileIsReadAnewForEveryClick) {
  handle(link("zip", kToken, {"/a"}));
  handle(link("zip", kToken, {"/a"}));
  // An edit to the user file therefore takes effect on the next click.
  EXPECT_EQ(actions.loads, 2);
  EXPECT_TRUE(runner.runs.at(0).terminal);
}

TEST_F(LinkHandlerTest, OpenSettingsPresentsTheWindow) {
  EXPECT_EQ(handle(link("openSettings", kToken)), true);
  EXPECT_EQ(settings.presented, 1);
  // A built-in action doesn't load the user file, so an invalid file can't stop the settings from
  // opening.
  EXPECT_EQ(actions.loads, 0);
  settings.display = false;
  EXPECT_EQ(handle(link("openSettings", kToken)), false);
  // The total is one after two links, so only the failed attempt gave a notice.
  EXPECT_EQ(notifier.notices.size(), 1u);
}

TEST_F(LinkHandlerTest, RemoveQuarantineReportsWhatItRemovedAndWhatItCouldNot) {
  // "/b" gets no answer here, so the fake returns an empty removal, reported as an item that was
  // not marked. The one failure on "/c" makes the whole link fail although "/a" succeeded.
  marks.answers["/a"] = MarkRemoval{{"user.xdg.origin.url", "user.xdg.referrer.url"}, {}};
  marks.answers["/c"] = MarkRemoval{{}, {{"user.com.apple.quarantine", "Permission denied"}}};
  EXPECT_EQ(handle(link("removeQuarantine", kToken, {"/a", "/b", "/c"})), false);
  EXPECT_EQ(marks.asked, (std::vector<std::string>{"/a", "/b", "/c"}));
  ASSERT_EQ(notifier.notices.size(), 1u);
  EXPECT_EQ(notifier.notices[0].body,
            "Removed from /a (user.xdg.origin.url, user.xdg.referrer.url). 1 item was not marked. "
            "Could not remove: /c: user.com.apple.quarantine: Permission denied.");

  notifier.notices.clear();
  EXPECT_EQ(handle(link("removeQuarantine", kToken, {"/a"})), true);
  // Success is announced here too, whereas command runs that all succeed give no notice.
  EXPECT_FALSE(notifier.notices.at(0).failure);
  EXPECT_TRUE(runner.runs.empty());
}

}  // namespace
}  // namespace ravelnook::companion
