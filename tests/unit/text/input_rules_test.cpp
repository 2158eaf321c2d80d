// The shared input rules, on the inputs where readers most easily disagree:
// brackets inside strings, the edges of UTF-8, the edges of the int64 range.
#include "RavelNookFinder/text/input_rules.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace ravelnook::text {
namespace {

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(NestingScan, FindsTheBracketThatOpensOneLevelTooMany) {
  EXPECT_EQ(firstTooDeepBracket(nested(kMaxNestingDepth)), std::nullopt);
  EXPECT_EQ(firstTooDeepBracket(nested(kMaxNestingDepth + 1)), kMaxNestingDepth);
  EXPECT_EQ(firstTooDeepBracket(R"({"a":[{"b":[]}]})", 3), 11u) << "objects count like arrays";
  EXPECT_EQ(firstTooDeepBracket("[[]][[]]", 2), std::nullopt) << "closed levels are given back";
}

TEST(NestingScan, BracketsInsideStringsAndEscapesAreNotNesting) {
  const struct {
    const char* text;
    std::optional<std::size_t> tooDeep;
  } cases[] = {
      {R"(["[[[[", "{{{{"])", std::nullopt},
      {R"(["\"[[[["])", std::nullopt},  // an escaped quote does not end the string
      {R"(["\\", [[[]]]])", 8u},        // an escaped backslash does not escape the quote
      {R"(["a"] [[[]]])", 8u},          // the string ended, brackets count again
  };
  for (const auto& c : cases) EXPECT_EQ(firstTooDeepBracket(c.text, 2), c.tooDeep) << c.text;
}

TEST(Utf8, AcceptsWellFormedTextAndNamesTheFirstBadByte) {
  const struct {
    std::string text;
    std::optional<std::size_t> invalid;
  } cases[] = {
      {"", std::nullopt},
      {"plain ASCII", std::nullopt},
      {"\xC3\xA9t\xC3\xA9 \xE2\x80\xA6 \xF0\x9F\x98\x80", std::nullopt},
      {"\xF4\x8F\xBF\xBF", std::nullopt},  // U+10FFFF, the last code point
      {"ab\x80", 2u},                      // a lone continuation byte
      {"a\xC0\xAF", 1u},                   // overlong "/"
      {"\xE0\x9F\xBF", 0u},                // overlong below U+0800
      {"\xF0\x8F\xBF\xBF", 0u},            // overlong below U+10000
      {"x\xED\xA0\x80", 1u},               // a surrogate
      {"\xF4\x90\x80\x80", 0u},            // above U+10FFFF
      {"\xF5\x80\x80\x80", 0u},            // no such lead byte
      {"ok\xE2\x80", 2u},                  // cut short at the end
      {"\xE2(\xA1", 0u},                   // a continuation missing in the middle
  };
  for (const auto& c : cases) {
    EXPECT_EQ(firstInvalidUtf8(c.text), c.invalid) << testing::PrintToString(c.text);
    EXPECT_EQ(isValidUtf8(c.text), !c.invalid.has_value()) << testing::PrintToString(c.text);
  }
}

TEST(Utf8, LooksNoFurtherThanTheLimit) {
  EXPECT_EQ(firstInvalidUtf8("abc\xFF", 2), std::nullopt);
  EXPECT_EQ(firstInvalidUtf8("abc\xFF", 3), 3u);
}

TEST(UrlCharacters, SchemesStartWithALetterAndHoldOnlyTheirCharacters) {
  for (const char* scheme : {"file", "ravelnook", "a", "svn+ssh", "x-y.z", "H2"}) {
    EXPECT_TRUE(isValidScheme(scheme)) << scheme;
  }
  for (const char* scheme : {"", "2x", "+a", "a b", "a_b", "a:b", "caf\xC3\xA9"}) {
    EXPECT_FALSE(isValidScheme(scheme)) << scheme;
  }
}

TEST(UrlCharacters, UnreservedSubDelimitersAndHexDigits) {
  std::string unreserved, subDelimiters;
  for (int c = 0; c < 256; ++c) {
    if (isUnreserved(static_cast<char>(c))) unreserved += static_cast<char>(c);
    if (isSubDelimiter(static_cast<char>(c))) subDelimiters += static_cast<char>(c);
  }
  EXPECT_EQ(unreserved, "-.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz~");
  EXPECT_EQ(subDelimiters, "!$&'()*+,;=");
  EXPECT_EQ(hexDigitValue('0'), 0);
  EXPECT_EQ(hexDigitValue('9'), 9);
  EXPECT_EQ(hexDigitValue('a'), 10);
  EXPECT_EQ(hexDigitValue('F'), 15);
  EXPECT_EQ(hexDigitValue('g'), -1);
  EXPECT_EQ(hexDigitValue('\0'), -1);
}

TEST(Int64Range, TruncatesTowardZeroInsideTheRangeAndRefusesTheRest) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    std::optional<std::int64_t> truncated;
  } cases[] = {
      {0.0, 0},
      {-0.0, 0},
      {812.7, 812},
      {-3.9, -3},
      {-9223372036854775808.0, std::numeric_limits<std::int64_t>::min()},
      {9223372036854774784.0, 9223372036854774784},  // the largest double below 2^63
      {9223372036854775808.0, std::nullopt},         // 2^63
      {-9223372036854777856.0, std::nullopt},        // the next double below -2^63
      {kInfinity, std::nullopt},
      {-kInfinity, std::nullopt},
      {std::nan(""), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(truncatedToInt64(c.value), c.truncated) << c.value;
}

}  // namespace
}  // namespace ravelnook::text
