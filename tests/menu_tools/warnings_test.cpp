// The warnings `check` gives for descriptions that decode but almost surely
// do not do what was meant.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "RavelNookFinder/config/item_decoding.h"
#include "tests/fakes/fake_platform.h"
#include "tools/menu/check.h"
#include "tools/menu/suggest.h"

namespace ravelnook::menutool {
namespace {

using ::testing::HasSubstr;

// Runs the check over the text of one description and returns the warnings alone. A description
// that does not decode is recorded as a failure together with its text, but the function still
// returns, because GoogleTest's fatal ASSERT macros need a void function. A test with a broken
// description can therefore fail twice: here and at its own count.
std::vector<Warning> warningsOf(const std::string& json,
                                platform::SymbolImages* symbols = nullptr) {
  // The span borrows the bytes of `json` without copying them, so the string has to stay alive and
  // unchanged during the check. Its length is that of the text, without the closing null byte. The
  // cast is needed because char and uint8_t are different types.
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(json.data()),
                                            json.size());
  const CheckResult result = checkDescription(bytes, symbols);
  EXPECT_TRUE(result.valid()) << json;
  return result.warnings;
}

// One row of the table below: a description that has to give exactly one warning, with the path
// and the full text expected of it. `name` becomes the end of the test's name, so it must be
// unique among the rows and hold only letters, digits and underscores.
struct WarningCase {
  std::string name;
  std::string json;
  std::string path;
  std::string message;
  // GoogleTest finds this by argument-dependent lookup and uses it when it prints the parameter;
  // without it a failure would show the struct as raw bytes.
  friend void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.name; }
};

class OneWarning : public testing::TestWithParam<WarningCase> {};

// The count is asserted before the first element is read, since indexing an empty vector is
// undefined. It also makes a row fail when the entry gets a second warning besides the expected
// one. The whole message is compared, so a change of wording in the checker has to be repeated in
// the table.
TEST_P(OneWarning, SaysWhatHappensAndWhatToDo) {
  const WarningCase& c = GetParam();
  const std::vector<Warning> warnings = warningsOf(c.json);
  ASSERT_EQ(warnings.size(), 1u) << c.json;
  EXPECT_EQ(warnings[0].path, c.path);
  EXPECT_EQ(warnings[0].message, c.message);
}

