// The ravelnook-host command: its arguments, the requests it sends, and the
// menu tree and links it prints.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "tests/runtime/runtime_support.h"

namespace ravelnook::runtimetest {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;

// The command's path goes in front as the program to run, and the tree's environment applies to
// the command and to the extension it starts.
ProcessResult host(const TempTree& tree, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), RAVELNOOK_HOST_EXE);
  return runProcess(arguments, "", tree.environment());
}

TEST(RavelNookHost, BadArgumentsGiveAOneLineErrorAndStatusTwo) {
  TempTree tree;
  // The cases cover a missing mode, options without their value, both modes at once, too few
  // numbers (--mouse takes two and --screen four), a word where a number belongs, an unknown
  // appearance, --open without a click, a timeout of zero and an unknown option.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--items"},
      {"--background"},
      {"--items", "a", "--background", "b"},
      {"--background", "b", "--mouse", "1"},
      {"--background", "b", "--screen", "1,2,3"},
      {"--background", "b", "--screen", "1,2,3,x"},
      {"--background", "b", "--appearance", "blue"},
      {"--background", "b", "--click", "first"},
      {"--background", "b", "--open"},
      {"--background", "b", "--timeout", "0"},
      {"--frobnicate"},
  };
  for (const auto& arguments : cases) {
    const ProcessResult result = host(tree, arguments);
    // back() on an empty vector is undefined, so the case without arguments gets a label of its
    // own.
    const std::string shown = arguments.empty() ? "(none)" : arguments.back();
    EXPECT_EQ(result.exitStatus, 2) << shown;
    EXPECT_TRUE(result.out.empty()) << shown;
    // rfind from position 0 can match only at the very start, so the result is 0 or npos.
    EXPECT_EQ(result.err.rfind("ravelnook-host: ", 0), 0u) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
}

TEST(RavelNookHost, AMissingExtensionIsAClearError) {
  TempTree tree;
  const ProcessResult result =
      host(tree, {"--background", tree.root(), "--extension", tree.root() + "/nothing"});
  // Status 1, not 2: the arguments are well formed and the failure lies in what they name.
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err, "ravelnook-host: no extension executable at " + tree.root() + "/nothing\n");
}

TEST(RavelNookHost, SendsAbsoluteFileURLsWithFoldersEndingInSlash) {
  // An extension that writes each request to its standard error (the
  // command's) and answers it with an empty menu.
  TempTree tree;
  // Each request passes through to result.err unchanged, as read -r keeps backslashes. The id is
  // cut out of the line and put into the reply, which is a menu whatever was asked, so the script
  // suits menu requests only.
  const std::string echo = tree.file(
      "echo-extension",
      "#!/bin/sh\nwhile read -r line; do printf '%s\\n' \"$line\" >&2; id=${line#*\\\"id\\\":};"
      " echo \"{\\\"id\\\":${id%%[,\\}]*},\\\"menu\\\":{\\\"items\\\":[]}}\"; done\n");
  chmod(echo.c_str(), 0755);
  // The space and the ampersand in the names make the test cover percent-encoding.
  const std::string folder = tree.folder("My Folder");
  tree.file("My Folder/a&b.txt");
  // Relative paths need a known working directory, so a shell changes into the folder first. The
  // argument "sh" becomes $0, which makes the folder $1, the command $2 and the extension $3.
  const ProcessResult result =
      runProcess({"/bin/sh", "-c",
                  "cd \"$1\" && \"$2\" --json --extension \"$3\" --items 'a&b.txt' . missing.jpg "
                  "--appearance dark",
                  "sh", folder, RAVELNOOK_HOST_EXE, echo},
                 "", tree.environment());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  // This parses only if standard error holds exactly one JSON value, so a second request or a
  // message from the command would fail the test.
  const json sent = json::parse(result.err);
  const std::string base = fileURL(folder);
  EXPECT_EQ(sent["kind"], 0);
  // Order is kept. The dot becomes the folder itself and gets the slash, while missing.jpg is sent
  // although no such file exists, as a plain file without one.
  EXPECT_EQ(sent["selection"],
            json::array({base + "/a%26b.txt", base + "/", base + "/missing.jpg"}));
  // No --target was given, so the target is the folder that holds the items.
  EXPECT_EQ(sent["target"], base + "/");
  EXPECT_EQ(sent["appearance"], "NSAppearanceNameDarkAqua");

  const ProcessResult background = host(
      tree, {"--json", "--extension", echo, "--background", folder, "--mouse", "1.5,2", "--screen",
             "0,0,1920,1117", "--screen", "1920,0,800,600", "--appearance", "light"});
  ASSERT_EQ(background.exitStatus, 0) << background.err;
  const json request = json::parse(background.err);
  EXPECT_EQ(request["kind"], 1);
  // The key is absent, not an empty list: nothing being selected is a different request from a
  // selection of nothing.
  EXPECT_FALSE(request.contains("selection"));
  EXPECT_EQ(request["target"], base + "/");
  // The JSON library compares numbers by value, so 2 and 2.0 are equal here and in the screens
  // below.
  EXPECT_EQ(request["mouse"], json::array({1.5, 2.0}));
  EXPECT_EQ(request["screens"], json::parse("[[0,0,1920,1117],[1920,0,800,600]]"));
  EXPECT_EQ(request["appearance"], "NSAppearanceNameAqua");
}

