// Decoding the menu description into Item records: required keys, null as
// absent, wrong types, unknown keys, empty lists, order, and the failure
// value that names what went wrong.
#include "RavelNookFinder/config/item_decoding.h"

#include <gtest/gtest.h>

#include <string>

namespace ravelnook::config {
namespace {

// Hands the text over as bytes, without a terminating zero. The span only borrows them, which is
// enough for the temporary strings some tests pass, since those live until the call has returned.
Expected<std::vector<Item>, DecodingFailure> decode(std::string_view json) {
  return decodeItemList(std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()));
}

// Sets all nine fields of one entry. The parent has onBackground false and its child true, so a
// value taken from the wrong level would show.
TEST(ItemDecoding, DecodesEveryFieldOfAFullEntry) {
  auto items = decode(R"([{"title":"Images","action":"rotate","symbol":"photo","onBackground":false,
      "onlyKind":"image","onlyFolders":true,"onlyKinds":["image","video"],"minItems":2,
      "children":[{"title":"Rotate","action":"rotate","onBackground":true}]}])");
  // Stops the test on a failure, because value() is read next; the failure's own description is
  // printed.
  ASSERT_TRUE(items) << items.error().describe();
  ASSERT_EQ(items.value().size(), 1u);
  const Item& item = items.value()[0];
  EXPECT_EQ(item.title, "Images");
  EXPECT_EQ(item.action, "rotate");
  EXPECT_EQ(item.symbol, "photo");
  EXPECT_FALSE(item.onBackground);
  EXPECT_EQ(item.onlyKind, "image");
  EXPECT_EQ(item.onlyFolders, true);
  EXPECT_EQ(item.onlyKinds, (std::vector<std::string>{"image", "video"}));
  EXPECT_EQ(item.minItems, 2);
  // The optional is checked before it is dereferenced, and the size before the first child is
  // read.
  ASSERT_TRUE(item.children.has_value());
  ASSERT_EQ(item.children->size(), 1u);
  EXPECT_EQ((*item.children)[0].title, "Rotate");
  EXPECT_TRUE((*item.children)[0].onBackground);
}

TEST(ItemDecoding, NullAndMissingOptionalKeysAreAbsentAndEmptyListsStayPresent) {
  // The first entry spells out null for every optional key. The second mixes empty lists and an
  // empty string with keys that are left out altogether.
  auto items = decode(R"([
      {"title":"", "onBackground":true, "action":null, "symbol":null, "onlyKind":null,
       "onlyFolders":null, "onlyKinds":null, "minItems":null, "children":null},
      {"title":"b", "onBackground":false, "children":[], "onlyKinds":[], "action":""}])");
  ASSERT_TRUE(items) << items.error().describe();
  const Item& nulls = items.value()[0];
  EXPECT_EQ(nulls.title, "");
  // Comparing the whole record shows that a null leaves its field without a value, as if the key
  // were not there. The only set fields are the empty title and the fourth one, onBackground.
  EXPECT_EQ(nulls, (Item{"", {}, {}, true, {}, {}, {}, {}, {}}));
  const Item& empties = items.value()[1];
  // An empty list must be told from no list, so presence is checked before emptiness.
  ASSERT_TRUE(empties.children.has_value());
  EXPECT_TRUE(empties.children->empty());
  ASSERT_TRUE(empties.onlyKinds.has_value());
  EXPECT_TRUE(empties.onlyKinds->empty());
  // An optional without a value does not compare equal to "", so this also shows that the empty
  // action is present.
  EXPECT_EQ(empties.action, "");
}

TEST(ItemDecoding, OnlyTheExactKeyTextCountsAndOtherKeysAreIgnored) {
  auto items = decode(R"([{"title":"a","onBackground":true,"comment":{"x":[1,2]},
      "Title":"other","title ":"other","title\u0000":"other","":"other",
      "on_background":false,"onbackground":false,"minitems":"x","0":"x"}])");
  ASSERT_TRUE(items) << items.error().describe();
  // The title is still "a", onBackground still true and every other field without a value.
  EXPECT_EQ(items.value()[0], (Item{"a", {}, {}, true, {}, {}, {}, {}, {}}));
}

