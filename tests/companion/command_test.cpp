// Placeholders: what a run vector becomes for a click, and which vectors
// the check refuses.
#include "companion/core/command.h"

#include <gtest/gtest.h>

#include "companion/core/link.h"

namespace ravelnook::companion {
namespace {

using Argv = std::vector<std::string>;

// The space in "a b" shows that a path isn't split into arguments. The file named "-n" is harmless
// as an argument because its full path starts with a slash.
ClickLink twoFiles() {
  ClickLink link;
  link.action = "a";
  link.target = "/home/u/dir";
  link.paths = {"/home/u/dir/a b", "/home/u/dir/-n"};
  link.at = "10,20";
  return link;
}

// Alternative 0 holds the vectors and 1 the error text. An error fails the test with that text and
// returns an empty list, so std::get can't throw.
std::vector<Argv> expanded(const Argv& run, const ClickLink& link) {
  auto result = expandCommand(run, link);
  EXPECT_TRUE(result.index() == 0) << (result.index() == 1 ? std::get<1>(result) : "");
  return result.index() == 0 ? std::get<0>(result) : std::vector<Argv>{};
}

TEST(CompanionCommand, PathRunsOncePerPathInTheLinksOrder) {
  EXPECT_EQ(expanded({"convert", "{path}", "{path}.png"}, twoFiles()),
            (std::vector<Argv>{{"convert", "/home/u/dir/a b", "/home/u/dir/a b.png"},
                               {"convert", "/home/u/dir/-n", "/home/u/dir/-n.png"}}));
}

TEST(CompanionCommand, PathsBecomesOneArgumentPerPath) {
  EXPECT_EQ(expanded({"zip", "-r", "{target}/archive.zip", "{paths}", "--", "x"}, twoFiles()),
            (std::vector<Argv>{{"zip", "-r", "/home/u/dir/archive.zip", "/home/u/dir/a b",
                                "/home/u/dir/-n", "--", "x"}}));
  // With no paths the argument disappears altogether; it doesn't become an empty string.
  ClickLink none = twoFiles();
  none.paths.clear();
  EXPECT_EQ(expanded({"ls", "{paths}"}, none), (std::vector<Argv>{{"ls"}}));
}

TEST(CompanionCommand, BracesTargetAndClickPoint) {
  // Doubled braces are literal ones: "{{{at}}}" reads as "{", the point, "}". "{{path}}" therefore
  // isn't a placeholder, and two paths still give one run.
  EXPECT_EQ(expanded({"echo", "{{{at}}}", "{{path}}", "--at={at}", "in {target}"}, twoFiles()),
            (std::vector<Argv>{{"echo", "{10,20}", "{path}", "--at=10,20", "in /home/u/dir"}}));
  ClickLink noPoint = twoFiles();
  noPoint.at.reset();
  EXPECT_EQ(expanded({"echo", "[{at}]"}, noPoint), (std::vector<Argv>{{"echo", "[]"}}));
}

TEST(CompanionCommand, AValueNeverBecomesAnOptionTheUserDidNotWrite) {
  ClickLink link = twoFiles();
  link.at = "-5,3";
  // A value that would start the argument with "-" is refused. After the written prefix "--point="
  // the same value is accepted.
  EXPECT_EQ(expandCommand({"echo", "{at}"}, link).index(), 1u);
  EXPECT_EQ(expanded({"echo", "--point={at}"}, link),
            (std::vector<Argv>{{"echo", "--point=-5,3"}}));
}

// Unlike {paths}, {path} needs at least one path, and {target} needs a target.
TEST(CompanionCommand, RefusesWhatTheLinkCannotFill) {
  ClickLink background = twoFiles();
  background.paths.clear();
  EXPECT_EQ(expandCommand({"convert", "{path}"}, background).index(), 1u);
  ClickLink noTarget = twoFiles();
  noTarget.target.reset();
  EXPECT_EQ(expandCommand({"zip", "{target}/a.zip", "{paths}"}, noTarget).index(), 1u);
}

TEST(CompanionCommand, TheCheckNamesEveryBadVector) {
  // Among these, the program may not be empty, a placeholder or a relative path, though an
  // absolute path passes below. {paths} must stand alone in its argument and can't be combined
  // with {path}.
  const std::vector<Argv> bad = {
      {},
      {""},
      {"{path}"},
      {"conv{{ert"},
      {"./script", "{path}"},
      {"bin/tool"},
      {"echo", "{file}"},
      {"echo", "{path"},
      {"echo", "a}b"},
      {"echo", "x{paths}"},
      {"echo", "{path}", "{paths}"},
  };
  for (const Argv& run : bad) {
    EXPECT_FALSE(commandProblems(run).empty()) << ::testing::PrintToString(run);
  }
  const std::vector<Argv> good = {
      {"zip", "-r", "{target}/archive.zip", "{paths}"},
      {"/usr/bin/convert", "{path}", "{path}.png"},
      {"echo", "{{}}", "{at}", ""},
  };
  for (const Argv& run : good) {
    EXPECT_TRUE(commandProblems(run).empty()) << ::testing::PrintToString(run);
  }
}

}  // namespace
}  // namespace ravelnook::companion
