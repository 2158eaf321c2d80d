// ravelnook-menu as a person runs it: exit statuses, standard input, the
// published description in the preference domain, and explain over real
// files read through the Linux platform.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <filesystem>
#include <fstream>

#include "tests/support/run_process.h"
#include "tests/support/temporary_folder.h"

namespace ravelnook::menutool {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

namespace fs = std::filesystem;
using testsupport::ProcessResult;
using testsupport::runProcess;

// The build has to define these three macros as the paths of the programs, which the tests start
// as separate processes.
const std::string kMenuTool = RAVELNOOK_MENU_TOOL;
const std::string kDefaultsTool = RAVELNOOK_DEFAULTS_TOOL;
const std::string kHostTool = RAVELNOOK_HOST_TOOL;

// Gives each test its own root folder, which serves as home and as configuration folder for every
// program it starts. What publish writes is therefore what menu and the host tool read in the same
// test, and the preferences of the person running the tests stay out of it.
class MenuCommand : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "config");
    // write does not create folders, so names such as "files/photo.jpg" need this one to exist.
    fs::create_directories(root_ / "files");
  }

  std::vector<std::string> environment() const {
    return {"XDG_CONFIG_HOME=" + (root_ / "config").string(), "HOME=" + root_.string()};
  }

  std::string write(const std::string& name, const std::string& text) const {
    const fs::path path = root_ / name;
    // The temporary stream is closed at the end of this statement, so the text is on disk before a
    // program is given the path.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  // Takes the arguments by value because the tool's path is inserted in front of them. This
  // runProcess takes the input before the environment, the reverse of the one in
  // tests/menu_tools/run_process.h.
  ProcessResult menu(std::vector<std::string> arguments, const std::string& input = {}) const {
    arguments.insert(arguments.begin(), kMenuTool);
    return runProcess(arguments, input, environment());
  }

  // Stores a value under the key the menu tool reads with --domain. The caller passes the type
  // flag and its value, such as "-data-file" and a path, or "-string" and the text. Returns void
  // because ASSERT_EQ can only be used in such a function.
  void publish(std::vector<std::string> how) const {
    std::vector<std::string> argv = {kDefaultsTool, "write", "local.ravelnook", "ravelNookMenu"};
    argv.insert(argv.end(), how.begin(), how.end());
    const auto result = runProcess(argv, "", environment());
    ASSERT_EQ(result.exitStatus, 0) << result.err;
  }

  // Must stay declared before root_, since members are initialised in the order of declaration and
  // root_ is read from it.
  testsupport::TemporaryFolder folder_;
  const fs::path root_ = folder_.path();
};

constexpr const char* kValid = R"([{"title": "Open", "action": "open", "onBackground": true}])";

// The three statuses are 0 for a valid description, 1 for one that was read and found invalid, and
// 2 when the command could not be carried out as given.
TEST_F(MenuCommand, ExitStatusSaysValidInvalidOrUsage) {
  EXPECT_EQ(menu({"check", write("good.json", kValid)}).exitStatus, 0);
  const auto bad = menu({"check", write("bad.json", R"([{"title": "A"}])")});
  EXPECT_EQ(bad.exitStatus, 1);
  EXPECT_THAT(bad.out, HasSubstr("[0]: \"onBackground\" is missing"));

  // Each of these is wrong in its arguments alone: no command, an unknown command or option, too
  // many sources, a missing selection, an option without its value, or a value that is not
  // allowed. No a.json is written for them.
  for (const std::vector<std::string>& usage :
       {std::vector<std::string>{},
        {"lint"},
        {"check", "--strict", "x.json"},
        {"check", "a.json", "b.json"},
        {"check", "a.json", "--domain"},
        {"explain", "a.json"},
        {"explain", "a.json", "--items"},
        {"explain", "a.json", "--items", "x", "--background", "y"},
        {"explain", "a.json", "--background", "y", "--appearance", "blue"}}) {
    const auto result = menu(usage, "[]");
    EXPECT_EQ(result.exitStatus, 2) << testing::PrintToString(usage);
    EXPECT_THAT(result.err, HasSubstr("ravelnook-menu: "));
    // Status 2 is also given for files that cannot be read, so the usage text is what shows that
    // the arguments were refused.
    EXPECT_THAT(result.err, HasSubstr("usage: ravelnook-menu check"));
  }
}