// Each row becomes a test of its own, such as
// Check/OneWarning.SaysWhatHappensAndWhatToDo/EmptyChildren. The raw strings end at the first
// closing parenthesis followed directly by a double quote; a text that contains this pair needs a
// delimiter of its own. Positions count from 0: "Movies" is the second kind in its list and is
// reported as "onlyKinds"[1], and entry C, the second child of the first entry, as
// [0].children[1]. The messages also agree in number: one rule "hides" the entry on backgrounds,
// two "hide" it.
INSTANTIATE_TEST_SUITE_P(
    Check, OneWarning,
    testing::Values(
        WarningCase{
            "UnknownKeyInOtherCase",
            R"([{"title": "A", "onBackground": false, "onlykind": "image"}])", "[0]",
            R"(unknown key "onlykind" is ignored; did you mean "onlyKind"? Keys are case-sensitive.)"},
        WarningCase{
            "UnknownKeyMisspelt", R"([{"title": "A", "onBackground": false, "minItem": 2}])", "[0]",
            R"(unknown key "minItem" is ignored; did you mean "minItems"? Keys are case-sensitive.)"},
        WarningCase{
            "UnknownKeyOtherWord", R"([{"title": "A", "onBackground": false, "submenu": []}])",
            "[0]",
            R"(unknown key "submenu" is ignored; did you mean "children"? Keys are case-sensitive.)"},
        WarningCase{"UnknownKeyUnlikeAny",
                    R"([{"title": "A", "onBackground": false, "comment": "x"}])", "[0]",
                    R"(unknown key "comment" is ignored.)"},
        WarningCase{
            "KindNameMisspelt", R"([{"title": "A", "onBackground": false, "onlyKind": "images"}])",
            "[0]",
            R"("onlyKind": "images" is not a kind name, so the entry is never shown; did you mean "image"? (the kinds are "folder", "archive", "pdf", "image", "video" and "audio"))"},
        WarningCase{
            "KindNameInListOtherWord",
            R"([{"title": "A", "onBackground": false, "onlyKinds": ["image", "Movies"]}])", "[0]",
            R"("onlyKinds"[1]: "Movies" is not a kind name and matches nothing; did you mean "video"? (the kinds are "folder", "archive", "pdf", "image", "video" and "audio", and "other" for items of none of them))"},
        WarningCase{
            "OnlyKindOther", R"([{"title": "A", "onBackground": false, "onlyKind": "other"}])",
            "[0]",
            R"("onlyKind": "other" never matches, so the entry is never shown: a selection of items of no kind has no single kind. Use "onlyKinds": ["other"] instead.)"},
        WarningCase{
            "ChildrenAndAction",
            R"([{"title": "A", "action": "a", "onBackground": false,
                         "children": [{"title": "B", "onBackground": false}]}])",
            "[0]",
            R"(the entry has "children", so it opens a submenu and its action "a" is never sent; move the action into one of its entries.)"},
        WarningCase{
            "EmptyChildren", R"([{"title": "A", "onBackground": false, "children": []}])", "[0]",
            R"("children" is an empty list, so the entry is never shown (a submenu needs at least one entry); leave "children" out to make it a plain entry.)"},
        WarningCase{
            "RemoveQuarantineOnBackground",
            R"([{"title": "A", "action": "removeQuarantine", "onBackground": true}])", "[0]",
            R"("onBackground" is true, but the action "removeQuarantine" (shown only while a selected item is quarantined) hides the entry on folder-background menus; it appears only in the menu of selected items.)"},
        WarningCase{
            "MinItemsOnBackground", R"([{"title": "A", "onBackground": true, "minItems": 1}])",
            "[0]",
            R"("onBackground" is true, but "minItems": 1 (0 items are selected there) hides the entry on folder-background menus; it appears only in the menu of selected items.)"},
        WarningCase{
            "SeveralRulesHideOnBackground",
            R"([{"title": "A", "onBackground": true, "onlyKind": "pdf", "minItems": 2}])", "[0]",
            R"("onBackground" is true, but "onlyKind" (no item has a kind there) and "minItems": 2 (0 items are selected there) hide the entry on folder-background menus; it appears only in the menu of selected items.)"},
        WarningCase{
            "BackgroundOnlyEntryWithMinItems",
            // onlyKinds [] passes only an empty selection: an entry for backgrounds.
            R"([{"title": "A", "action": "a", "onBackground": true, "onlyKinds": [],
                         "minItems": 1}])",
            "[0]",
            R"(no selection of items meets "onlyKinds": [] and "minItems": 1 together, and "minItems": 1 (0 items are selected there) hides it on folder-background menus, so the entry is never shown.)"},
        WarningCase{
            "ContradictoryConditions",
            R"([{"title": "A", "action": "a", "onBackground": false, "onlyKind": "pdf",
                         "onlyFolders": true}])",
            "[0]",
            R"(no selection of items meets "onlyKind": "pdf" and "onlyFolders": true together, and "onBackground" is false, so the entry is never shown.)"},
        WarningCase{
            "SubmenuWithoutBackgroundEntries",
            R"([{"title": "A", "onBackground": true,
                         "children": [{"title": "B", "action": "b", "onBackground": false}]}])",
            "[0]",
            R"("onBackground" is true, but none of its entries has "onBackground": true (each entry has its own; it is not inherited), so the submenu is empty and left out on folder-background menus.)"},
        WarningCase{
            "SeparatorWithIgnoredKeys",
            R"([{"title": "-", "onBackground": false, "action": "a", "minItems": 2}])", "[0]",
            R"(the title "-" makes this entry a separator, which ignores "action" and "minItems"; give it another title to make it an entry.)"},
        WarningCase{
            "AlmostASeparator", R"([{"title": " - ", "onBackground": false}])", "[0]",
            R"(the title " - " makes an ordinary entry, not a separator; a separator's title is exactly "-".)"},
        WarningCase{
            "InsideASubmenu",
            R"([{"title": "A", "onBackground": false, "children": [
                         {"title": "B", "onBackground": false},
                         {"title": "C", "onBackground": false, "onlyKind": "vidoe"}]}])",
            "[0].children[1]",
            R"("onlyKind": "vidoe" is not a kind name, so the entry is never shown; did you mean "video"? (the kinds are "folder", "archive", "pdf", "image", "video" and "audio"))"}),
    [](const testing::TestParamInfo<WarningCase>& info) { return info.param.name; });