TEST(RavelNookHost, PrintsTheMenuAsATreeAndTheLinksOfAClick) {
  TempTree tree;
  // Only entries with an action get a tag, counted from 0 in the order they are shown, submenus
  // included: Rotate 0, Flip 1, Settings 2. Separators and the parent entry Images have none.
  publish(tree, R"([
    {"title": "Images", "onBackground": true, "children": [
      {"title": "Rotate", "action": "rotate", "onBackground": true},
      {"title": "-", "onBackground": true},
      {"title": "Flip", "action": "flip", "onBackground": true}]},
    {"title": "-", "onBackground": true},
    {"title": "Settings", "action": "openSettings", "symbol": "gearshape", "onBackground": true}
  ])");
  const ProcessResult result = host(tree, {"--background", tree.root(), "--click", "2"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  // The tree ends where the first link line begins. The space in the search text matters, as it
  // keeps a word such as openSettings from matching.
  const std::string tree_text = result.out.substr(0, result.out.find("open "));
  // Compared exactly up to Settings. That line goes on with a description of its image, so only
  // its start is checked below.
  EXPECT_EQ(tree_text.substr(0, tree_text.find("Settings")),
            "Images ▸\n  Rotate  [tag 0]\n  ---\n  Flip  [tag 1]\n---\n");
  EXPECT_THAT(tree_text, HasSubstr("Settings  [tag 2]  (image "));
  EXPECT_THAT(result.out, HasSubstr("open ravelnook://click?action=openSettings&target=" +
                                    fileURL(tree.root()).substr(7) + "  (activates)\n"));

  // The tags run from 0 to 2, so 9 names no entry. That is reported in the output and is not a
  // failure.
  const ProcessResult nothing = host(tree, {"--background", tree.root(), "--click", "9"});
  EXPECT_EQ(nothing.exitStatus, 0) << nothing.err;
  EXPECT_THAT(nothing.out, HasSubstr("the click opened nothing\n"));
}

// The hostile stand-in extension of these tests, told what to do through a
// control file, and a `gio` on PATH that records what it is asked to open.
class AgainstAHostileExtension : public ::testing::Test {
 protected:
  void control(const json& settings) {
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the extension reads it. Each call replaces the previous settings.
    std::ofstream(tree_.root() + "/control.json") << settings.dump();
  }
  ProcessResult host(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {RAVELNOOK_HOST_EXE, "--extension", HOSTILE_EXTENSION});
    std::vector<std::string> environment = tree_.environment();
    environment.push_back("RAVELNOOK_FAKE_CONTROL=" + tree_.root() + "/control.json");
    environment.push_back("PATH=" + bin_ + ":" + std::getenv("PATH"));
    return runProcess(arguments, "", environment);
  }
  // A file that does not exist reads as an empty string, so "" means that gio was never run. The
  // script appends, so the text gathers over a whole test.
  std::string opened() {
    std::ifstream in(tree_.root() + "/opened");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The order of these members matters: bin_ is made inside tree_, and the initialiser of gio_
  // writes its script into bin. Members are initialised as they are declared, so moving one up
  // would use another before it exists.
  TempTree tree_;
  const std::string bin_ = tree_.folder("bin");
  const std::string gio_ = [this] {
    const std::string path =
        tree_.file("bin/gio", "#!/bin/sh\necho \"$@\" >> '" + tree_.root() + "/opened'\n");
    chmod(path.c_str(), 0755);
    return path;
  }();
};

TEST_F(AgainstAHostileExtension, OpensOneRavelnookLinkPerClickAndLogsTheRestWithoutURLs) {
  control({{"mode", "links"},
           {"links",
            {"https://example.org/", "file:///etc/passwd", "ravelnook://click?first",
             "ravelnook://click?second"}}});
  const ProcessResult result = host({"--background", tree_.root(), "--click", "0", "--open"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  // The line ends right after the URL: without a request to activate, no "(activates)" follows.
  EXPECT_THAT(result.out, HasSubstr("open ravelnook://click?first\n"));
  EXPECT_THAT(result.out, Not(HasSubstr("second")));
  EXPECT_EQ(opened(), "open ravelnook://click?first\n");
  // The menu request's links and the click's three others, each request's
  // once, and never what they named.
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 2) << result.err;
  // Of the click's four links one is opened, which leaves three. The menu request before it may
  // open none.
  EXPECT_THAT(result.err, HasSubstr("ravelnook-host: dropped 3 links"));
  EXPECT_THAT(result.err, Not(HasSubstr("passwd")));
  EXPECT_THAT(result.err, Not(HasSubstr("example")));
}

TEST_F(AgainstAHostileExtension, RepliesThatBreakTheRulesFailWithinTheTimeout) {
  struct Case {
    json settings;
    // Says whether the bad reply is to answer a click; otherwise the command sends only the menu
    // request.
    bool click;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{{"mode", "flood"}}, true, "did not answer within 250 ms"},
      {{{"mode", "entries"}, {"entries", 4097}}, false, "more than 4096 entries"},
      {{{"mode", "padding"}, {"entries", 9 << 20}}, false, "longer than"},
      {{{"mode", "echo"}}, false, "with an op instead of a reply"},
      {{{"mode", "menu-for-click"}}, true, "answered with a menu reply"},
      {{{"mode", "nul"}}, false, "NUL byte"},
  };
  for (const Case& c : cases) {
    control(c.settings);
    // Only the flood is meant to meet the deadline.
    const bool flood = c.settings["mode"] == "flood";
    // The generous ten seconds keep a slow machine from turning the expected error into a timeout.
    std::vector<std::string> arguments = {"--background", tree_.root(), "--timeout",
                                          flood ? "250" : "10000"};
    if (c.click) arguments.insert(arguments.end(), {"--click", "0", "--open"});
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult result = host(arguments);
    if (flood) {
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
    EXPECT_EQ(result.exitStatus, 1) << c.error;
    EXPECT_THAT(result.err, HasSubstr(c.error));
    EXPECT_EQ(result.err.rfind("ravelnook-host: ", 0), 0u) << result.err;
    // Even with --open, a failed exchange hands no link to gio.
    EXPECT_EQ(opened(), "") << c.error;
  }
  // Exactly at the limit the menu is accepted, so the failure above comes from the one entry more.
  control({{"mode", "entries"}, {"entries", 4096}});
  EXPECT_EQ(host({"--background", tree_.root()}).exitStatus, 0);
}

TEST_F(AgainstAHostileExtension, PathsAreResolvedAsTheKernelResolvesThem) {
  // other/link → ../real/sub, so other/link/../file.jpg is real/file.jpg,
  // not other/file.jpg, which exists too.
  tree_.file("real/sub/inner.jpg");
  const std::string real = tree_.file("real/file.jpg");
  tree_.file("other/file.jpg");
  // A relative link target counts from the folder holding the link, so ../real/sub is read from
  // other/ and leads to real/sub.
  ASSERT_EQ(symlink("../real/sub", (tree_.root() + "/other/link").c_str()), 0);
  const std::string echo = tree_.file(
      "echo-extension",
      "#!/bin/sh\nwhile read -r line; do printf '%s\\n' \"$line\" >&2; id=${line#*\\\"id\\\":};"
      " echo \"{\\\"id\\\":${id%%[,\\}]*},\\\"menu\\\":{\\\"items\\\":[]}}\"; done\n");
  chmod(echo.c_str(), 0755);
  const ProcessResult result =
      runProcess({"/bin/sh", "-c",
                  "cd \"$1\" && \"$2\" --extension \"$3\" --items other/link/../file.jpg "
                  "other/link ./other/link/. --appearance dark",
                  "sh", tree_.root(), RAVELNOOK_HOST_EXE, echo},
                 "", tree_.environment());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const json sent = json::parse(result.err);
  // A link that ends the path is not followed: other/link keeps its own name, with a slash because
  // it leads to a folder. In ./other/link/. the final dot lies beyond the link, so the link is
  // followed and gives real/sub.
  EXPECT_EQ(sent["selection"],
            json::array({fileURL(real), fileURL(tree_.root() + "/other/link", true),
                         fileURL(tree_.root() + "/real/sub", true)}));
  // The target comes from the first item after it was resolved, so it is real, not the other
  // folder its path began with.
  EXPECT_EQ(sent["target"], fileURL(tree_.root() + "/real", true));

  for (const auto& arguments :
       std::vector<std::vector<std::string>>{{"--items", ""},
                                             {"--items", "a", ""},
                                             {"--background", ""},
                                             {"--items", "a", "--target", ""}}) {
    const ProcessResult refused = host(arguments);
    // One empty path is enough to refuse the command, wherever it stands, even beside a good one.
    EXPECT_EQ(refused.exitStatus, 2) << arguments.back();
    EXPECT_THAT(refused.err, HasSubstr("empty")) << arguments.back();
  }
}

}  // namespace
}  // namespace ravelnook::runtimetest
