// The process entry: the fatal stop when no loaded image defines
// NSExtensionMain, and the exit status being the entry function's result.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include "tests/runtime/runtime_support.h"

namespace ravelnook::runtimetest {
namespace {

TEST(ProcessEntry, WithoutTheRuntimeStopsWithTheFatalErrorAndDiesBySignal) {
  const ProgramResult result = runProgram({ENTRY_WITHOUT_RUNTIME_EXE});
  EXPECT_EQ(result.errors, "RavelNookFinder/main:7: Fatal error: NSExtensionMain is missing\n");
  EXPECT_TRUE(result.output.empty());
  ASSERT_TRUE(WIFSIGNALED(result.status)) << "wait status " << result.status;
  EXPECT_EQ(WTERMSIG(result.status), SIGILL);
}

TEST(ProcessEntry, ExitStatusIsWhatTheEntryFunctionReturns) {
  const ProgramResult result = runProgram({ENTRY_WITH_STUB_EXE, "forty-two"});
  ASSERT_TRUE(WIFEXITED(result.status)) << "wait status " << result.status;
  EXPECT_EQ(WEXITSTATUS(result.status), 42);
  EXPECT_TRUE(result.errors.empty()) << result.errors;
}

TEST(ProcessEntry, TheExtensionEndsWithStatusZeroAtEndOfInput) {
  TempTree tree;
  const ProgramResult result = runProgram({RAVELNOOK_FINDER_EXE}, tree.environment());
  ASSERT_TRUE(WIFEXITED(result.status)) << "wait status " << result.status;
  EXPECT_EQ(WEXITSTATUS(result.status), 0) << result.errors;
  EXPECT_TRUE(result.output.empty());
}

}  // namespace
}  // namespace ravelnook::runtimetest
