// The JSON reader's own rules: nesting bound, first key wins, UTF-8, a
// single value, and failures that say where in the text they are.
#include "RavelNookFinder/config/json_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "RavelNookFinder/config/item_decoding.h"

namespace ravelnook::config {
namespace {

using text::kMaxNestingDepth;

// Puts all the opening brackets first, so nested(2) is "[[]]" and the bracket that opens level n
// sits at byte n - 1. The offset checks below rely on that.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The span borrows the string's buffer, so it holds only while that string lives. A temporary
// passed at the call site lasts to the end of the full expression, which covers the decodeItemList
// call.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

TEST(JsonReader, NestingUpToTheBoundParsesAndOneDeeperFailsWithItsPosition) {
  EXPECT_TRUE(readJson(nested(kMaxNestingDepth)));
  auto tooDeep = readJson(nested(kMaxNestingDepth + 1));
  ASSERT_FALSE(tooDeep);
  EXPECT_EQ(tooDeep.error().reason, DecodingFailure::Reason::kTooDeep);
  ASSERT_TRUE(tooDeep.error().position);
  // The permitted brackets fill offsets 0 to kMaxNestingDepth - 1, so the first one too many is at
  // kMaxNestingDepth. Columns start at 1, hence the extra one below.
  EXPECT_EQ(tooDeep.error().position->byteOffset, kMaxNestingDepth);
  EXPECT_EQ(tooDeep.error().position->column, kMaxNestingDepth + 1);
}

TEST(JsonReader, DeepNestingInsideStringsAndObjectsIsCountedCorrectly) {
  // Brackets inside strings are not nesting; objects count like arrays.
  const std::string text =
      R"([")" + std::string(1000, '[') + R"(",{"a":)" + nested(kMaxNestingDepth - 2) + "}]";
  // The outer array and the object use two levels, so nested(kMaxNestingDepth - 2) lands exactly
  // on the bound. If the 1000 brackets in the string counted too, the depth would come out 1000
  // higher.
  EXPECT_TRUE(readJson(text)) << "exactly at the bound";
  const std::string deeper =
      R"([")" + std::string(1000, '[') + R"(",{"a":)" + nested(kMaxNestingDepth - 1) + "}]";
  auto failed = readJson(deeper);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().reason, DecodingFailure::Reason::kTooDeep);
  // 1009 is where the nested part starts: 2 bytes for [" then 1000 brackets, then 7 bytes for
  // ",{"a": before it. The next kMaxNestingDepth - 2 brackets still fit, and the one after them
  // fails.
  EXPECT_EQ(failed.error().position->byteOffset, 1009 + kMaxNestingDepth - 2);
}

// A description nested 100,000 levels deep neither crashes nor decodes.
TEST(JsonReader, HugelyDeepDescriptionFailsWithoutExhaustingTheStack) {
  std::string text;
  // Each round opens an array and an object and closes neither, so the text is also cut short.
  // Expecting kTooDeep rather than kSyntax shows that reading stops at the bound, long before the
  // end of the text.
  for (int i = 0; i < 100000; ++i) text += R"([{"title":"x","onBackground":true,"children":)";
  auto items = decodeItemList(bytesOf(text));
  ASSERT_FALSE(items);
  EXPECT_EQ(items.error().reason, DecodingFailure::Reason::kTooDeep);
}

TEST(JsonReader, RepeatedKeyKeepsTheFirstOccurrenceAndDropsLaterSubtrees) {
  // The second "a" holds an object with a key and arrays of its own, which must vanish as a whole.
  // "c" comes after the dropped values and shows that reading goes on at the right level.
  auto value = readJson(R"({"a":1,"b":[1,2],"a":{"x":[[2]]},"a":3,"c":true})");
  ASSERT_TRUE(value) << value.error().describe();
  EXPECT_EQ(value.value().size(), 3u);
  EXPECT_EQ(value.value()["a"], 1);
  EXPECT_EQ(value.value()["c"], true);

  // The item decoder sees the same rule: the first title wins, and the repeat is no error.
  auto items =
      decodeItemList(bytesOf(R"([{"title":"first","onBackground":true,"title":"second"}])"));
  ASSERT_TRUE(items);
  EXPECT_EQ(items.value()[0].title, "first");
  // A repeated required key with a bad value later does not matter either.
  EXPECT_TRUE(
      decodeItemList(bytesOf(R"([{"title":"a","onBackground":true,"onBackground":null}])")));
}

TEST(JsonReader, RepeatedKeysInALargeObjectKeepTheFirstToo) {
  std::string text = "{";
  // Each pair ends in a comma, the last one included, so the repeated keys can be appended as
  // plain text. They repeat one key from near the start and the very last one.
  for (int i = 0; i < 1000; ++i)
    text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  text += R"("k5":"late","k999":"late"})";
  auto value = readJson(text);
  ASSERT_TRUE(value);
  EXPECT_EQ(value.value().size(), 1000u);
  EXPECT_EQ(value.value()["k5"], 5);
  EXPECT_EQ(value.value()["k999"], 999);
}

TEST(JsonReader, KeysKeepTheOrderOfTheText) {
  auto value = readJson(R"({"zeta":1,"alpha":2,"mid":3})");
  ASSERT_TRUE(value);
  std::vector<std::string> keys;
  for (const auto& [key, member] : value.value().items()) keys.push_back(key);
  // Sorted keys would come out as alpha, mid, zeta.
  EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "alpha", "mid"}));
}

