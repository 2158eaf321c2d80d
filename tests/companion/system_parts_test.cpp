// The companion's Linux parts on the real machine: extended attributes,
// processes, the run log.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include "companion/core/token.h"
#include "companion/system/run_log_file.h"
#include "companion/system/subprocess_runner.h"
#include "companion/system/xattr_mark_remover.h"
#include "tests/support/run_process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

namespace ravelnook::companion {
namespace {

using testsupport::TemporaryFolder;
using testsupport::writeFile;

// Tries the mark remover, the subprocess runner, the run log and the token functions on real files
// and real child processes. The mark tests set attributes with this helper and look for them with
// hasMark. The runner tests go through runToEnd, which turns the runner's callback into a plain
// return value by turning the main loop until the outcome arrives. The log and token tests call
// their functions directly.
bool setMark(const std::string& path, const char* name) {
  return ::setxattr(path.c_str(), name, "x", 1, 0) == 0;
}

// A null buffer of size 0 asks for the attribute's length alone. An empty attribute has length 0
// and still counts as present; a missing one gives -1.
bool hasMark(const std::string& path, const char* name) {
  return ::getxattr(path.c_str(), name, nullptr, 0) >= 0;
}

TEST(CompanionMarks, RemovesEveryDownloadMarkAndKeepsOtherAttributes) {
  TemporaryFolder folder;
  const std::string file = folder / "download.zip";
  writeFile(file, "zip");
  // Some file systems have no user attributes. The first attempt decides whether to skip; after
  // it, a failure to set one is an error.
  if (!setMark(file, "user.xdg.origin.url"))
    GTEST_SKIP() << "no user attributes under " << folder.path();
  ASSERT_TRUE(setMark(file, "user.xdg.referrer.url"));
  ASSERT_TRUE(setMark(file, "user.other"));
  const MarkRemoval result = XattrMarkRemover().removeMarks(file);
  EXPECT_EQ(result.removed,
            (std::vector<std::string>{"user.xdg.origin.url", "user.xdg.referrer.url"}));
  EXPECT_TRUE(result.failed.empty());
  EXPECT_FALSE(hasMark(file, "user.xdg.origin.url"));
  EXPECT_TRUE(hasMark(file, "user.other"));
  // A second pass has nothing left to remove, which must not be reported as a removal.
  EXPECT_TRUE(XattrMarkRemover().removeMarks(file).removed.empty());
}

TEST(CompanionMarks, SaysWhatItCouldNotRemove) {
  const MarkRemoval result = XattrMarkRemover().removeMarks("/nonexistent/file");
  ASSERT_EQ(result.failed.size(), 1u);
  // This is the C library's text for a missing file in the untranslated locale.
  EXPECT_EQ(result.failed[0].second, "No such file or directory");
}

// Runs one invocation on a private main loop and returns its outcome.
RunOutcome runToEnd(const Invocation& invocation) {
  // Empty until the callback runs, which is what ends the loop. The runner is a temporary that is
  // gone before the loop starts, so a run must not depend on the runner staying alive.
  std::optional<RunOutcome> outcome;
  SubprocessRunner().run(invocation, [&](RunOutcome result) { outcome = std::move(result); });
  while (!outcome) g_main_context_iteration(nullptr, TRUE);
  return *outcome;
}

TEST(CompanionRunner, RunsWithoutAShellInTheFolderWithStandardInputEmpty) {
  TemporaryFolder folder;
  // The second "sh" is $0. The arguments after it must arrive as they stand, so "a b" stays one
  // word and $HOME;* is not expanded. cat would wait forever if standard input were left open and
  // silent.
  const RunOutcome outcome = runToEnd(Invocation{
      {"sh", "-c", "pwd; printf '%s|' \"$@\"; cat; echo err >&2; exit 3", "sh", "a b", "$HOME;*"},
      folder.path(),
      false});
  EXPECT_EQ(outcome.kind, RunOutcome::Kind::kExited);
  EXPECT_EQ(outcome.status, 3);
  // The temporary folder may lie behind a symbolic link, while pwd in the child can print the
  // resolved path.
  char* real = realpath(folder.path().c_str(), nullptr);
  EXPECT_EQ(outcome.output, std::string(real) + "\na b|$HOME;*|err\n");
  free(real);
}

TEST(CompanionRunner, KeepsOnlyTheFirstLinesOfALongOutput) {
  // seq writes 588,895 bytes, more than a pipe normally holds. The runner must go on reading after
  // the tenth line, or seq would block, or fail on a closed pipe.
  const RunOutcome outcome = runToEnd(Invocation{{"seq", "1", "100000"}, "/", false});
  EXPECT_TRUE(outcome.succeeded());
  EXPECT_EQ(outcome.output, "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n");
}

TEST(CompanionRunner, AMissingProgramIsNotFound) {
  // A bare name is searched for in PATH, while the name with a slash below is used as a path; both
  // end as not found.
  EXPECT_EQ(runToEnd(Invocation{{"no-such-program-ravelnook"}, "/", false}).kind,
            RunOutcome::Kind::kNotFound);
  EXPECT_EQ(runToEnd(Invocation{{"/nonexistent/tool"}, "/", false}).kind,
            RunOutcome::Kind::kNotFound);
}

TEST(CompanionRunner, ProgramsInRelativePathFoldersAreNeverRun) {
  TemporaryFolder folder;
  writeFile(folder / "tool", "#!/bin/sh\nexit 0\n");
  ASSERT_EQ(::chmod((folder / "tool").c_str(), 0755), 0);
  // The empty entry before the first colon means the current folder, as "." does. The tool is
  // executable and lies in the working folder, so it stays unfound only if relative entries are
  // skipped.
  testsupport::ScopedEnvironment path("PATH", std::string(":.:/usr/bin:/bin"));
  EXPECT_EQ(runToEnd(Invocation{{"tool"}, folder.path(), false}).kind, RunOutcome::Kind::kNotFound);
  EXPECT_EQ(findProgram("sh").value_or("").front(), '/');
}

TEST(CompanionRunLog, KeepsTheLatestRunsNewestLast) {
  TemporaryFolder state;
  RunLogFile log(state / "ravelnook");
  // Three runs too many: action0 to action2 drop out, action3 becomes the oldest and the last
  // index is kKeptRuns + 2.
  for (std::size_t i = 0; i < kKeptRuns + 3; ++i) {
    log.record(RunRecord{"t", "action" + std::to_string(i), "exit status 0", true,
                         std::string("bad \xff bytes\n")});
  }
  const auto runs = log.recent();
  ASSERT_EQ(runs.size(), kKeptRuns);
  EXPECT_EQ(runs.front().action, "action3");
  EXPECT_EQ(runs.back().action, "action" + std::to_string(kKeptRuns + 2));
  // The lone byte 0xFF is not valid UTF-8 and comes back as the replacement character U+FFFD,
  // which is the three bytes ef bf bd.
  EXPECT_EQ(runs.back().output, "bad \xef\xbf\xbd bytes\n");
}

TEST(CompanionToken, IsRandomUrlSafeAndComparedExactly) {
  const auto a = makeToken();
  const auto b = makeToken();
  ASSERT_TRUE(a && b);
  // 32 bytes are 256 bits; at 6 bits a character, base64 without padding needs 43.
  EXPECT_EQ(a->size(), 43u);
  EXPECT_NE(*a, *b);
  EXPECT_TRUE(tokensMatch(*a, *a));
  EXPECT_FALSE(tokensMatch(*a, *b));
  EXPECT_FALSE(tokensMatch(*a, a->substr(0, 42)));
  EXPECT_FALSE(tokensMatch(*a, *a + "x"));
  // Two empty tokens do not match. A link may carry an empty token, which must not be accepted
  // where none is stored.
  EXPECT_FALSE(tokensMatch("", ""));
}

}  // namespace
}  // namespace ravelnook::companion
