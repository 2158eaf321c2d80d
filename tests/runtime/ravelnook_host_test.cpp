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

ProgramResult host(const TempTree& tree, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), RAVELNOOK_HOST_EXE);
  return runProgram(arguments, tree.environment());
}

int exitStatus(const ProgramResult& result) {
  return WIFEXITED(result.status) ? WEXITSTATUS(result.status) : -1;
}

TEST(RavelNookHost, BadArgumentsGiveAOneLineErrorAndStatusTwo) {
  TempTree tree;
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
    const ProgramResult result = host(tree, arguments);
    const std::string shown = arguments.empty() ? "(none)" : arguments.back();
    EXPECT_EQ(exitStatus(result), 2) << shown;
    EXPECT_TRUE(result.output.empty()) << shown;
    EXPECT_EQ(result.errors.rfind("ravelnook-host: ", 0), 0u) << result.errors;
    EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
  }
}

TEST(RavelNookHost, AMissingExtensionIsAClearError) {
  TempTree tree;
  const ProgramResult result =
      host(tree, {"--background", tree.root(), "--extension", tree.root() + "/nothing"});
  EXPECT_EQ(exitStatus(result), 1);
  EXPECT_EQ(result.errors,
            "ravelnook-host: no extension executable at " + tree.root() + "/nothing\n");
}

TEST(RavelNookHost, SendsAbsoluteFileURLsWithFoldersEndingInSlash) {
  // An extension that writes each request to its standard error (the
  // command's) and answers it with an empty menu.
  TempTree tree;
  const std::string echo = tree.file(
      "echo-extension",
      "#!/bin/sh\nwhile read -r line; do printf '%s\\n' \"$line\" >&2; id=${line#*\\\"id\\\":};"
      " echo \"{\\\"id\\\":${id%%[,\\}]*},\\\"menu\\\":{\\\"items\\\":[]}}\"; done\n");
  chmod(echo.c_str(), 0755);
  const std::string folder = tree.folder("My Folder");
  tree.file("My Folder/a&b.txt");
  const ProgramResult result =
      runProgram({"/bin/sh", "-c",
                  "cd \"$1\" && \"$2\" --json --extension \"$3\" --items 'a&b.txt' . missing.jpg "
                  "--appearance dark",
                  "sh", folder, RAVELNOOK_HOST_EXE, echo},
                 tree.environment());
  ASSERT_EQ(exitStatus(result), 0) << result.errors;
  const json sent = json::parse(result.errors);
  const std::string base = fileURL(folder);
  EXPECT_EQ(sent["kind"], 0);
  EXPECT_EQ(sent["selection"],
            json::array({base + "/a%26b.txt", base + "/", base + "/missing.jpg"}));
  EXPECT_EQ(sent["target"], base + "/");
  EXPECT_EQ(sent["appearance"], "NSAppearanceNameDarkAqua");

  const ProgramResult background = host(
      tree, {"--json", "--extension", echo, "--background", folder, "--mouse", "1.5,2", "--screen",
             "0,0,1920,1117", "--screen", "1920,0,800,600", "--appearance", "light"});
  ASSERT_EQ(exitStatus(background), 0) << background.errors;
  const json request = json::parse(background.errors);
  EXPECT_EQ(request["kind"], 1);
  EXPECT_FALSE(request.contains("selection"));
  EXPECT_EQ(request["target"], base + "/");
  EXPECT_EQ(request["mouse"], json::array({1.5, 2.0}));
  EXPECT_EQ(request["screens"], json::parse("[[0,0,1920,1117],[1920,0,800,600]]"));
  EXPECT_EQ(request["appearance"], "NSAppearanceNameAqua");
}

TEST(RavelNookHost, PrintsTheMenuAsATreeAndTheLinksOfAClick) {
  TempTree tree;
  publish(tree, R"([
    {"title": "Images", "onBackground": true, "children": [
      {"title": "Rotate", "action": "rotate", "onBackground": true},
      {"title": "-", "onBackground": true},
      {"title": "Flip", "action": "flip", "onBackground": true}]},
    {"title": "-", "onBackground": true},
    {"title": "Settings", "action": "openSettings", "symbol": "gearshape", "onBackground": true}
  ])");
  const ProgramResult result = host(tree, {"--background", tree.root(), "--click", "2"});
  ASSERT_EQ(exitStatus(result), 0) << result.errors;
  const std::string tree_text = result.output.substr(0, result.output.find("open "));
  EXPECT_EQ(tree_text.substr(0, tree_text.find("Settings")),
            "Images ▸\n  Rotate  [tag 0]\n  ---\n  Flip  [tag 1]\n---\n");
  EXPECT_NE(tree_text.find("Settings  [tag 2]  (image "), std::string::npos) << tree_text;
  EXPECT_NE(result.output.find("open ravelnook://click?action=openSettings&target=" +
                               fileURL(tree.root()).substr(7) + "  (activates)\n"),
            std::string::npos)
      << result.output;

  const ProgramResult nothing = host(tree, {"--background", tree.root(), "--click", "9"});
  EXPECT_EQ(exitStatus(nothing), 0) << nothing.errors;
  EXPECT_NE(nothing.output.find("the click opened nothing\n"), std::string::npos);
}

