// The stand-ins work inside a Landlock ruleset that lets the process read
// only what pathsRead names, as the extension's sandbox does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "linux/platform/linux_machine.h"
#include "tests/support/run_process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

namespace ravelnook::linuxtest {

using testsupport::makeFolders;
using testsupport::ScopedEnvironment;
using testsupport::TemporaryFolder;
using testsupport::writeFile;
namespace {

// Above the numbers 1 to 7 that useEveryStandIn returns, so the parent can tell a skip from a
// failure.
constexpr int kNoLandlock = 10;

constexpr __u64 kReadAccess = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;
// Landlock denies a handled access unless a rule grants it, so writing, executing and creating
// files are refused everywhere, while reading works beneath the listed paths.
constexpr __u64 kHandledAccess =
    LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_READ_FILE |
    LANDLOCK_ACCESS_FS_READ_DIR | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
    LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
    LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
    LANDLOCK_ACCESS_FS_MAKE_SYM;

// Restricts this process to reading `paths` (those that exist). False when
// the kernel has no Landlock.
bool restrictToReading(const std::vector<std::string>& paths) {
  landlock_ruleset_attr ruleset{};
  ruleset.handled_access_fs = kHandledAccess;
  const int fd =
      static_cast<int>(syscall(SYS_landlock_create_ruleset, &ruleset, sizeof ruleset, 0));
  if (fd < 0) return false;
  for (const std::string& path : paths) {
    // O_PATH gives a handle that identifies the place without opening it for reading.
    const int parent = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (parent < 0) continue;
    landlock_path_beneath_attr rule{};
    rule.parent_fd = parent;
    rule.allowed_access = kReadAccess;
    struct stat info {};
    if (::fstat(parent, &info) == 0 && !S_ISDIR(info.st_mode)) {
      // The kernel rejects a rule that grants directory access on something that is not a
      // directory, so a file gets only the read right.
      rule.allowed_access = LANDLOCK_ACCESS_FS_READ_FILE;
    }
    syscall(SYS_landlock_add_rule, fd, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
    ::close(parent);
  }
  // An unprivileged process must give up gaining privileges before the kernel lets it restrict
  // itself, hence the order.
  const bool restricted = ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
                          syscall(SYS_landlock_restrict_self, fd, 0) == 0;
  ::close(fd);
  return restricted;
}

// Runs in the restricted child: 0 when every stand-in answered, else the
// number of the first that did not.
int useEveryStandIn(const linuxplatform::Environment& env) {
  // Made inside the sandbox, as the extension makes it.
  const linuxplatform::LinuxMachine machine(env);
  platform::Preferences* preferences = machine.platform().preferences;
  // The parent stored these two bytes as base64 text, W10=, before the fork.
  if (preferences->suite("local.ravelnook")->dataForKey("ravelNookMenu") !=
      platform::Data{'[', ']'}) {
    return 1;
  }
  platform::TypeDatabase* types = machine.platform().types;
  const auto png = types->typeForFilenameExtension("png", platform::UTType::data());
  if (!png || !types->conforms(*png, platform::UTType::image())) return 2;
  platform::SymbolImages* symbols = machine.platform().symbols;
  const auto symbol = symbols->systemSymbol("gearshape");
  if (!symbol) return 3;
  const auto configured = symbols->applyingConfiguration(
      *symbol, platform::SymbolConfiguration::withPointSize(13, platform::FontWeight::kRegular)
                   .applying(platform::SymbolConfiguration::withPaletteColors({{1, 0.9}})));
  auto bitmap = symbols->makeBitmap(26, 26);
  if (!configured || !bitmap) return 4;
  // 26 pixels shown as 13 points, two pixels to a point, so the rectangle drawn below fills the
  // bitmap.
  bitmap->size = {13, 13};
  symbols->draw(*configured, *bitmap, {{0, 0}, {13, 13}});
  bool covered = false;
  // Starts at byte 3 and steps by 4, reading only alpha; one nonzero pixel shows that something
  // was drawn.
  for (std::size_t i = 3; i < bitmap->rgba.size(); i += 4) covered |= bitmap->rgba[i] != 0;
  if (!covered) return 5;
  if (linuxplatform::encodePNG(*bitmap).empty()) return 6;
  // And nothing outside the list is readable.
  if (::open("/etc/hostname", O_RDONLY | O_CLOEXEC) >= 0) return 7;
  return 0;
}

TEST(PathsReadTest, EveryStandInWorksReadingOnlyThosePaths) {
  TemporaryFolder home;
  ScopedEnvironment homeVariable("HOME", home.path());
  ScopedEnvironment config("XDG_CONFIG_HOME", home / "config");
  // Taken after both variables are set, so the defaults folder lies in the temporary home.
  const auto env = linuxplatform::Environment::fromProcess();
  makeFolders(env.defaultsFolder());
  writeFile(env.defaultsFolder() + "/local.ravelnook.plist",
            "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>ravelNookMenu</key>"
            "<data>W10=</data></dict></plist>");

  // A Landlock restriction cannot be lifted again, so it is confined to a child; the parent must
  // still be able to remove its temporary folder.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Leaves by _exit on both paths so the child does not return into the test runner.
    if (!restrictToReading(linuxplatform::pathsRead(env))) ::_exit(kNoLandlock);
    ::_exit(useEveryStandIn(env));  // _exit: no leak check without /proc
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit status, so it fails here instead of being read as a
  // code.
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kNoLandlock) GTEST_SKIP() << "the kernel has no Landlock";
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "1 preferences, 2 types, 3 symbol lookup, 4 configuration "
         "or bitmap, 5 drawing, 6 PNG, 7 the sandbox let more through";
}

}  // namespace
}  // namespace ravelnook::linuxtest