TEST(ItemDecoding, EmptyArrayIsAnEmptyListAndOrderIsKeptAtEveryLevel) {
  auto empty = decode("[]");
  // An empty array is a success holding no items, not a failure.
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty.value().empty());

  // Four distinct titles over two levels, so a swap among the children or the top-level entries
  // would change one of the checks below.
  auto items = decode(R"([{"title":"1","onBackground":true,"children":[
      {"title":"1a","onBackground":true},{"title":"1b","onBackground":true}]},
      {"title":"2","onBackground":true}])");
  ASSERT_TRUE(items);
  ASSERT_EQ(items.value().size(), 2u);
  EXPECT_EQ(items.value()[0].title, "1");
  EXPECT_EQ((*items.value()[0].children)[0].title, "1a");
  EXPECT_EQ((*items.value()[0].children)[1].title, "1b");
  EXPECT_EQ(items.value()[1].title, "2");
}

// minItems takes any number with an integral value in the signed 64-bit range.
TEST(ItemDecoding, MinItemsAcceptsIntegralNumbersInRange) {
  // The literal is JSON number text and `value` what it must decode to.
  struct Case {
    const char* literal;
    std::int64_t value;
  };
  // What counts is the value and not the spelling: 1.5e1 has a fraction and an exponent but is 15,
  // and -0.0 is 0. The two ends of the range must come out exactly; 9223372036854775807 has no
  // exact double, so decoding it by way of one would lose the last digit.
  for (const Case& c : {Case{"2", 2}, Case{"-5", -5}, Case{"0", 0}, Case{"2.0", 2},
                        Case{"1e2", 100}, Case{"-0.0", 0}, Case{"9223372036854775807", INT64_MAX},
                        Case{"-9223372036854775808", INT64_MIN}, Case{"1.5e1", 15}}) {
    // The literal is inserted without quotes, so the decoder meets a number and not a string.
    auto items =
        decode(std::string(R"([{"title":"a","onBackground":true,"minItems":)") + c.literal + "}]");
    ASSERT_TRUE(items) << c.literal << ": " << items.error().describe();
    EXPECT_EQ(items.value()[0].minItems, c.value) << c.literal;
  }
}

// One bad document and the failure it must give. `path` leads to the element at fault and is empty
// for the top-level value; `key` is none when the element itself has the wrong type; `index` is
// set only for a bad entry within a list of strings. For "onlyKinds":["image","pdf",null] that
// means path "[0]", key "onlyKinds" and index 2.
struct FailureCase {
  const char* name;
  const char* json;
  const char* path;
  std::optional<std::string> key;
  std::optional<std::size_t> index;
  JsonExpected expected;
  JsonFound found;
};

// Holds no state of its own; it ties the test below to the table of cases, whose names become the
// test names.
class ItemDecodingFailure : public ::testing::TestWithParam<FailureCase> {};

// Every case fails the whole list, and the failure names the element, the
// key and what was found.
TEST_P(ItemDecodingFailure, FailsTheWholeListAndSaysWhere) {
  const FailureCase& c = GetParam();
  auto items = decode(c.json);
  // Must stop here on an unexpected success, because error() is read next.
  ASSERT_FALSE(items) << c.name;
  const DecodingFailure& failure = items.error();
  // The same for the whole table, since each document is readable JSON with a wrong or missing
  // value. The other reason, kTooDeep, has its own test at the end.
  EXPECT_EQ(failure.reason, DecodingFailure::Reason::kWrongValue);
  // With several faults the order of the fields decides, not that of the text: in
  // {"minItems":"x","title":3} the title is reported although minItems is written first.
  EXPECT_EQ(failure.path, c.path);
  EXPECT_EQ(failure.key, c.key);
  EXPECT_EQ(failure.index, c.index);
  EXPECT_EQ(failure.expected, c.expected);
  // Numbers that cannot be a minItems are told apart: 2.5 is found as kFractionalNumber, while
  // 1e300 and 9223372036854775808, one above the largest 64-bit value, are kOutOfRange.
  EXPECT_EQ(failure.found, c.found);
}

