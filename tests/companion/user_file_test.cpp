// The user's file: the menu judged by the extension's decoder, the actions
// by the companion's rules, and one report in the check's words.
#include "companion/core/user_file.h"

#include <gtest/gtest.h>

#include <sstream>

namespace ravelnook::companion {
namespace {

// Feeds menu files held in strings to checkUserFile and looks at both the verdict and the report
// made from it. Most tests need just this verdict; report() runs the check again and renders its
// result as text. The rejected files each break a rule on the menu, on the actions or on how the
// two fit together, and the accepted ones mark where those rules end.
UserFileCheck check(std::string_view text) {
  return checkUserFile({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, nullptr);
}

// The report writer takes the file's bytes and a name beside the verdict. The name is just a label
// here, as nothing is read from disk.
std::string report(std::string_view text) {
  std::ostringstream out;
  writeUserFileReport(check(text),
                      {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                      "menu.json", out);
  return out.str();
}

// The last two entries have no command under "actions" because the companion handles those two
// itself. "terminal" is given for one action and left out for the other, so both forms are
// covered.
constexpr std::string_view kExample = R"({
  "menu": [
    {"title": "Convert to PNG", "action": "toPNG", "onlyKind": "image", "symbol": "photo", "onBackground": false},
    {"title": "Zip here", "action": "zipHere", "minItems": 1, "onBackground": false},
    {"title": "Remove Quarantine", "action": "removeQuarantine", "onBackground": false},
    {"title": "RavelNook Settings…", "action": "openSettings", "symbol": "gearshape", "onBackground": true}
  ],
  "actions": {
    "toPNG":   {"run": ["convert", "{path}", "{path}.png"]},
    "zipHere": {"run": ["zip", "-r", "{target}/archive.zip", "{paths}"], "terminal": true}
  }
})";

TEST(CompanionUserFile, TheExampleIsValidAndItsMenuIsWhatGetsPublished) {
  const UserFileCheck result = check(kExample);
  ASSERT_TRUE(result.valid()) << report(kExample);
  EXPECT_EQ(result.file->menu.size(), 4u);
  EXPECT_EQ(result.file->actions.at("zipHere").terminal, true);
  EXPECT_EQ(result.file->actions.at("toPNG").run,
            (std::vector<std::string>{"convert", "{path}", "{path}.png"}));
  // What gets published is the bare array, without the "menu" key around it and without the
  // commands.
  const auto menu = nlohmann::json::parse(result.file->menuBytes);
  ASSERT_TRUE(menu.is_array());
  EXPECT_EQ(menu[3]["title"], "RavelNook Settings…");
  EXPECT_NE(report(kExample).find("ready to publish"), std::string::npos);
}

TEST(CompanionUserFile, AMenuFailureIsWordedAsTheCheckWordsIt) {
  // The second entry lacks onBackground. Entries are counted from zero, so the report must name it
  // as [1].
  const std::string text = R"({"menu": [{"title": "A", "onBackground": false}, {"title": "B"}]})";
  EXPECT_FALSE(check(text).valid());
  const std::string words = report(text);
  EXPECT_NE(words.find("menu.json \"menu\": not a valid menu description:"), std::string::npos)
      << words;
  EXPECT_NE(words.find("[1]: \"onBackground\" is missing"), std::string::npos) << words;
}

TEST(CompanionUserFile, ASyntaxErrorPointsIntoTheFile) {
  const std::string words = report("{\"menu\": [\n  {\"title\": \"A\",}\n]}");
  EXPECT_NE(words.find("line 2"), std::string::npos) << words;
}

TEST(CompanionUserFile, RefusesFilesWhoseActionsCannotRun) {
  // The placeholder cases cover the unknown {file} and a command with both {path} and {paths}. The
  // first would run once per path and the second once for all of them, so no single way to run it
  // fits both.
  const char* const cases[] = {
      R"([])",                          // a bare description
      R"({"actions": {}})",             // no menu
      R"({"menu": [], "action": {}})",  // misspelt key
      R"({"menu": [], "actions": []})",
      R"({"menu": [{"title": "A", "action": "a", "onBackground": false}]})",  // no command for a
      R"({"menu": [{"title": "A", "action": "a", "onBackground": false}], "actions": {"a": {}}})",
      R"({"menu": [], "actions": {"a": {"run": "echo {path}"}}})",  // a shell line
      R"({"menu": [], "actions": {"a": {"run": []}}})",
      R"({"menu": [], "actions": {"a": {"run": ["echo", 1]}}})",
      R"({"menu": [], "actions": {"a": {"run": ["echo", "{file}"]}}})",
      R"({"menu": [], "actions": {"a": {"run": ["echo", "{path}", "{paths}"]}}})",
      R"({"menu": [], "actions": {"a": {"run": ["echo"], "terminal": "yes"}}})",
      R"({"menu": [], "actions": {"a": {"run": ["echo"], "shell": true}}})",
      R"({"menu": [], "actions": {"openSettings": {"run": ["echo"]}}})",  // built in
      R"({"menu": [{"title": "S", "onBackground": true, "children": [
           {"title": "A", "action": "deep", "onBackground": true}]}]})",  // at any depth
  };
  // A refusal must show in the verdict and in the words, so that the user is told that nothing was
  // published.
  for (const char* text : cases) {
    EXPECT_FALSE(check(text).valid()) << text;
    EXPECT_NE(report(text).find("not published"), std::string::npos) << report(text);
  }
}

TEST(CompanionUserFile, ActionsTheMenuCannotSendNeedNoCommand) {
  // A separator's and a submenu's action are never sent.
  EXPECT_TRUE(check(R"({"menu": [{"title": "-", "action": "x", "onBackground": false},
      {"title": "S", "action": "y", "onBackground": false,
       "children": [{"title": "R", "action": "removeQuarantine", "onBackground": false}]}]})")
                  .valid());
  // A command that the menu does not use is worth a warning but does not stop publishing. The
  // "$schema" key is accepted beside the two real ones.
  const UserFileCheck unused =
      check(R"({"$schema": "x", "menu": [], "actions": {"a": {"run": ["true"]}}})");
  EXPECT_TRUE(unused.valid());
  // Exactly one warning, so the "$schema" key adds none of its own.
  ASSERT_EQ(unused.warnings.size(), 1u);
}

}  // namespace
}  // namespace ravelnook::companion

namespace ravelnook::companion {
namespace {

// The starter text goes through the same check as a user's file, so a rule made stricter fails
// here until the starter text follows it.
TEST(CompanionUserFile, TheStarterFileIsValid) {
  EXPECT_TRUE(check(starterUserFile()).valid()) << report(starterUserFile());
}

}  // namespace
}  // namespace ravelnook::companion
