// Where the rule for the preference folder goes when that folder is not
// there yet: never above the configuration folder, and never on "/".
#include "linux/extensionkit/sandbox_paths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temporary_folder.h"

namespace ravelnook::extensionkit {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

class PreferenceFolderRule : public ::testing::Test {
 protected:
  PreferenceFolderRule() {
    folder_.folder("home");
    folder_.folder("config");
  }
  testsupport::TemporaryFolder folder_;
  const std::string root_ = folder_.path();
};

TEST_F(PreferenceFolderRule, GoesOnTheNearestFolderThatExistsAndNeverAboveTheConfiguration) {
  const std::string home = root_ + "/home";
  fs::create_directories(root_ + "/present/defaults");
  struct Case {
    std::string defaults;
    std::optional<std::string> rule;
  };
  const std::vector<Case> cases = {
      {root_ + "/present/defaults", root_ + "/present/defaults"},
      {home + "/.config/defaults", home},
      {root_ + "/config/defaults", root_ + "/config"},
      {root_ + "/missing/defaults", std::nullopt},
      {"/defaults-that-is-not-there", std::nullopt},
      {"relative/defaults", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(preferenceFolderRule(c.defaults, home), c.rule) << c.defaults;
  // Without a home, a folder missing below it gets no rule.
  EXPECT_EQ(preferenceFolderRule(home + "/.config/defaults", ""), std::nullopt);
}

TEST_F(PreferenceFolderRule, AHomeFolderIsRefusedWhenItWouldGrantTheFileSystem) {
  EXPECT_TRUE(checkHomeFolder(root_ + "/home").ok());
  for (const std::string& home : {std::string("/"), std::string("//"), root_ + "/../..",
                                  std::string("relative"), std::string(""), root_ + "/none"}) {
    const platform::Status status = checkHomeFolder(home);
    EXPECT_FALSE(status.ok()) << home;
    EXPECT_THAT(status.message(), Not(HasSubstr("\n")));
  }
}

}  // namespace
}  // namespace ravelnook::extensionkit
