// make: visibility rules, separators, submenus and their tidying, and the
// depth-first tags of the action table.
#include "RavelNookFinder/menu/make.h"

#include <gtest/gtest.h>

#include "RavelNookFinder/menu/visibility.h"
#include "tests/fakes/fake_platform.h"

namespace ravelnook::menu {
namespace {

using config::Item;
using platform::MenuItem;

// Count and kinds are given separately: {"image"} with 2 means two images. A selection of mixed
// kinds passes nullopt as its single kind but still lists each kind in the set.
MenuState selected(std::optional<std::string> kind, std::set<std::string> kinds, std::int64_t count,
                   bool quarantined = false) {
  MenuState state;
  state.onItems = true;
  state.selectedKind = std::move(kind);
  state.selectedKinds = std::move(kinds);
  state.selectedCount = count;
  state.quarantined = quarantined;
  return state;
}

// The selection fields keep their defaults, so no kind is selected and a minItems of 1 isn't
// reached on a background.
MenuState background() {
  MenuState state;
  state.onItems = false;
  state.clickPoint = "10,20";
  return state;
}

// Neither action nor children are set, so the result is a plain entry that can't be clicked.
// onBackground defaults to false, which hides it on backgrounds.
Item entry(std::string title, bool onBackground = false) {
  Item item;
  item.title = std::move(title);
  item.onBackground = onBackground;
  return item;
}

Item clickable(std::string title, std::string action, bool onBackground = false) {
  Item item = entry(std::move(title), onBackground);
  item.action = std::move(action);
  return item;
}

// Always sets children, even to an empty list. submenu("Empty", {}) is therefore a submenu without
// entries, not an ordinary item.
Item submenu(std::string title, std::vector<Item> children, bool onBackground = false) {
  Item item = entry(std::move(title), onBackground);
  item.children = std::move(children);
  return item;
}

class Make : public ::testing::Test {
 protected:
  // make() under `state`, appending to `actions`.
  std::unique_ptr<MenuItem> make(const Item& item, const MenuState& state) {
    // The fixture's action table is handed to each call and never cleared in between, so tags run
    // on from one make to the next within a test. The qualified name is needed because this member
    // hides the free function.
    return menu::make(item, state, actions, {symbols, application, preferences});
  }
  // The titles of a submenu's items, "-" for separators.
  static std::vector<std::string> titles(const platform::Menu& menu) {
    std::vector<std::string> result;
    for (const auto& item : menu.itemArray()) {
      result.push_back(item->isSeparatorItem() ? "-" : item->title());
    }
    return result;
  }