TEST_F(MenuCommand, ChecksTheCompanionsFileWithItsActions) {
  // Here the top level is an object, with the list under "menu" and the commands under "actions".
  // The report labels the list "menu" instead of naming the file alone.
  const auto good = menu({"check", write("menu.json", R"({"menu": [
      {"title": "Zip", "action": "zip", "onBackground": false}],
      "actions": {"zip": {"run": ["zip", "-r", "{target}/a.zip", "{paths}"]}}})")});
  EXPECT_EQ(good.exitStatus, 0) << good.out;
  EXPECT_NE(good.out.find("\"menu\": valid menu description."), std::string::npos) << good.out;

  // The same menu with no actions: the entry itself is well formed, but "zip" has no definition to
  // go with it, and that makes the whole file invalid.
  const auto bad = menu({"check", write("bad.json", R"({"menu": [
      {"title": "Zip", "action": "zip", "onBackground": false}], "actions": {}})")});
  EXPECT_EQ(bad.exitStatus, 1);
  EXPECT_NE(bad.out.find("the menu sends the action \"zip\""), std::string::npos) << bad.out;
}

TEST_F(MenuCommand, UnreadableFileIsOneLineAndStatusTwo) {
  const auto result = menu({"check", (root_ / "missing.json").string()});
  EXPECT_EQ(result.exitStatus, 2);
  // Comparing the whole of the error output also proves that no usage text follows.
  EXPECT_EQ(result.err, "ravelnook-menu: cannot read " + (root_ / "missing.json").string() +
                            ": No such file or directory\n");
}

TEST_F(MenuCommand, AFolderADeviceOrAnOversizedInputIsAUsageErrorOfOneLine) {
  const std::string large = (root_ / "large.json").string();
  // 16u << 20 is 16777216 bytes, so this is one byte over the limit. The file must be written
  // first, because resize_file changes only a file that exists.
  fs::resize_file(write("large.json", "["), (16u << 20) + 1);  // sparse, never read
  const std::string files = (root_ / "files").string();
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    std::string error;
  };
  // The device would never come to an end, so it has to be refused for what it is and not for its
  // size. Standard input is really sent here, 16777217 spaces, and must give the same message as
  // the file that is too large.
  const std::vector<Case> cases = {
      {{"check", "/"}, "", "cannot read /: it is a folder, not a file"},
      {{"explain", "/", "--background", files}, "", "cannot read /: it is a folder, not a file"},
      {{"check", "/dev/zero"}, "", "cannot read /dev/zero: it is a device, not a file"},
      {{"check", large}, "", "cannot read " + large + ": larger than 16 MiB"},
      {{"check", "-"},
       std::string((16u << 20) + 1, ' '),
       "cannot read standard input: larger than 16 MiB"},
  };
  for (const Case& c : cases) {
    const auto result = menu(c.arguments, c.input);
    EXPECT_EQ(result.exitStatus, 2) << testing::PrintToString(c.arguments);
    EXPECT_EQ(result.err, "ravelnook-menu: " + c.error + "\n");
    EXPECT_EQ(result.out, "");
  }
}

TEST_F(MenuCommand, ReadsStandardInput) {
  const auto result = menu({"check", "-"}, kValid);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, "standard input: valid menu description.\n  top level: 1 entry\n");
}

TEST_F(MenuCommand, DomainWithNothingPublished) {
  const auto result = menu({"check", "--domain"});
  // Nothing published counts as an invalid description, status 1, and not as a usage error.
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_THAT(result.out,
              HasSubstr("nothing usable is published: " + (root_ / "config").string() +
                        "/defaults/local.ravelnook.plist has no data value ravelNookMenu"));
  EXPECT_THAT(result.out,
              HasSubstr("ravelnook-defaults write local.ravelnook ravelNookMenu -data-file "
                        "menu.json"));
}