// A valid element with just the two required keys, put before and after a bad one further down.
constexpr const char* kGood = R"({"title":"ok","onBackground":true})";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemDecodingFailure,
    ::testing::Values(
        FailureCase{"TopLevelObject", R"({"title":"a","onBackground":true})",
                    "", {}, {}, JsonExpected::kArray, JsonFound::kObject},
        FailureCase{"TopLevelString", R"("[]")",
                    "", {}, {}, JsonExpected::kArray, JsonFound::kString},
        FailureCase{"TopLevelNumber", "3",
                    "", {}, {}, JsonExpected::kArray, JsonFound::kNumber},
        FailureCase{"ElementNotObject", "[1]",
                    "[0]", {}, {}, JsonExpected::kObject, JsonFound::kNumber},
        FailureCase{"SecondLacksOnBackground", R"([{"title":"a","onBackground":true},{"title":"b"}])",
                    "[1]", "onBackground", {}, JsonExpected::kBoolean, JsonFound::kMissing},
        FailureCase{"OnBackgroundNull", R"([{"title":"a","onBackground":null}])",
                    "[0]", "onBackground", {}, JsonExpected::kBoolean, JsonFound::kNull},
        FailureCase{"TitleMissing", R"([{"onBackground":true}])",
                    "[0]", "title", {}, JsonExpected::kString, JsonFound::kMissing},
        FailureCase{"TitleNull", R"([{"title":null,"onBackground":true}])",
                    "[0]", "title", {}, JsonExpected::kString, JsonFound::kNull},
        FailureCase{"OnlyMisspelledTitle", R"([{"Title":"a","onBackground":true}])",
                    "[0]", "title", {}, JsonExpected::kString, JsonFound::kMissing},
        FailureCase{"DeepChildLacksTitle",
                    R"([{"title":"a","onBackground":true,"children":[{"title":"b","onBackground":true,
                        "children":[{"onBackground":true}]}]}])",
                    "[0].children[0].children[0]", "title", {}, JsonExpected::kString, JsonFound::kMissing},
        FailureCase{"ActionNumber", R"([{"title":"a","onBackground":true,"action":3}])",
                    "[0]", "action", {}, JsonExpected::kString, JsonFound::kNumber},
        FailureCase{"MinItemsString", R"([{"title":"a","onBackground":true,"minItems":"2"}])",
                    "[0]", "minItems", {}, JsonExpected::kInteger, JsonFound::kString},
        FailureCase{"MinItemsFraction", R"([{"title":"a","onBackground":true,"minItems":2.5}])",
                    "[0]", "minItems", {}, JsonExpected::kInteger, JsonFound::kFractionalNumber},
        FailureCase{"MinItemsAboveInt64", R"([{"title":"a","onBackground":true,"minItems":9223372036854775808}])",
                    "[0]", "minItems", {}, JsonExpected::kInteger, JsonFound::kOutOfRange},
        FailureCase{"MinItemsBelowInt64", R"([{"title":"a","onBackground":true,"minItems":-9223372036854775809}])",
                    "[0]", "minItems", {}, JsonExpected::kInteger, JsonFound::kOutOfRange},
        FailureCase{"MinItemsHugeExponent", R"([{"title":"a","onBackground":true,"minItems":1e300}])",
                    "[0]", "minItems", {}, JsonExpected::kInteger, JsonFound::kOutOfRange},
        FailureCase{"MinItemsBoolean", R"([{"title":"a","onBackground":true,"minItems":true}])",
                    "[0]", "minItems", {}, JsonExpected::kInteger, JsonFound::kBoolean},
        FailureCase{"OnlyFoldersString", R"([{"title":"a","onBackground":true,"onlyFolders":"yes"}])",
                    "[0]", "onlyFolders", {}, JsonExpected::kBoolean, JsonFound::kString},
        FailureCase{"OnBackgroundOne", R"([{"title":"a","onBackground":1}])",
                    "[0]", "onBackground", {}, JsonExpected::kBoolean, JsonFound::kNumber},
        FailureCase{"OnlyFoldersZero", R"([{"title":"a","onBackground":true,"onlyFolders":0}])",
                    "[0]", "onlyFolders", {}, JsonExpected::kBoolean, JsonFound::kNumber},
        FailureCase{"OnlyKindsSingleString", R"([{"title":"a","onBackground":true,"onlyKinds":"image"}])",
                    "[0]", "onlyKinds", {}, JsonExpected::kArray, JsonFound::kString},
        FailureCase{"OnlyKindsHoldsNull", R"([{"title":"a","onBackground":true,"onlyKinds":["image","pdf",null]}])",
                    "[0]", "onlyKinds", 2, JsonExpected::kString, JsonFound::kNull},
        FailureCase{"ChildrenObject", R"([{"title":"a","onBackground":true,"children":{}}])",
                    "[0]", "children", {}, JsonExpected::kArray, JsonFound::kObject},
        FailureCase{"ChildNotObject",
                    R"([{"title":"a","onBackground":true,"children":[{"title":"b","onBackground":true},"c"]}])",
                    "[0].children[1]", {}, {}, JsonExpected::kObject, JsonFound::kString},
        FailureCase{"FirstFailureInFieldOrder", R"([{"minItems":"x","title":3}])",
                    "[0]", "title", {}, JsonExpected::kString, JsonFound::kNumber}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(ItemDecoding, ValidElementsBeforeAFailureAreNotReturned) {
  // The second element lacks "onBackground": no partial list.
  auto items = decode(std::string("[") + kGood + R"(,{"title":"b"},)" + kGood + "]");
  // The good elements on either side of the bad one do not save the list.
  EXPECT_FALSE(items);
}