// Holds the near misses that must stay silent. "other" is fine in "onlyKinds", though as
// "onlyKind" it gets a warning. "minItems": 0 does not hide an entry on a background, where 0
// items are selected, while 1 does. "removeQuarantine" is fine once "onBackground" is false, and a
// null "onlyKind" or "minItems" counts as no condition. A new warning that fires on one of these
// entries fails here.
TEST(Warnings, NoneForAnOrdinaryDescription) {
  EXPECT_TRUE(warningsOf(R"([
    {"title": "Compress", "action": "compress", "onBackground": false, "minItems": 2},
    {"title": "-", "onBackground": false},
    {"title": "Images", "onBackground": false, "onlyKinds": ["image", "other"],
     "children": [{"title": "Rotate", "action": "rotate", "onBackground": false}]},
    {"title": "Unquarantine", "action": "removeQuarantine", "onBackground": false},
    {"title": "Folder tools", "onBackground": true, "onlyFolders": true, "action": "f", "minItems": 0},
    {"title": "RavelNook Settings…", "action": "openSettings", "onBackground": true,
     "onlyKind": null, "minItems": null}])")
                  .empty());
}

// The inner entry has three titles, B, C and D, and still gets one warning: repeats are reported
// once for a key, not once for each extra copy. The path shows that the entry inside the submenu
// is meant, not the one around it.
TEST(Warnings, KeyWrittenTwiceAtAnyDepth) {
  const auto warnings = warningsOf(R"([{"title": "A", "onBackground": false, "children": [
      {"title": "B", "title": "C", "onBackground": false, "title": "D"}]}])");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].path, "[0].children[0]");
  EXPECT_EQ(warnings[0].message,
            "the key \"title\" is written more than once; the extension reads only the first and "
            "ignores the others (editors and validators often read the last instead).");
}

// The same message as in the row ChildrenAndAction, with a sentence added, because this action
// also carries a condition for showing the entry, and that condition holds even though the action
// is never sent. "onBackground" is false so that the warning about folder backgrounds stays out of
// the count.
TEST(Warnings, RemoveQuarantineOnASubmenuStillHidesIt) {
  const auto warnings = warningsOf(R"([{"title": "A", "action": "removeQuarantine",
      "onBackground": false, "children": [{"title": "B", "onBackground": false}]}])");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].message,
            "the entry has \"children\", so it opens a submenu and its action "
            "\"removeQuarantine\" is never sent; move the action into one of its entries. It "
            "still hides the entry unless a selected item is quarantined.");
}

// "onBackground": true with a "minItems" above 0 gets a warning when it stands alone, as the row
// MinItemsOnBackground shows. Here it must not be added, so the count of one is the real point of
// the test.
TEST(Warnings, OneNeverShownWarningPerEntry) {
  // "other" can never be the single kind, and a background has none: the
  // kind warning says it all, with no second account of the same fact.
  const auto warnings =
      warningsOf(R"([{"title": "A", "onBackground": true, "onlyKind": "other", "minItems": 2}])");
  ASSERT_EQ(warnings.size(), 1u);
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // that the message begins with this text; otherwise the result is npos.
  EXPECT_EQ(warnings[0].message.rfind("\"onlyKind\": \"other\" never matches", 0), 0u);
}

// The fake decides which symbols exist, so the result does not depend on the artwork installed
// where the test runs. The entry with the known symbol comes first: the path [1] then proves that
// the warning belongs to the second entry and that a symbol which is found stays silent.
TEST(Warnings, SymbolWithoutArtworkOnThisMachine) {
  fakes::FakeSymbolImages symbols;  // knows "gearshape" only
  const auto warnings = warningsOf(R"([
    {"title": "A", "symbol": "gearshape", "onBackground": true},
    {"title": "B", "symbol": "gearshap", "onBackground": true}])",
                                   &symbols);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].path, "[1]");
  EXPECT_EQ(warnings[0].message,
            "there is no artwork for the symbol \"gearshap\" on this machine, so the entry is "
            "shown without an image.");
}

