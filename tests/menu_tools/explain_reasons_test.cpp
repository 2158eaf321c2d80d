// The words explain uses for each rule that hides an entry, and the listing.
#include <gtest/gtest.h>

#include <sstream>

#include "tools/menu/explain.h"

namespace ravelnook::menutool {
namespace {

using config::Item;
using menu::HidingRule;
using menu::MenuState;

// Sets nothing but onItems, so selectedKind, selectedKinds, selectedCount and quarantined keep the
// defaults MenuState gives them, and the background cases below rest on those.
MenuState background() {
  MenuState state;
  state.onItems = false;
  return state;
}

// Builds the state of a menu over selected items. selectedKind is filled only when there is
// exactly one kind and it is not "other": {"image"} gives "image", while {"image", "pdf"},
// {"other"} and {} leave it unset. The count is taken as given and not compared with the kinds, so
// {"image"} with 3 stands for three images.
MenuState selection(std::set<std::string> kinds, std::int64_t count, bool quarantined = false) {
  MenuState state;
  state.onItems = true;
  // Has to come before the move below, because kinds is still read here.
  if (kinds.size() == 1 && *kinds.begin() != "other") state.selectedKind = *kinds.begin();
  state.selectedKinds = std::move(kinds);
  state.selectedCount = count;
  state.quarantined = quarantined;
  return state;
}

// The item and state are the input; rule and reason are the expected answers, the reason compared
// word for word.
struct ReasonCase {
  std::string name;
  Item item;
  MenuState state;
  HidingRule rule;
  std::string reason;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name when a test
  // fails, instead of the raw bytes of the struct.
  friend void PrintTo(const ReasonCase& c, std::ostream* os) { *os << c.name; }
};

// Takes a plain function pointer, so a lambda passed here cannot capture. The title is set first,
// which lets fill replace it.
Item with(void (*fill)(Item&)) {
  Item item;
  item.title = "Entry";
  fill(item);
  return item;
}

class HidingReason : public testing::TestWithParam<ReasonCase> {};

TEST_P(HidingReason, NamesTheRuleAndWhatTheSelectionHas) {
  const ReasonCase& c = GetParam();
  const auto rule = menu::firstHidingRule(c.item, c.state);
  // An entry that no rule hides gives an empty result, which differs from every expected rule. The
  // assertion ends the test there, so the dereference below has a value to read.
  ASSERT_EQ(rule, c.rule);
  EXPECT_EQ(hidingReason(*rule, c.item, c.state), c.reason);
}

// The name of each case becomes part of its test's name, so it must be unique and hold only
// letters, digits and underscores. In the OnlyKinds case "image" is allowed and "pdf" is not, so
// the reason must name "pdf" alone.
INSTANTIATE_TEST_SUITE_P(
    Explain, HidingReason,
    testing::Values(
        ReasonCase{"OnBackgroundFalse", with([](Item&) {}), background(), HidingRule::kOnBackground,
                   "\"onBackground\" is false, and this is a folder-background menu"},
        ReasonCase{"OnlyKindOnBackground", with([](Item& i) {
                     // Without this the onBackground rule would hide the entry first, as in the
                     // case above, and onlyKind would never be reached.
                     i.onBackground = true;
                     i.onlyKind = "pdf";
                   }),
                   background(), HidingRule::kOnlyKind,
                   "onlyKind \"pdf\", but nothing is selected on a folder background"},
        ReasonCase{"OnlyKindMixed", with([](Item& i) { i.onlyKind = "pdf"; }),
                   selection({"image", "pdf"}, 2), HidingRule::kOnlyKind,
                   "onlyKind \"pdf\", but the selection has no single kind (it holds \"image\" and "
                   "\"pdf\")"},
        ReasonCase{"OnlyKindOther", with([](Item& i) { i.onlyKind = "other"; }),
                   selection({"other"}, 1), HidingRule::kOnlyKind,
                   "onlyKind \"other\", but the selected items are of no kind (\"other\")"},
        ReasonCase{"OnlyKindDiffers", with([](Item& i) { i.onlyKind = "pdf"; }),
                   selection({"image"}, 3), HidingRule::kOnlyKind,
                   "onlyKind \"pdf\" is not the selection's kind \"image\""},
        ReasonCase{"OnlyFolders", with([](Item& i) { i.onlyFolders = true; }),
                   selection({"archive"}, 1), HidingRule::kOnlyFolders,
                   "onlyFolders is true, but the selection's kind is \"archive\""},
        ReasonCase{"OnlyFoldersNothingSelected", with([](Item& i) { i.onlyFolders = true; }),
                   selection({}, 0), HidingRule::kOnlyFolders,
                   "onlyFolders is true, but nothing is selected"},
        ReasonCase{"OnlyKinds",
                   with([](Item& i) { i.onlyKinds = std::vector<std::string>{"image"}; }),
                   selection({"image", "pdf"}, 2), HidingRule::kOnlyKinds,
                   "onlyKinds [\"image\"] does not contain \"pdf\""},
        ReasonCase{"OnlyKindsEmpty", with([](Item& i) { i.onlyKinds.emplace(); }),
                   selection({"other"}, 1), HidingRule::kOnlyKinds,
                   "onlyKinds [] does not contain \"other\""},
        ReasonCase{"MinItems", with([](Item& i) { i.minItems = 2; }), selection({"pdf"}, 1),
                   HidingRule::kMinItems, "minItems 2, but 1 item is selected"},
        ReasonCase{"MinItemsOnBackground", with([](Item& i) {
                     // Needed again to get past the onBackground rule, so that minItems is the
                     // first rule to hide the entry.
                     i.onBackground = true;
                     i.minItems = 1;
                   }),
                   background(), HidingRule::kMinItems,
                   "minItems 1, but no items are selected on a folder background"},
        ReasonCase{"RemoveQuarantine", with([](Item& i) { i.action = "removeQuarantine"; }),
                   selection({"pdf"}, 4), HidingRule::kRemoveQuarantine,
                   "the action \"removeQuarantine\" is shown only when a selected item is "
                   "quarantined, and none is"}),
    [](const testing::TestParamInfo<ReasonCase>& info) { return info.param.name; });

TEST(ExplainListing, OneLinePerEntryIndentedByDepth) {
  Item hidden;
  hidden.title = "Images";
  hidden.onlyKinds = std::vector<std::string>{"image"};
  Item child;
  child.title = "Rotate";
  // The child has no rule that is met or broken on its own account in the listing; its line must
  // give the hidden parent as the cause.
  hidden.children = std::vector<Item>{child};
  Item separator;
  // This title alone makes the entry a separator, which the listing names by that word without
  // quoting a title.
  separator.title = "-";
  Item shown;
  shown.title = "Compress";
  std::ostringstream out;
  // The order here fixes the indices: "Compress" is [0], the separator [1] and "Images" [2]. The
  // selection holds only "pdf", so the onlyKinds of "Images" fails, and its child is indented by
  // two spaces with the path [2].children[0].
  writeVerdicts(verdictsFor({shown, separator, hidden}, selection({"pdf"}, 1)), out);
  EXPECT_EQ(out.str(),
            "[0] \"Compress\": shown\n"
            "[1] separator: shown\n"
            "[2] \"Images\": hidden: onlyKinds [\"image\"] does not contain \"pdf\"\n"
            "  [2].children[0] \"Rotate\": not shown: it is inside a submenu that is not shown\n");
}

}  // namespace
}  // namespace ravelnook::menutool