// Compares complete sentences, so a change of wording in describe() has to be made here as well.
TEST(ItemDecoding, FailureDescriptionsNameTheElementKeyAndWhatWasFound) {
  struct Case {
    const char* json;
    const char* description;
  };
  for (
      const Case& c : {
          // A missing key has a wording of its own, without "must be". The cases after it cover
          // the other forms: a path through children, an index placed after the key, an empty path
          // put into words as the top-level value, and an element at fault without any key.
          Case{R"([{"title":"a","onBackground":true},{"title":"b"}])",
               R"([1]: "onBackground" is missing)"},
          Case{
              R"([{"title":"a","onBackground":true,"children":[{"title":"b","onBackground":true,"minItems":"2"}]}])",
              R"([0].children[0]: "minItems" must be an integer, found a string)"},
          Case{R"([{"title":"a","onBackground":true,"onlyKinds":["a","b",null]}])",
               R"([0]: "onlyKinds"[2] must be a string, found null)"},
          Case{R"({})", "the top-level value must be an array, found an object"},
          Case{R"([true])", "[0] must be an object, found a boolean"},
      }) {
    auto items = decode(c.json);
    ASSERT_FALSE(items) << c.json;
    EXPECT_EQ(items.error().describe(), c.description);
  }
}

TEST(ItemDecoding, DecodesFromAParsedValueWithPathsRelativeToIt) {
  // The root is a single item and not a list. Its child has a number for a title and no
  // onBackground either.
  auto value = readJson(R"({"title":"a","onBackground":true,"children":[{"title":1}]})");
  ASSERT_TRUE(value);
  auto item = decodeItemFromJson(value.value());
  ASSERT_FALSE(item);
  // The path starts at the value handed in, so it has neither a leading "[0]" nor a dot before
  // "children".
  EXPECT_EQ(item.error().path, "children[0]");
  // The title comes before onBackground in field order, so it is the fault reported.
  EXPECT_EQ(item.error().key, "title");
}

// A value built in memory is not bounded by the reader; the decoder bounds
// itself instead of recursing without limit.
TEST(ItemDecoding, ValueNestedBeyondTheBoundFailsWithoutRecursingFurther) {
  // Built from the inside out: each round wraps the list so far as the children of one new entry
  // and puts that entry into a new list, giving 2000 levels of items.
  JsonValue value = JsonValue::array();
  for (int i = 0; i < 2000; ++i) {
    JsonValue entry = JsonValue::object();
    // Both required keys are valid at every level, which leaves the depth as the only thing that
    // can fail.
    entry["title"] = "x";
    entry["onBackground"] = true;
    // Moving avoids copying the whole tree in each round. `value` is then assigned a fresh array
    // before it is used again.
    entry["children"] = std::move(value);
    value = JsonValue::array();
    value.push_back(std::move(entry));
  }
  auto items = decodeItemListFromJson(value);
  ASSERT_FALSE(items);
  // The reason sets this apart from a wrong value, as nothing in the list has the wrong type.
  EXPECT_EQ(items.error().reason, DecodingFailure::Reason::kTooDeep);
}

}  // namespace
}  // namespace ravelnook::config
