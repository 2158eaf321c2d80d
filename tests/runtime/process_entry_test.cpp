// The process entry: the fatal stop when no loaded image defines
// NSExtensionMain, and the exit status being the entry function's result.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include "tests/runtime/runtime_support.h"

namespace ravelnook::runtimetest {
namespace {

TEST(ProcessEntry, WithoutTheRuntimeStopsWithTheFatalErrorAndDiesBySignal) {
  const ProcessResult result = runProcess({ENTRY_WITHOUT_RUNTIME_EXE});
  // The whole of standard error is compared, so any further line there fails the test.
  EXPECT_EQ(result.err, "RavelNookFinder/main:7: Fatal error: NSExtensionMain is missing\n");
  EXPECT_TRUE(result.out.empty());
  // WTERMSIG has a meaning only for a process that a signal ended, so this has to hold first.
  ASSERT_TRUE(WIFSIGNALED(result.waitStatus)) << "wait status " << result.waitStatus;
  EXPECT_EQ(WTERMSIG(result.waitStatus), SIGILL);
}

TEST(ProcessEntry, ExitStatusIsWhatTheEntryFunctionReturns) {
  const ProcessResult result = runProcess({ENTRY_WITH_STUB_EXE, "forty-two"});
  ASSERT_TRUE(WIFEXITED(result.waitStatus)) << "wait status " << result.waitStatus;
  // 42 is neither success nor the usual failure status of 1, so it shows the function's own result
  // coming through.
  EXPECT_EQ(WEXITSTATUS(result.waitStatus), 42);
  EXPECT_TRUE(result.err.empty()) << result.err;
}

TEST(ProcessEntry, TheExtensionEndsWithStatusZeroAtEndOfInput) {
  TempTree tree;
  const ProcessResult result = runProcess({RAVELNOOK_FINDER_EXE}, "", tree.environment());
  ASSERT_TRUE(WIFEXITED(result.waitStatus)) << "wait status " << result.waitStatus;
  EXPECT_EQ(WEXITSTATUS(result.waitStatus), 0) << result.err;
  // Standard output is where an extension's replies go, and without a request there is nothing to
  // reply to.
  EXPECT_TRUE(result.out.empty());
}

}  // namespace
}  // namespace ravelnook::runtimetest