// In an ordinary submenu the kind "bogus" would get a warning of its own, as "vidoe" does in the
// row InsideASubmenu. A count of one therefore shows that the check does not go into a separator's
// children.
TEST(Warnings, SeparatorsAreNotLookedIntoAndNothingElseOfThemIsJudged) {
  // A separator's children are never built, so nothing inside them is
  // reported, and its symbol is never asked for.
  fakes::FakeSymbolImages symbols;
  const auto warnings = warningsOf(R"([{"title": "-", "onBackground": true, "symbol": "nope",
      "children": [{"title": "B", "onBackground": false, "onlyKind": "bogus"}]}])",
                                   &symbols);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_THAT(warnings[0].message, HasSubstr("ignores \"symbol\" and \"children\""));
  // A missing artwork warning alone could also mean that the symbol was looked up and the result
  // thrown away. The empty record of lookups shows that it was not asked for.
  EXPECT_TRUE(symbols.symbolLookups.empty());
}

// An entry comes before its children, and its children before the next entry beside it. Going
// level by level would give [0], [1], [0].children[0] instead and fail on the second path.
TEST(Warnings, ComeInEntryOrderDepthFirst) {
  const auto warnings = warningsOf(R"([
    {"title": "A", "onBackground": false, "x": 1, "children": [
      {"title": "B", "onBackground": false, "y": 1}]},
    {"title": "C", "onBackground": false, "z": 1}])");
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_EQ(warnings[0].path, "[0]");
  EXPECT_EQ(warnings[1].path, "[0].children[0]");
  EXPECT_EQ(warnings[2].path, "[1]");
}

// These suggestions cannot come from spelling alone: "icon" is nothing like "symbol", and "items"
// is closer to "minItems" than to "children". The four warnings belong to one entry and come in
// the order in which its keys are written, which the indexes below rely on.
TEST(Warnings, SuggestsKeysForWordsPeopleUseInstead) {
  const auto warnings = warningsOf(R"([{"title": "A", "onBackground": false, "kinds": ["pdf"],
      "kind": "pdf", "icon": "star", "items": []}])");
  ASSERT_EQ(warnings.size(), 4u);
  EXPECT_THAT(warnings[0].message, HasSubstr("\"kinds\" is ignored; did you mean \"onlyKinds\"?"));
  EXPECT_THAT(warnings[1].message, HasSubstr("\"kind\" is ignored; did you mean \"onlyKind\"?"));
  EXPECT_THAT(warnings[2].message, HasSubstr("\"icon\" is ignored; did you mean \"symbol\"?"));
  EXPECT_THAT(warnings[3].message, HasSubstr("\"items\" is ignored; did you mean \"children\"?"));
}

// "ONLYKIND" must give "onlyKind" although "onlyKinds" is only one letter longer, so a match that
// differs in case alone has to win. "onlyKnids" is one swap away from "onlyKinds" but two edits
// from "onlyKind".
TEST(NearestName, MatchesCaseSeparatorsAndSmallTyposOnly) {
  const std::string_view keys[] = {"title", "onBackground", "onlyKind", "onlyKinds", "minItems"};
  EXPECT_EQ(nearestName("on_background", keys), "onBackground");
  EXPECT_EQ(nearestName("ONLYKIND", keys), "onlyKind");
  EXPECT_EQ(nearestName("onlyKnids", keys), "onlyKinds");  // a swap is one edit
  EXPECT_EQ(nearestName("titel", keys), "title");
  EXPECT_EQ(nearestName("tile", keys), "title");
  // Even the shortest key, "title", is five edits away from "xy". A name that is far from every
  // key gets no suggestion, rather than the least bad one.
  EXPECT_EQ(nearestName("xy", keys), std::nullopt);
  EXPECT_EQ(nearestName("comment", keys), std::nullopt);
  // Two real keys are a single edit apart, so a bound on the distance is not enough to choose
  // between them; the nearer one has to be picked.
  EXPECT_EQ(editDistance("onlyKind", "onlyKinds"), 1u);
}

}  // namespace
}  // namespace ravelnook::menutool