  fakes::FakeSymbolImages symbols;
  fakes::FakeApplication application;
  fakes::FakePreferences preferences;
  // A tag is an index into this table: the item with tag n performs actions[n].
  std::vector<std::string> actions;
};

struct VisibilityCase {
  const char* name;
  Item item;
  MenuState state;
  bool shown;
};

TEST_F(Make, VisibilityRules) {
  // Takes the item by value, so each case changes a copy of its own and can be written as a single
  // expression.
  auto with = [](Item item, auto change) {
    change(item);
    return item;
  };
  const MenuState images = selected("image", {"image"}, 2);
  const MenuState oneImage = selected("image", {"image"}, 1);
  const MenuState folders = selected("folder", {"folder"}, 2);
  const MenuState folderAndFile = selected(std::nullopt, {"folder", "other"}, 2);
  const MenuState imageAndVideo = selected(std::nullopt, {"image", "video"}, 2);
  // One item of kind "other" has no single kind to match. That is why onlyKind "other" hides the
  // entry, while onlyKinds with "other" in its list shows it.
  const MenuState noKind = selected(std::nullopt, {"other"}, 1);
  // Nothing selected, yet still a request for items. It tells an empty selection apart from a
  // background.
  const MenuState nothing = selected(std::nullopt, {}, 0);
  const MenuState quarantined = selected("archive", {"archive"}, 1, true);

  const VisibilityCase cases[] = {
      {"plain entry on items", entry("A"), images, true},
      {"onBackground false on background", entry("A"), background(), false},
      {"onBackground true on background", entry("A", true), background(), true},
      {"separator gated on background", entry("-"), background(), false},
      {"separator ignores its constraints",
       with(entry("-"),
            [](Item& i) {
              // Either constraint would hide an ordinary entry here, with two images selected. For
              // a separator only onBackground counts.
              i.minItems = 99;
              i.onlyKind = "pdf";
            }),
       images, true},
      {"onlyKind matches", with(entry("A"), [](Item& i) { i.onlyKind = "image"; }), images, true},
      {"onlyKind differs", with(entry("A"), [](Item& i) { i.onlyKind = "pdf"; }), images, false},
      {"onlyKind with mixed kinds", with(entry("A"), [](Item& i) { i.onlyKind = "image"; }),
       imageAndVideo, false},
      {"onlyKind on background", with(entry("A", true), [](Item& i) { i.onlyKind = "folder"; }),
       background(), false},
      {"onlyKind other never matches", with(entry("A"), [](Item& i) { i.onlyKind = "other"; }),
       noKind, false},
      {"onlyFolders with folders", with(entry("A"), [](Item& i) { i.onlyFolders = true; }), folders,
       true},
      {"onlyFolders with folder and file", with(entry("A"), [](Item& i) { i.onlyFolders = true; }),
       folderAndFile, false},
      {"onlyFolders false hides nothing", with(entry("A"), [](Item& i) { i.onlyFolders = false; }),
       images, true},
      {"onlyFolders on background", with(entry("A", true), [](Item& i) { i.onlyFolders = true; }),
       background(), true},
      {"onlyKinds covers all",
       with(entry("A"),
            [](Item& i) {
              // The rule asks whether each selected kind is in the list, so order and the repeated
              // "image" make no difference. It also explains why an empty selection passes any
              // list, even an empty one.
              i.onlyKinds = std::vector<std::string>{"video", "image", "image"};
            }),
       imageAndVideo, true},
      {"onlyKinds misses one",
       with(entry("A"), [](Item& i) { i.onlyKinds = std::vector<std::string>{"image"}; }),
       imageAndVideo, false},
      {"onlyKinds with no kind",
       with(entry("A"), [](Item& i) { i.onlyKinds = std::vector<std::string>{"image"}; }), noKind,
       false},
      {"onlyKinds listing other",
       with(entry("A"), [](Item& i) { i.onlyKinds = std::vector<std::string>{"other"}; }), noKind,
       true},
      {"onlyKinds with empty selection",
       with(entry("A"), [](Item& i) { i.onlyKinds = std::vector<std::string>{"pdf"}; }), nothing,
       true},
      {"empty onlyKinds with a selection",
       with(entry("A"), [](Item& i) { i.onlyKinds = std::vector<std::string>{}; }), images, false},
      {"empty onlyKinds with empty selection",
       with(entry("A"), [](Item& i) { i.onlyKinds = std::vector<std::string>{}; }), nothing, true},
      {"onlyKinds on background",
       with(entry("A", true), [](Item& i) { i.onlyKinds = std::vector<std::string>{}; }),
       background(), true},
      {"minItems reached", with(entry("A"), [](Item& i) { i.minItems = 2; }), images, true},
      {"minItems missed", with(entry("A"), [](Item& i) { i.minItems = 2; }), oneImage, false},
      {"minItems zero", with(entry("A"), [](Item& i) { i.minItems = 0; }), nothing, true},
      {"minItems negative", with(entry("A"), [](Item& i) { i.minItems = INT64_MIN; }), nothing,
       true},
      {"minItems on background", with(entry("A", true), [](Item& i) { i.minItems = 1; }),
       background(), false},
      {"removeQuarantine when quarantined", clickable("Unquarantine", "removeQuarantine"),
       quarantined, true},
      {"removeQuarantine when not", clickable("Unquarantine", "removeQuarantine"), images, false},
      {"removeQuarantine on background", clickable("Unquarantine", "removeQuarantine", true),
       background(), false},
      {"other action names are not tested", clickable("X", "RemoveQuarantine"), images, true},
  };
  for (const VisibilityCase& c : cases) {
    // A null result means hidden. Shown clickable entries leave their actions in the shared table,
    // which doesn't matter here because no tag is looked at.
    EXPECT_EQ(make(c.item, c.state) != nullptr, c.shown) << c.name;
  }
}

TEST_F(Make, FirstHidingRuleNamesTheRuleInOrder) {
  Item item = entry("A");
  // Two constraints are broken at once, the kind (image, not pdf) and the count (1, not 5), so the
  // answer depends on the order of the rules.
  item.onlyKind = "pdf";
  item.minItems = 5;
  EXPECT_EQ(firstHidingRule(item, selected("image", {"image"}, 1)), HidingRule::kOnlyKind);
  // onBackground comes before both of them, as the entry isn't meant for backgrounds.
  EXPECT_EQ(firstHidingRule(item, background()), HidingRule::kOnBackground);
  // With the kind constraint gone, the count that failed all along becomes the first reason.
  item.onlyKind.reset();
  EXPECT_EQ(firstHidingRule(item, selected("image", {"image"}, 1)), HidingRule::kMinItems);
}

TEST_F(Make, OrdinaryItemHasTitleNoShortcutAndNoActionWithoutOne) {
  auto item = make(entry("Info"), selected("pdf", {"pdf"}, 1));
  ASSERT_TRUE(item);
  EXPECT_EQ(item->title(), "Info");
  EXPECT_EQ(item->keyEquivalent(), "");
  EXPECT_FALSE(item->isSeparatorItem());
  EXPECT_FALSE(item->action().has_value());
  EXPECT_FALSE(item->submenu());
  EXPECT_TRUE(actions.empty());
}

TEST_F(Make, ClickableItemGetsTheNextTagAndItsActionIsEntered) {
  // Starting with one entry tells the next free index apart from a fixed 0: "compress" goes in at
  // index 1, and that is its tag.
  actions = {"earlier"};
  auto item = make(clickable("Compress", "compress"), selected("pdf", {"pdf"}, 1));
  ASSERT_TRUE(item);
  EXPECT_EQ(item->action(), "clicked:");
  EXPECT_EQ(item->tag(), 1);
  EXPECT_EQ(actions, (std::vector<std::string>{"earlier", "compress"}));
}

TEST_F(Make, SeparatorTitleIsExactAndUsesNoTag) {
  Item separator = clickable("-", "act");
  // Given an action and a child as well, the entry could pass for a clickable item or a submenu.
  // The title decides first, and neither is used.
  separator.children = std::vector<Item>{entry("child")};
  auto item = make(separator, selected("pdf", {"pdf"}, 1));
  ASSERT_TRUE(item);
  EXPECT_TRUE(item->isSeparatorItem());
  EXPECT_TRUE(actions.empty());
  // Near misses: two hyphens, a hyphen with a space on either side, and an en dash. Only a title
  // that is exactly "-" makes a separator.
  for (const char* title : {"--", " -", "- ", "\xE2\x80\x93"}) {
    auto ordinary = make(entry(title), selected("pdf", {"pdf"}, 1));
    ASSERT_TRUE(ordinary);
    EXPECT_FALSE(ordinary->isSeparatorItem()) << title;
  }
}

TEST_F(Make, SubmenuIgnoresItsActionAndTidiesSeparators) {
  Item parent =
      submenu("More", {entry("-"), entry("A"), entry("-"), entry("-"), entry("B"), entry("-")});
  parent.action = "ignored";
  auto item = make(parent, selected("pdf", {"pdf"}, 1));
  ASSERT_TRUE(item && item->submenu());
  EXPECT_EQ(item->submenu()->title(), "More");
  // From - A - - B - the leading and the trailing separator go, and the pair in the middle becomes
  // one.
  EXPECT_EQ(titles(*item->submenu()), (std::vector<std::string>{"A", "-", "B"}));
  // An entry with children only opens its submenu, so its action is neither set on the item nor
  // entered in the table.
  EXPECT_FALSE(item->action().has_value());
  EXPECT_TRUE(actions.empty());
}

TEST_F(Make, SeparatorsAroundHiddenEntriesCollapse) {
  Item hidden = entry("hidden");
  hidden.minItems = 10;
  // Hidden entries have to go before the separators are tidied. Without them the list is A - - B
  // -, which tidies to A - B; in the other order the two separators around the hidden entry would
  // both survive.
  auto item = make(
      submenu("S", {entry("A"), entry("-"), hidden, entry("-"), entry("B"), entry("-"), hidden}),
      selected("pdf", {"pdf"}, 1));
  ASSERT_TRUE(item && item->submenu());
  EXPECT_EQ(titles(*item->submenu()), (std::vector<std::string>{"A", "-", "B"}));
}

TEST_F(Make, EmptySubmenuLeavesTheEntryOutAndThatCarriesUpward) {
  const MenuState state = selected("pdf", {"pdf"}, 1);
  Item hidden = entry("hidden");
  hidden.onlyKind = "image";
  Item emptyWithAction = submenu("Empty", {});
  emptyWithAction.action = "act";
  // Having an action doesn't save a submenu with no entries: it isn't turned into a clickable
  // item.
  EXPECT_FALSE(make(emptyWithAction, state));
  EXPECT_FALSE(make(submenu("Hidden", {hidden, hidden}), state));
  EXPECT_FALSE(make(submenu("Separators", {entry("-"), entry("-")}), state));
  // Inner has nothing to show and is left out. That leaves Outer with two separators, which tidy
  // away to nothing, so Outer goes as well.
  EXPECT_FALSE(make(submenu("Outer", {entry("-"), submenu("Inner", {hidden}), entry("-")}), state));
  EXPECT_TRUE(actions.empty());
}

TEST_F(Make, ChildrenUseTheirOwnOnBackgroundFlag) {
  // The flag on the parent isn't inherited: "item only" stays hidden although the submenu around
  // it is allowed on backgrounds.
  auto item = make(submenu("S", {entry("item only"), entry("both", true)}, true), background());
  ASSERT_TRUE(item && item->submenu());
  EXPECT_EQ(titles(*item->submenu()), std::vector<std::string>{"both"});
}

TEST_F(Make, TagsRunDepthFirstWithoutGaps) {
  const MenuState state = selected("pdf", {"pdf"}, 1);
  // The order of these calls matters, since each one appends to the same table just as building a
  // whole menu would.
  auto a = make(clickable("A", "a"), state);
  auto s = make(submenu("S", {clickable("B", "b"), clickable("C", "c")}), state);
  auto d = make(clickable("D", "d"), state);
  ASSERT_TRUE(a && s && d);
  EXPECT_EQ(a->tag(), 0);
  // The submenu's own entry takes no tag, so B follows A directly: A 0, B 1, C 2, D 3.
  EXPECT_EQ(s->submenu()->itemArray()[0]->tag(), 1);
  EXPECT_EQ(s->submenu()->itemArray()[1]->tag(), 2);
  EXPECT_EQ(d->tag(), 3);
  EXPECT_FALSE(s->action().has_value());
  EXPECT_EQ(actions, (std::vector<std::string>{"a", "b", "c", "d"}));

  // With B hidden, C and D move up.
  actions.clear();
  Item hiddenB = clickable("B", "b");
  // Only one item is selected, so a minimum of 3 hides B. No tag is kept for it: C moves from 2 to
  // 1 and D from 3 to 2.
  hiddenB.minItems = 3;
  // The item itself is dropped; the call is made for the entry "a" it leaves in the table.
  make(clickable("A", "a"), state);
  auto s2 = make(submenu("S", {hiddenB, clickable("C", "c")}), state);
  auto d2 = make(clickable("D", "d"), state);
  EXPECT_EQ(s2->submenu()->itemArray()[0]->tag(), 1);
  EXPECT_EQ(d2->tag(), 2);
  EXPECT_EQ(actions, (std::vector<std::string>{"a", "c", "d"}));
}

TEST_F(Make, SymbolWithoutImageLeavesTheItemShownWithoutOne) {
  Item known = entry("Settings");
  known.symbol = "gearshape";
  Item unknown = entry("Other");
  unknown.symbol = "no.such.symbol";
  auto withImage = make(known, selected("pdf", {"pdf"}, 1));
  auto withoutImage = make(unknown, selected("pdf", {"pdf"}, 1));
  ASSERT_TRUE(withImage && withoutImage);
  EXPECT_TRUE(withImage->image().has_value());
  // A symbol that gives no image costs the entry its picture, not its place in the menu.
  EXPECT_FALSE(withoutImage->image().has_value());
  // One lookup per entry with a symbol, in the order of the calls. The plain entry below must
  // leave the count at two.
  EXPECT_EQ(symbols.symbolLookups, (std::vector<std::string>{"gearshape", "no.such.symbol"}));
  make(entry("plain"), selected("pdf", {"pdf"}, 1));
  EXPECT_EQ(symbols.symbolLookups.size(), 2u);  // no symbol, no lookup
}

TEST_F(Make, NestingBeyondTheBoundIsCutOffInsteadOfRecursingOn) {
  // Built in memory, deeper than any decoded description can be.
  Item item = clickable("leaf", "leaf");
  // Each round wraps what exists so far in one more submenu, so the clickable leaf ends up under
  // 600 levels. The right side is complete before the assignment, so moving out of item and
  // assigning to it in one statement works.
  for (int i = 0; i < 600; ++i) item = submenu("level", {std::move(item)});
  // The level at the bound yields nothing, which leaves the submenu above it empty. That one is
  // dropped too, and so on up to the outermost, so the result is null and the leaf's action never
  // reaches the table.
  EXPECT_FALSE(make(item, selected("pdf", {"pdf"}, 1)));
  EXPECT_TRUE(actions.empty());
}

}  // namespace
}  // namespace ravelnook::menu