// The hostile stand-in extension of these tests, told what to do through a
// control file, and a `gio` on PATH that records what it is asked to open.
class AgainstAHostileExtension : public ::testing::Test {
 protected:
  void control(const json& settings) {
    std::ofstream(tree_.root() + "/control.json") << settings.dump();
  }
  ProgramResult host(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {RAVELNOOK_HOST_EXE, "--extension", HOSTILE_EXTENSION});
    std::vector<std::string> environment = tree_.environment();
    environment.push_back("RAVELNOOK_FAKE_CONTROL=" + tree_.root() + "/control.json");
    environment.push_back("PATH=" + bin_ + ":" + std::getenv("PATH"));
    return runProgram(arguments, environment);
  }
  std::string opened() {
    std::ifstream in(tree_.root() + "/opened");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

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
  const ProgramResult result = host({"--background", tree_.root(), "--click", "0", "--open"});
  ASSERT_EQ(exitStatus(result), 0) << result.errors;
  EXPECT_THAT(result.output, HasSubstr("open ravelnook://click?first\n"));
  EXPECT_THAT(result.output, Not(HasSubstr("second")));
  EXPECT_EQ(opened(), "open ravelnook://click?first\n");
  // The menu request's links and the click's three others, each request's
  // once, and never what they named.
  EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 2) << result.errors;
  EXPECT_THAT(result.errors, HasSubstr("ravelnook-host: dropped 3 links"));
  EXPECT_THAT(result.errors, Not(HasSubstr("passwd")));
  EXPECT_THAT(result.errors, Not(HasSubstr("example")));
}

TEST_F(AgainstAHostileExtension, RepliesThatBreakTheRulesFailWithinTheTimeout) {
  struct Case {
    json settings;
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
    std::vector<std::string> arguments = {"--background", tree_.root(), "--timeout",
                                          flood ? "250" : "10000"};
    if (c.click) arguments.insert(arguments.end(), {"--click", "0", "--open"});
    const auto start = std::chrono::steady_clock::now();
    const ProgramResult result = host(arguments);
    if (flood) {
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
    EXPECT_EQ(exitStatus(result), 1) << c.error;
    EXPECT_THAT(result.errors, HasSubstr(c.error));
    EXPECT_EQ(result.errors.rfind("ravelnook-host: ", 0), 0u) << result.errors;
    EXPECT_EQ(opened(), "") << c.error;
  }
  control({{"mode", "entries"}, {"entries", 4096}});
  EXPECT_EQ(exitStatus(host({"--background", tree_.root()})), 0);
}

TEST_F(AgainstAHostileExtension, PathsAreResolvedAsTheKernelResolvesThem) {
  // other/link → ../real/sub, so other/link/../file.jpg is real/file.jpg,
  // not other/file.jpg, which exists too.
  tree_.file("real/sub/inner.jpg");
  const std::string real = tree_.file("real/file.jpg");
  tree_.file("other/file.jpg");
  ASSERT_EQ(symlink("../real/sub", (tree_.root() + "/other/link").c_str()), 0);
  const std::string echo = tree_.file(
      "echo-extension",
      "#!/bin/sh\nwhile read -r line; do printf '%s\\n' \"$line\" >&2; id=${line#*\\\"id\\\":};"
      " echo \"{\\\"id\\\":${id%%[,\\}]*},\\\"menu\\\":{\\\"items\\\":[]}}\"; done\n");
  chmod(echo.c_str(), 0755);
  const ProgramResult result =
      runProgram({"/bin/sh", "-c",
                  "cd \"$1\" && \"$2\" --extension \"$3\" --items other/link/../file.jpg "
                  "other/link ./other/link/. --appearance dark",
                  "sh", tree_.root(), RAVELNOOK_HOST_EXE, echo},
                 tree_.environment());
  ASSERT_EQ(exitStatus(result), 0) << result.errors;
  const json sent = json::parse(result.errors);
  EXPECT_EQ(sent["selection"],
            json::array({fileURL(real), fileURL(tree_.root() + "/other/link", true),
                         fileURL(tree_.root() + "/real/sub", true)}));
  EXPECT_EQ(sent["target"], fileURL(tree_.root() + "/real", true));

  for (const auto& arguments :
       std::vector<std::vector<std::string>>{{"--items", ""},
                                             {"--items", "a", ""},
                                             {"--background", ""},
                                             {"--items", "a", "--target", ""}}) {
    const ProgramResult refused = host(arguments);
    EXPECT_EQ(exitStatus(refused), 2) << arguments.back();
    EXPECT_THAT(refused.errors, HasSubstr("empty")) << arguments.back();
  }
}

}  // namespace
}  // namespace ravelnook::runtimetest
