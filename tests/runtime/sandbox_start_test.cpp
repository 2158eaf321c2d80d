// What the sandbox grants depends on the environment the extension starts
// in: a home folder that would grant too much is refused before serving,
// and a preference folder made after the start can still be read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>

#include "tests/runtime/runtime_support.h"

namespace ravelnook::runtimetest {
namespace {

using ::testing::HasSubstr;

using nlohmann::json;

struct RefusedHome {
  const char* name;
  std::string home;
};

TEST(SandboxStart, AHomeThatWouldGrantTooMuchEndsTheProcessWithOneLine) {
  TempTree tree;
  const std::string file = tree.file("home-is-a-file");
  const std::vector<RefusedHome> cases = {
      {"the root folder", "/"},
      {"the root folder spelled otherwise", "/tmp/.."},
      {"a missing folder", tree.root() + "/missing"},
      {"a file", file},
  };
  for (const RefusedHome& refused : cases) {
    const ProcessResult result =
        runProcess({RAVELNOOK_FINDER_EXE}, "",
                   {"HOME=" + refused.home, "XDG_CONFIG_HOME=" + tree.configHome()});
    EXPECT_EQ(result.exitStatus, 1) << refused.name;
    EXPECT_EQ(result.out, "") << refused.name;
    EXPECT_THAT(result.err, HasSubstr("home folder"));
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
  // (An empty or relative HOME is not a home folder at all: the account's
  // home from the password database stands in, as for every other reader.)
  // A real home folder serves, and ends with the closed input.
  const ProcessResult served = runProcess({RAVELNOOK_FINDER_EXE}, "", tree.environment());
  EXPECT_EQ(served.exitStatus, 0) << served.err;
}

struct LateFolder {
  const char* name;
  std::string configHome;  // relative to the tree
};

// The titles of the background menu.
std::vector<std::string> backgroundTitles(host::ExtensionConnection& connection,
                                          const std::string& folder) {
  host::Exchange exchange =
      connection.send({{"op", "menu"}, {"kind", 1}, {"target", fileURL(folder, true)}});
  EXPECT_TRUE(exchange.ok()) << exchange.error;
  std::vector<std::string> titles;
  for (const json& item : exchange.reply["menu"]["items"]) titles.push_back(item["title"]);
  return titles;
}

TEST(SandboxStart, AMenuPublishedInAPreferenceFolderMadeAfterTheStartIsRead) {
  const std::vector<LateFolder> cases = {
      {"inside home, its parents missing too", "home/.config"},
      {"outside home, in an existing configuration folder", "config"},
  };
  for (const LateFolder& late : cases) {
    TempTree tree;
    const std::string configHome = tree.root() + "/" + late.configHome;
    const std::vector<std::string> environment = {"HOME=" + tree.home(),
                                                  "XDG_CONFIG_HOME=" + configHome};
    host::ConnectionOptions options = extensionOptions(tree);
    options.environment = environment;
    host::ExtensionConnection connection(options);
    EXPECT_EQ(backgroundTitles(connection, tree.home()),
              std::vector<std::string>{"RavelNook Settings…"})
        << late.name;

    const std::string description = tree.file("menu.json", R"([{"title": "Late",
      "action": "late", "onBackground": true}])");
    const ProcessResult written = runProcess({RAVELNOOK_DEFAULTS_EXE, "write", "local.ravelnook",
                                              "ravelNookMenu", "-data-file", description},
                                             "", environment);
    ASSERT_EQ(written.exitStatus, 0) << written.err;
    EXPECT_EQ(backgroundTitles(connection, tree.home()), std::vector<std::string>{"Late"})
        << late.name;
  }
}

}  // namespace
}  // namespace ravelnook::runtimetest
