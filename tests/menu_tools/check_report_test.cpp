// What `check` says about descriptions that do not decode: the failure line
// from the extension's decoder, the advice under it, and the fallback.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tools/menu/check.h"

namespace ravelnook::menutool {
namespace {

using ::testing::HasSubstr;

// The span points into `text` and copies nothing, so it must not outlive the string. A temporary
// made from a literal lasts until the end of the full expression, which covers a call that takes
// the span as an argument.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Checks `json` and returns the whole report as text. The same bytes go to both calls, so
// positions found by the check refer to the text that the report is given. No file is opened here:
// "menu.json" is just the name the expected texts start with.
std::string report(const std::string& json, bool published = false) {
  const CheckResult result = checkDescription(bytesOf(json), nullptr);
  std::ostringstream out;
  writeCheckReport(result, bytesOf(json), "menu.json", published, out);
  return out.str();
}

// One invalid description and the two pieces of text its report must contain.
struct FailureCase {
  std::string name;
  std::string json;
  // Matched as a whole line, without its indent of two spaces, so it must be complete.
  std::string failure;  // the line naming the failure
  // Matched from the start of a line but not to its end, so a long piece of advice may be cut
  // short here, as in TopLevelString, which stops after "[ {".
  std::string advice;   // a line of advice under it
  // googletest finds this by argument-dependent lookup and prints the name for a parameter, which
  // keeps failure output short where the JSON holds a thousand brackets.
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class FailureMessage : public testing::TestWithParam<FailureCase> {};

// Runs once for each case below and checks the report from the top down: heading, failure line,
// advice, and last the sentence on what the extension would show instead. Each report is built
// with `published` false, hence the "would".
TEST_P(FailureMessage, NamesTheFailureAndTheFix) {
  const FailureCase& c = GetParam();
  const std::string text = report(c.json);
  // rfind with position 0 can match only at the start, so this asks whether the report begins with
  // the heading.
  EXPECT_EQ(text.rfind("menu.json: not a valid menu description:\n", 0), 0u) << text;
  EXPECT_THAT(text, HasSubstr("\n  " + c.failure + "\n"));
  EXPECT_THAT(text, HasSubstr("\n  " + c.advice));
  EXPECT_THAT(
      text, HasSubstr("the extension would show only its built-in entry \"RavelNook Settings…\"."));
}

INSTANTIATE_TEST_SUITE_P(
    Check, FailureMessage,
    testing::Values(
        FailureCase{"MissingRequiredKey",
                    R"([{"title": "A", "onBackground": true}, {"title": "B"}])",
                    R"([1]: "onBackground" is missing)",
                    R"(every entry needs "onBackground": true to appear on folder backgrounds)"},
        FailureCase{
            "MissingTitleInsideSubmenu",
            R"([{"title": "A", "onBackground": true, "children": [{"onBackground": true}]}])",
            R"([0].children[0]: "title" is missing)",
            R"(every entry needs a "title" (exactly "-" for a separator).)"},
        FailureCase{
            "RequiredKeyInOtherCase", R"([{"title": "A", "onbackground": true}])",
            R"([0]: "onBackground" is missing)",
            R"(the entry has "onbackground"; keys are case-sensitive, so write "onBackground".)"},
        FailureCase{
            "RequiredKeyNull", R"([{"title": null, "onBackground": true}])",
            R"([0]: "title" must be a string, found null)",
            R"(null stands for a missing value, which is allowed only for optional keys; "title" is required.)"},
        FailureCase{"IntegerAsString", R"([{"title": "A", "onBackground": true, "minItems": "2"}])",
                    R"([0]: "minItems" must be an integer, found a string)",
                    "write the number without quotes: 2."},
        FailureCase{"IntegerWithFraction",
                    R"([{"title": "A", "onBackground": true, "minItems": 2.5}])",
                    R"([0]: "minItems" must be an integer, found a number with a fraction)",
                    R"("minItems" counts selected items: write a whole number, such as 2.)"},
        FailureCase{
            "IntegerOutOfRange",
            R"([{"title": "A", "onBackground": true, "minItems": 9223372036854775808}])",
            R"([0]: "minItems" must be an integer, found a number outside the signed 64-bit range)",
            "write a whole number from -9223372036854775808 to 9223372036854775807."},
        FailureCase{
            "KindListHoldsNull",
            R"([{"title": "A", "onBackground": true, "onlyKinds": ["image", "pdf", null]}])",
            R"([0]: "onlyKinds"[2] must be a string, found null)",
            R"(each element of "onlyKinds" is a kind name in double quotes, such as "image".)"},
        FailureCase{"KindListAsString",
                    R"([{"title": "A", "onBackground": true, "onlyKinds": "image"}])",
                    R"([0]: "onlyKinds" must be an array, found a string)",
                    R"(write a list, even of one kind: "onlyKinds": ["image"].)"},
        FailureCase{"BooleanAsQuotedWord", R"([{"title": "A", "onBackground": "true"}])",
                    R"([0]: "onBackground" must be true or false, found a string)",
                    "write true without quotes."},
        FailureCase{"BooleanAsNumber",
                    R"([{"title": "A", "onBackground": true, "onlyFolders": 1}])",
                    R"([0]: "onlyFolders" must be true or false, found a number)",
                    "write true or false, without quotes."},
        FailureCase{"TextAsNumber", R"([{"title": "A", "onBackground": true, "action": 3}])",
                    R"([0]: "action" must be a string, found a number)",
                    R"(put the text in double quotes: "3".)"},
        FailureCase{"ChildrenAsOneObject",
                    R"([{"title": "A", "onBackground": true, "children": {"title": "B"}}])",
                    R"([0]: "children" must be an array, found an object)",
                    R"(write a list, even of one entry: "children": [ {…} ].)"},
        FailureCase{
            "ElementNotAnObject", R"([{"title": "A", "onBackground": true}, 1])",
            "[1] must be an object, found a number",
            R"(each entry is an object, such as {"title": "Open", "onBackground": false}.)"},
        FailureCase{"OneEntryWithoutList", R"({"title": "A", "onBackground": true})",
                    "the top-level value must be an array, found an object",
                    "the description is a list of entries, even for one entry: put [ ] around it."},
        FailureCase{"TopLevelString", R"("menu")",
                    "the top-level value must be an array, found a string",
                    "the description is a list of entries: [ {"},
        FailureCase{
            "TrailingComma", "[\n  {\"title\": \"A\", \"onBackground\": true},\n]",
            "JSON syntax error at line 3, column 1 (byte 42): unexpected ']'; expected '[', "
            "'{', or a literal",
            "remove the comma before it: JSON allows no comma after the last element."},
        FailureCase{"Comment", "[ // entries\n]",
                    "JSON syntax error at line 1, column 3 (byte 2): invalid literal; last read: "
                    "'[ /'",
                    "JSON has no comments; remove it"},
        FailureCase{"SingleQuotes", "[{'title': 'A'}]",
                    "JSON syntax error at line 1, column 3 (byte 2): syntax error while parsing "
                    "object key - invalid literal; last read: '[{''; expected string literal",
                    "JSON strings and keys take double quotes, not single ones."},
        FailureCase{"EmptyText", " \n",
                    "JSON syntax error at line 2, column 1 (byte 2): unexpected end of input; "
                    "expected '[', '{', or a literal",
                    "the text is empty; an empty menu is written []."},
        FailureCase{"InvalidUTF8", "[{\"title\": \"caf\xe9\", \"onBackground\": true}]",
                    "invalid UTF-8 at line 1, column 16 (byte 15)", "save the file as UTF-8."},
        FailureCase{"TooDeep",
                    "[{\"title\": \"A\", \"onBackground\": true, \"x\": " + std::string(511, '[') +
                        std::string(511, ']') + "}]",
                    "arrays and objects nested deeper than 512 levels at line 1, column 554 (byte "
                    "553)",
                    "nest at most 512 arrays and objects, the top-level list included."}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// The word "tru" is found wrong at the character after it: two spaces and 34 characters precede
// the "}", so it stands in column 37, and with the 2 bytes of the first line it is byte 38. The
// caret line starts with a blank gutter as wide as "  2 | ", which keeps the columns aligned.
TEST(CheckReport, SyntaxErrorShowsTheLineWithACaretUnderTheColumn) {
  const std::string text = report("[\n  {\"title\": \"A\", \"onBackground\": tru}\n]");
  EXPECT_THAT(text, HasSubstr("at line 2, column 37 (byte 38)"));
  EXPECT_THAT(text, HasSubstr("  2 |   {\"title\": \"A\", \"onBackground\": tru}\n"
                              "    |                                     ^\n"));
}

// Four of the seven letters in the title take two bytes in UTF-8. The stray x is the 22nd
// character of the line but its 26th byte, so a caret placed by bytes would stand four columns too
// far right.
TEST(CheckReport, CaretCountsCharactersNotBytes) {
  const std::string text = report("[{\"title\": \"Ünïcødé\" x}]");
  EXPECT_THAT(text, HasSubstr("  1 | [{\"title\": \"Ünïcødé\" x}]\n"
                              "    |                      ^\n"));
}

// A and E are the top level, B and D lie at depth 1 and C at depth 2. The whole text is compared,
// so this also fixes the singular "1 entry" and rules out extra lines.
TEST(CheckReport, ValidDescriptionCountsEntriesAtEachDepth) {
  const std::string text = report(R"([
    {"title": "A", "onBackground": true, "children": [
      {"title": "B", "onBackground": true, "children": [{"title": "C", "onBackground": true}]},
      {"title": "D", "onBackground": true}]},
    {"title": "E", "onBackground": true}])");
  EXPECT_EQ(text,
            "menu.json: valid menu description.\n"
            "  top level: 2 entries\n"
            "  depth 1: 2 entries\n"
            "  depth 2: 1 entry\n");
}

// An empty list is a valid choice that removes even the built-in entry, whereas a description that
// fails to decode leaves that entry as the only one.
TEST(CheckReport, EmptyListIsValidAndSaysNothingIsAdded) {
  EXPECT_EQ(report("[]"),
            "menu.json: valid menu description, an empty list: the extension adds no entries at "
            "all, not even \"RavelNook Settings…\".\n");
}

// The number in the list makes the description invalid. With `published` set, the report states
// what the extension does now instead of what it would do.
TEST(CheckReport, PublishedDescriptionSaysTheExtensionIgnoresItNow) {
  const std::string text = report("[1]", /*published=*/true);
  EXPECT_THAT(text,
              HasSubstr("The extension ignores the whole published description and shows only its "
                        "built-in entry \"RavelNook Settings…\".\n"));
}

TEST(CheckReport, DecodesExactlyAsTheExtension) {
  // The first of a repeated key counts, as in the extension's reader.
  EXPECT_TRUE(checkDescription(bytesOf(R"([{"title": "A", "onBackground": true,
                                            "onBackground": "x"}])"),
                               nullptr)
                  .valid());
  // With the two values swapped, the string comes first and counts, and the later true does not
  // make up for it.
  EXPECT_FALSE(checkDescription(bytesOf(R"([{"title": "A", "onBackground": "x",
                                             "onBackground": true}])"),
                                nullptr)
                   .valid());
  // 2.0 and 1e2 are integers.
  const CheckResult integral =
      checkDescription(bytesOf(R"([{"title": "A", "onBackground": true, "minItems": 2.0},
                  {"title": "B", "onBackground": true, "minItems": 1e2}])"),
                       nullptr);
  // Must stop the test on failure, because the next lines dereference `items`.
  ASSERT_TRUE(integral.valid());
  EXPECT_EQ((*integral.items)[0].minItems, 2);
  EXPECT_EQ((*integral.items)[1].minItems, 100);
}

// The top level holds parent and leaf, and depth 1 holds parent's two children, which gives {2,
// 2}.
TEST(EntriesByDepth, CountsEveryLevelAndSkipsEmptySubmenus) {
  config::Item leaf;
  config::Item withEmpty;
  // Makes the list of children present but empty, unlike in `leaf`, where it stays unset. It must
  // not add a third count of 0.
  withEmpty.children.emplace();
  config::Item parent;
  parent.children = std::vector<config::Item>{leaf, withEmpty};
  EXPECT_EQ(entriesByDepth({parent, leaf}), (std::vector<std::size_t>{2, 2}));
  // No entries give no counts at all, not a single 0.
  EXPECT_TRUE(entriesByDepth({}).empty());
}

}  // namespace
}  // namespace ravelnook::menutool
