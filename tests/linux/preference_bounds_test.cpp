// Crafted preference files that would make libplist build a tree of
// gigabytes, or make a careless check take hours, read under a memory limit
// and a CPU-time limit by the preference stand-in, ravelnook-defaults and
// ravelnook-menu: each refuses the file and stays small and quick.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "linux/defaults/property_list_bounds.h"
#include "linux/defaults/property_list_file.h"
#include "linux/platform/linux_platform.h"
#include "tests/linux/crafted_plist.h"
#include "tests/support/run_process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

namespace ravelnook::linuxtest {
namespace {

using testsupport::makeFolders;
using testsupport::ProcessResult;
using testsupport::readFile;
using testsupport::runProcess;
using testsupport::ScopedEnvironment;
using testsupport::TemporaryFolder;
using testsupport::writeFile;

// A sanitizer build reserves terabytes of address space for its shadow
// memory, so only its resident size is checked there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceLimit = false;
#else
constexpr bool kAddressSpaceLimit = true;
#endif
// RLIMIT_AS counts bytes: 1 << 30 is 1 GiB of address space.
constexpr rlim_t kMemoryLimit = rlim_t{1} << 30;
// Linux reports ru_maxrss in KiB, so 512 << 10 = 524,288 KiB is 512 MiB.
constexpr long kResidentLimitKiB = 512 << 10;
constexpr rlim_t kCpuSeconds = 20;

// The defaults describe a child that was never collected: they match no expected result, so a
// failed wait fails the test.
struct LimitedRun final {
  bool exited = false;
  int status = -1;  // the exit status when exited, else the signal
  long maxResidentKiB = 0;
  std::string errors;
};

// Runs `body` in a child under the limits; its return value is the exit
// status. Standard error goes to `errorsPath` and is read back.
LimitedRun runLimited(const std::function<int()>& body, const std::string& errorsPath) {
  // The limits are set after the fork, so they bind the child alone and stay in force across an
  // execv in `body`.
  const pid_t child = fork();
  if (child == 0) {
    if (kAddressSpaceLimit) {
      const rlimit memory{kMemoryLimit, kMemoryLimit};
      setrlimit(RLIMIT_AS, &memory);
    }
    // Soft and hard limit are equal, so a child that spins is ended by a signal and shows up as
    // not exited.
    const rlimit cpu{kCpuSeconds, kCpuSeconds};
    setrlimit(RLIMIT_CPU, &cpu);
    const int errors = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The descriptors made by dup2 do not inherit O_CLOEXEC, so the redirection survives an execv
    // while the originals are closed by it.
    dup2(errors, STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(null, STDOUT_FILENO);
    // _exit skips the exit handlers and stdio buffers copied from the test process, which would
    // otherwise run or be flushed twice.
    _exit(body());
  }
  LimitedRun run;
  int status = 0;
  rusage usage{};
  // wait4 returns the usage of this one child, so the peak of an earlier run cannot leak into this
  // one's figure.
  if (wait4(child, &status, 0, &usage) != child) return run;
  run.exited = WIFEXITED(status);
  run.status = run.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  run.maxResidentKiB = usage.ru_maxrss;
  run.errors = readFile(errorsPath);
  return run;
}

// Replaces the calling process, so it belongs inside a `body` given to runLimited. argv[0] has to
// be a path, because execv does not search PATH.
int runTool(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // The pointers refer to the strings in `argv`, which stay alive until execv; the list has to end
  // with a null pointer.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  // Reached only when execv fails; 127 differs from the 0 and 1 the tests expect, so a tool that
  // cannot start is not taken for a refusal.
  return 127;
}

struct Crafted final {
  const char* name;
  std::string bytes;
};

// Each file is small beside what it describes. In the last one, a check that walks the shared
// array again for each object would visit 300,000 × 300,000 = 90 billion references, which is what
// the CPU limit catches.
std::vector<Crafted> craftedFiles() {
  return {
      {"arrays holding the next one twice, 40 deep (2^40 nodes)", doublingPlist(40)},
      {"100,000 references to one 1 MiB string (100 GB of text)",
       sharedTextPlist(100000, 1u << 20)},
      {"300,000 objects sharing the bytes of one array of 300,000", sharedBytesPlist(300000)},
  };
}

// Points HOME and XDG_CONFIG_HOME at a temporary folder. Forked children and the tools inherit
// both variables, so they look for the domain where the test writes it.
class PreferenceBounds : public ::testing::Test {
 protected:
  PreferenceBounds()
      : home_("HOME", home.path()),
        config_("XDG_CONFIG_HOME", home / "config"),
        domainPath(home / "config/defaults/local.ravelnook.plist") {
    makeFolders(home / "config/defaults");
  }
  // Checks the signal first, because `status` means a signal number when the child did not exit:
  // running into the CPU limit then reads differently from a wrong exit status.
  void expectSmallAndWhole(const LimitedRun& run, int status, const char* name) {
    EXPECT_TRUE(run.exited) << name << ": ended by signal " << run.status << "\n" << run.errors;
    EXPECT_EQ(run.status, status) << name << "\n" << run.errors;
    EXPECT_LT(run.maxResidentKiB, kResidentLimitKiB) << name;
  }

  // Declared first, so it exists before the members below take paths from it and is destroyed
  // after them.
  TemporaryFolder home;
  ScopedEnvironment home_;
  ScopedEnvironment config_;
  std::string domainPath;
};

TEST_F(PreferenceBounds, TheStandInRefusesATreeThatWouldExpandBeyondTheBound) {
  for (const Crafted& crafted : craftedFiles()) {
    writeFile(domainPath, crafted.bytes);
    // The lookup runs in a forked child, where a failed EXPECT would not reach this process, so
    // the outcome comes back as the exit status: 0 for no value under either type, 1 for a value.
    const LimitedRun run = runLimited(
        [] {
          linuxplatform::Environment env = linuxplatform::Environment::fromProcess();
          auto domain = linuxplatform::makePreferences(env)->suite("local.ravelnook");
          // No value: the extension falls back to its built-in list.
          return domain->dataForKey("ravelNookMenu") || domain->stringForKey("ravelNookMenu") ? 1
                                                                                              : 0;
        },
        home / "errors");
    expectSmallAndWhole(run, 0, crafted.name);
  }
}

TEST_F(PreferenceBounds, SharedReferencesWithinTheBoundStillRead) {
  // The bound counts what sharing expands to, not sharing itself: 100 references to a 1,000-byte
  // string come to 100,000 bytes of text and pass.
  for (const std::string& bytes : {doublingPlist(12), sharedTextPlist(100, 1000)}) {
    linuxplatform::PropertyList list;
    EXPECT_TRUE(linuxplatform::parsePropertyList(bytes, &list).ok());
  }
  // 2^17 + 1 nodes read; 2^18 + 1, one doubling more than the bound, do not.
  linuxplatform::PropertyList list;
  // The two calls pin the bound from both sides: 131,073 nodes pass and 262,145 do not.
  EXPECT_TRUE(
      linuxplatform::binaryWithinBounds(doublingPlist(16), linuxplatform::kPropertyListBounds));
  EXPECT_FALSE(
      linuxplatform::binaryWithinBounds(doublingPlist(17), linuxplatform::kPropertyListBounds));
}

TEST_F(PreferenceBounds, TheToolsRefuseItWithOneLine) {
  for (const Crafted& crafted : craftedFiles()) {
    writeFile(domainPath, crafted.bytes);
    const LimitedRun defaults = runLimited(
        [] {
          return runTool({RAVELNOOK_DEFAULTS_TOOL, "read", "local.ravelnook"});
        },
        home / "errors");
    expectSmallAndWhole(defaults, 1, crafted.name);
    EXPECT_TRUE(defaults.errors.starts_with("ravelnook-defaults: ")) << defaults.errors;
    // The first newline has to be the last character, which leaves room for one line only. The
    // check above rules out empty output, for which both sides would be equal too.
    EXPECT_EQ(defaults.errors.find('\n'), defaults.errors.size() - 1) << defaults.errors;

    // A write refuses to replace it, and leaves it as it was.
    const LimitedRun write = runLimited(
        [] {
          return runTool(
              {RAVELNOOK_DEFAULTS_TOOL, "write", "local.ravelnook", "k", "-string", "v"});
        },
        home / "errors");
    expectSmallAndWhole(write, 1, crafted.name);
    // Comparing every byte shows that the refused write neither truncated nor rewrote the file.
    EXPECT_EQ(readFile(domainPath), crafted.bytes);

    const LimitedRun menu = runLimited(
        [] {
          return runTool({RAVELNOOK_MENU_TOOL, "check", "--domain"});
        },
        home / "errors");
    expectSmallAndWhole(menu, 1, crafted.name);
  }
}

TEST_F(PreferenceBounds, AKeyHoldingANulIsRefusedByEveryReaderInsteadOfAborting) {
  // The explicit length of 10 keeps the zero bytes; without it the string would end at the first
  // one.
  const std::string utf16Key("\x6F\x12\x00\x00\x00\x02\x00\x61\x00\x00", 10);
  // In each list the dictionary comes first, and its {1} and {2} refer to the key and the value
  // that follow it.
  const Crafted keys[] = {
      {"an ASCII key with a NUL",
       binaryPlist({dictionaryObject({1}, {2}), asciiObject(std::string("ravel\0Menu", 10)),
                    asciiObject("x")})},
      {"a UTF-16 key with a NUL",
       binaryPlist({dictionaryObject({1}, {2}), utf16Key, asciiObject("x")})},
      {"a key that is not a string",
       binaryPlist({dictionaryObject({1}, {2}), std::string("\x09"), asciiObject("x")})},
  };
  for (const Crafted& crafted : keys) {
    writeFile(domainPath, crafted.bytes);
    linuxplatform::PropertyList list;
    // The parser is called in this process as well, so an abort inside it would end the whole test
    // program.
    EXPECT_FALSE(linuxplatform::parsePropertyList(crafted.bytes, &list).ok()) << crafted.name;
    const ProcessResult read = runProcess({RAVELNOOK_DEFAULTS_TOOL, "read", "local.ravelnook"});
    EXPECT_EQ(read.exitStatus, 1) << crafted.name << ": " << read.err;
    EXPECT_EQ(read.err.find('\n'), read.err.size() - 1) << read.err;
    EXPECT_EQ(runProcess({RAVELNOOK_MENU_TOOL, "check", "--domain"}).exitStatus, 1);
  }
  // The same file with a plain key reads.
  linuxplatform::PropertyList list;
  // This differs from the refused files in its key alone, so their refusal comes from the key and
  // not from the way the file is put together.
  EXPECT_TRUE(
      linuxplatform::parsePropertyList(
          binaryPlist({dictionaryObject({1}, {2}), asciiObject("ravelMenu"), asciiObject("x")}),
          &list)
          .ok());
}

}  // namespace
}  // namespace ravelnook::linuxtest