TEST(JsonReader, InvalidUTF8AnywhereFailsAndIsReportedAsSuch) {
  struct Case {
    std::string text;
    // Zero-based offset of the first byte of the bad sequence, not of the byte that reveals it:
    // the sequence cut short starts at 2, though only the quote at 4 breaks it.
    std::size_t offset;
  };
  for (const Case& c : {
           Case{"[\"a\xff\"]", 3}, Case{"[\"\xc0\xaf\"]", 2},  // overlong "/"
           Case{"[\"\xed\xa0\x80\"]", 2},                      // a UTF-16 surrogate
           Case{"[\"\xf4\x90\x80\x80\"]", 2},                  // above U+10FFFF
           Case{"[\"\xe2\x82\"]", 2},                          // cut short
           Case{"[1,\xc3\xa4]", 3},  // valid UTF-8 outside a string is a syntax error
       }) {
    auto value = readJson(c.text);
    ASSERT_FALSE(value);
    ASSERT_TRUE(value.error().position);
    EXPECT_EQ(value.error().position->byteOffset, c.offset);
  }
  // The loop compares positions only, because its cases fail for two different reasons. These two
  // lines pin one case of each.
  EXPECT_EQ(readJson(std::string("[\"a\xff\"]")).error().reason,
            DecodingFailure::Reason::kInvalidUTF8);
  EXPECT_EQ(readJson(std::string("[1,\xc3\xa4]")).error().reason, DecodingFailure::Reason::kSyntax);
  // A hex escape in C++ swallows every hex digit that follows. The R ends \x84 here; a letter from
  // A to F in its place would become part of the escape.
  EXPECT_TRUE(readJson(std::string("[\"\xc3\x84RCHIV \xf0\x9f\x93\xa6\"]")));
}

TEST(JsonReader, SyntaxErrorsGiveOffsetLineAndColumn) {
  struct Case {
    std::string text;
    std::size_t offset, line, column;
  };
  for (const Case& c : {
           Case{"", 0, 1, 1},
           Case{"[1,]", 3, 1, 4},
           Case{"[\n  {\"title\": tru}\n]", 17, 2, 16},  // where the literal breaks
           Case{"[1] [2]", 4, 1, 5},
           Case{"[\"\xc3\xa4\", }", 7, 1, 7},  // columns count characters
           Case{"[1", 2, 1, 3},
       }) {
    auto value = readJson(c.text);
    ASSERT_FALSE(value) << c.text;
    EXPECT_EQ(value.error().reason, DecodingFailure::Reason::kSyntax) << c.text;
    // Compares the optional itself, so a missing position fails the check instead of being
    // dereferenced.
    EXPECT_EQ(value.error().position, (TextPosition{c.offset, c.line, c.column})) << c.text;
    EXPECT_FALSE(value.error().detail.empty());
  }
}

TEST(JsonReader, SyntaxFailureDescribesItsPlace) {
  auto value = readJson("[1,]");
  ASSERT_FALSE(value);
  EXPECT_TRUE(
      value.error().describe().starts_with("JSON syntax error at line 1, column 4 (byte 3): "))
      << value.error().describe();
}

TEST(JsonReader, ByteOrderMarkIsSkippedAndCommentsAreNotJSON) {
  EXPECT_TRUE(readJson(std::string("\xef\xbb\xbf[]")));
  EXPECT_FALSE(readJson("[] // note"));
  EXPECT_FALSE(readJson("[1,2,]"));
  EXPECT_FALSE(readJson("[NaN]"));
  // A number too large for a double is refused by the reader itself.
  auto overflow = readJson("[1e400]");
  // 1e400 is well formed but beyond the largest double, about 1.8e308. The detail is compared in
  // full, so a change of wording breaks this line.
  ASSERT_FALSE(overflow);
  EXPECT_EQ(overflow.error().detail, "number overflow parsing '1e400'");
}

}  // namespace
}  // namespace ravelnook::config
