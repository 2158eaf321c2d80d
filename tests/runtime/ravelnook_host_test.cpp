// The ravelnook-host command: its arguments, the requests it sends, and the
// menu tree and links it prints.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>

#include "tests/runtime/runtime_support.h"

namespace ravelnook::runtimetest {
namespace {

using nlohmann::json;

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
  // An extension that answers each request with the request itself.
  TempTree tree;
  const std::string echo = tree.file("echo-extension", "#!/bin/sh\nexec cat\n");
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
  const json sent = json::parse(result.output);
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
  const json request = json::parse(background.output);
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

}  // namespace
}  // namespace ravelnook::runtimetest