TEST_F(MenuCommand, DomainChecksThePublishedData) {
  publish({"-data-file", write("menu.json", kValid)});
  const auto valid = menu({"check", "--domain"});
  EXPECT_EQ(valid.exitStatus, 0) << valid.out << valid.err;
  // rfind with position 0 matches only at the very start, so this checks that the output begins
  // with the text.
  EXPECT_EQ(valid.out.rfind("local.ravelnook ravelNookMenu: valid menu description.", 0), 0u)
      << valid.out;

  // Replaces the value published above. The number 1 is not accepted for true, and this one wrong
  // entry makes the extension drop the whole list.
  publish({"-data-file", write("broken.json", "[{\"title\": \"A\", \"onBackground\": 1}]")});
  const auto invalid = menu({"check", "--domain"});
  EXPECT_EQ(invalid.exitStatus, 1);
  EXPECT_THAT(invalid.out,
              HasSubstr("The extension ignores the whole published description and shows "
                        "only its built-in entry \"RavelNook Settings…\"."));
}

TEST_F(MenuCommand, DomainExplainsATextValueMustBeData) {
  // The text is the same valid description as elsewhere, so only the stored type is wrong. The
  // report must say both things: that the value is not used, and that its content would be valid
  // as data.
  publish({"-string", kValid});
  const auto result = menu({"check", "--domain"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_THAT(result.out, HasSubstr("local.ravelnook ravelNookMenu is stored as a string, but the "
                                    "extension reads the description only from a data value"));
  EXPECT_THAT(result.out,
              HasSubstr("Its text is a valid description; stored as data it would be used."))
      << result.out;
}

TEST_F(MenuCommand, WarningsDoNotChangeTheExitStatus) {
  // The key differs from "onlyKind" only in its case. It is ignored, so the entry is valid without
  // that limit and the status stays 0.
  const auto result = menu(
      {"check", write("w.json", R"([{"title": "A", "onBackground": false, "onlykind": "pdf"}])")});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_THAT(result.out,
              HasSubstr("warning: [0]: unknown key \"onlykind\" is ignored; did you mean "
                        "\"onlyKind\"?"))
      << result.out;
}

TEST_F(MenuCommand, SymbolWithoutArtworkOnThisMachine) {
  const auto result = menu({"check", write("s.json", R"([
      {"title": "A", "symbol": "gearshape", "onBackground": true},
      {"title": "B", "symbol": "no-such-symbol-anywhere", "onBackground": true}])")});
  EXPECT_EQ(result.exitStatus, 0);
  // The quotes are part of the search, so only a message that names the symbol would match.
  EXPECT_THAT(result.out, Not(HasSubstr("\"gearshape\"")));
  EXPECT_THAT(result.out, HasSubstr("warning: [1]: there is no artwork for the symbol "
                                    "\"no-such-symbol-anywhere\" on this machine"));
}

// Shared by the two tests that compare whole menus. Each entry rests on a different condition: a
// count of two, images only, a quarantined item, and none at all for the last.
constexpr const char* kExplained = R"([
  {"title": "Compress", "action": "compress", "onBackground": false, "minItems": 2},
  {"title": "Images", "onBackground": false, "onlyKinds": ["image"],
   "children": [{"title": "Rotate", "action": "rotate", "onBackground": false}]},
  {"title": "Unquarantine", "action": "removeQuarantine", "onBackground": false},
  {"title": "RavelNook Settings…", "action": "openSettings", "symbol": "gearshape", "onBackground": true}
])";

TEST_F(MenuCommand, ExplainReadsKindsAndQuarantineFromTheRealFiles) {
  // The file is empty, so nothing in its content can give the kind "image".
  const std::string image = write("files/photo.jpg", "");
  const std::string pdf = write("files/paper.pdf", "%PDF-1.4\n");
  const char mark[] = "0081;5f000000;Safari;";
  // The length leaves out the terminating null, so the attribute holds the text alone. Not every
  // file system accepts user attributes, and without the mark the expected output below could not
  // appear, so the test is skipped there.
  if (setxattr(pdf.c_str(), "user.com.apple.quarantine", mark, sizeof mark - 1, 0) != 0) {
    GTEST_SKIP() << "this file system keeps no user extended attributes";
  }
  const auto result = menu(
      {"explain", write("menu.json", kExplained), "--items", image, pdf, "--appearance", "light"});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  // Hidden entries take no tag: "Images" is left out of the menu, so entry [2] has tag 1 and entry
  // [3] has tag 2. The text stops after "(image " because what follows is not fixed by this test.
  const std::string expected =
      "Menu of 2 selected items:\n"
      "  " +
      image +
      ": kind \"image\"\n"
      "  " +
      pdf +
      ": kind \"pdf\", quarantined\n"
      "The extension sees: selectedKind none, selectedKinds {\"image\", \"pdf\"}, selectedCount "
      "2, quarantined true\n"
      "\n"
      "Entries of " +
      (root_ / "menu.json").string() +
      ":\n"
      "[0] \"Compress\": shown\n"
      "[1] \"Images\": hidden: onlyKinds [\"image\"] does not contain \"pdf\"\n"
      "  [1].children[0] \"Rotate\": not shown: it is inside a submenu that is not shown\n"
      "[2] \"Unquarantine\": shown\n"
      "[3] \"RavelNook Settings…\": shown\n"
      "\n"
      "The menu as ravelnook-host shows it:\n"
      "Compress  [tag 0]\n"
      "Unquarantine  [tag 1]\n"
      "RavelNook Settings…  [tag 2]  (image ";
  // Compares only as many characters as expected has, leaving the rest of the last line open.
  EXPECT_EQ(result.out.substr(0, expected.size()), expected) << result.out;
}

TEST_F(MenuCommand, ExplainOfAnInvalidDescriptionExplainsTheBuiltInList) {
  const auto result = menu({"explain", write("bad.json", "[{\"title\": 1}]"), "--background",
                            (root_ / "files").string(), "--appearance", "dark"});
  // The built-in list is explained in place of the broken one, yet the status still reports the
  // description as invalid.
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_THAT(result.out,
              HasSubstr("bad.json: not a valid menu description: [0]: \"title\" must be a "
                        "string, found a number\n"));
  EXPECT_THAT(result.out,
              HasSubstr("Entries of the built-in list:\n[0] \"RavelNook Settings…\": shown\n"));
}

// The tree explain prints is the one ravelnook-host prints when it asks the
// extension process for the same menu.
TEST_F(MenuCommand, ExplainPrintsTheMenuAsTheHostShowsIt) {
  // The host takes no description file on its command line here, so the menu is published, and
  // explain reads the same value through --domain.
  publish({"-data-file", write("menu.json", kExplained)});
  const std::string image = write("files/photo.jpg", "");
  const std::string other = write("files/notes.txt", "");
  // Items and appearance have to be the same as in the explain call below, or the two trees could
  // differ for that reason alone.
  const auto host =
      runProcess({kHostTool, "--items", image, other, "--appearance", "light"}, "", environment());
  ASSERT_EQ(host.exitStatus, 0) << host.err;
  const auto explained =
      menu({"explain", "--domain", "--items", image, other, "--appearance", "light"});
  ASSERT_EQ(explained.exitStatus, 0) << explained.err;
  const std::string heading = "The menu as ravelnook-host shows it:\n";
  const auto at = explained.out.find(heading);
  ASSERT_NE(at, std::string::npos) << explained.out;
  // Takes everything from the heading to the end, so the tree must be the last thing explain
  // prints and must match the host's output byte for byte.
  EXPECT_EQ(explained.out.substr(at + heading.size()), host.out);
}

}  // namespace
}  // namespace ravelnook::menutool
