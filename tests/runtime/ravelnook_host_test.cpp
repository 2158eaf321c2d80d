// The ravelnook-host command: its arguments, the requests it sends, and the
// menu tree and links it prints.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>

#include "tests/runtime/runtime_support.h"

namespace ravelnook::runtimetest {
namespace {

using ::testing::HasSubstr;

using nlohmann::json;

ProcessResult host(const TempTree& tree, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), RAVELNOOK_HOST_EXE);
  return runProcess(arguments, "", tree.environment());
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
    const ProcessResult result = host(tree, arguments);
    const std::string shown = arguments.empty() ? "(none)" : arguments.back();
    EXPECT_EQ(result.exitStatus, 2) << shown;
    EXPECT_TRUE(result.out.empty()) << shown;
    EXPECT_EQ(result.err.rfind("ravelnook-host: ", 0), 0u) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
}

TEST(RavelNookHost, AMissingExtensionIsAClearError) {
  TempTree tree;
  const ProcessResult result =
      host(tree, {"--background", tree.root(), "--extension", tree.root() + "/nothing"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err, "ravelnook-host: no extension executable at " + tree.root() + "/nothing\n");
}

TEST(RavelNookHost, SendsAbsoluteFileURLsWithFoldersEndingInSlash) {
  // An extension that answers each request with the request itself.
  TempTree tree;
  const std::string echo = tree.file("echo-extension", "#!/bin/sh\nexec cat\n");
  chmod(echo.c_str(), 0755);
  const std::string folder = tree.folder("My Folder");
  tree.file("My Folder/a&b.txt");
  const ProcessResult result =
      runProcess({"/bin/sh", "-c",
                  "cd \"$1\" && \"$2\" --json --extension \"$3\" --items 'a&b.txt' . missing.jpg "
                  "--appearance dark",
                  "sh", folder, RAVELNOOK_HOST_EXE, echo},
                 "", tree.environment());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const json sent = json::parse(result.out);
  const std::string base = fileURL(folder);
  EXPECT_EQ(sent["kind"], 0);
  EXPECT_EQ(sent["selection"],
            json::array({base + "/a%26b.txt", base + "/", base + "/missing.jpg"}));
  EXPECT_EQ(sent["target"], base + "/");
  EXPECT_EQ(sent["appearance"], "NSAppearanceNameDarkAqua");

  const ProcessResult background = host(
      tree, {"--json", "--extension", echo, "--background", folder, "--mouse", "1.5,2", "--screen",
             "0,0,1920,1117", "--screen", "1920,0,800,600", "--appearance", "light"});
  ASSERT_EQ(background.exitStatus, 0) << background.err;
  const json request = json::parse(background.out);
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
  const ProcessResult result = host(tree, {"--background", tree.root(), "--click", "2"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const std::string tree_text = result.out.substr(0, result.out.find("open "));
  EXPECT_EQ(tree_text.substr(0, tree_text.find("Settings")),
            "Images ▸\n  Rotate  [tag 0]\n  ---\n  Flip  [tag 1]\n---\n");
  EXPECT_THAT(tree_text, HasSubstr("Settings  [tag 2]  (image "));
  EXPECT_THAT(result.out, HasSubstr("open ravelnook://click?action=openSettings&target=" +
                                    fileURL(tree.root()).substr(7) + "  (activates)\n"));

  const ProcessResult nothing = host(tree, {"--background", tree.root(), "--click", "9"});
  EXPECT_EQ(nothing.exitStatus, 0) << nothing.err;
  EXPECT_THAT(nothing.out, HasSubstr("the click opened nothing\n"));
}

}  // namespace
}  // namespace ravelnook::runtimetest
