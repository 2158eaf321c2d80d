// menu(for:): the state each menu kind leaves, the click point, and the
// top level built as it comes.
#include "RavelNookFinder/menu/menu_request.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/fakes/fake_platform.h"

namespace ravelnook::menu {
namespace {

// Calls menuFor with fakes in place of the platform, then compares three results: the MenuState it
// wrote, the titles of the menu it returned and the calls the fakes recorded. RequestFakes bundles
// the fakes that one request reads. The MenuRequest fixture keeps one bundle and one MenuState for
// a whole test, so a later request can be seen to reset, replace or leave what an earlier one
// wrote. The table tests build a new bundle and state for each row instead, so their call counts
// start at zero.
constexpr platform::MenuKind kItems = platform::kContextualMenuForItems;
constexpr platform::MenuKind kBackground = platform::kContextualMenuForContainer;

// The seams a menu request reads.
struct RequestFakes {
  // The state is passed by reference and belongs to the caller, so it outlives the returned menu
  // and can be handed to the next request. The preferences fake goes in twice, once for the
  // request itself and once inside IconSources, so both see the same published data.
  std::unique_ptr<platform::Menu> request(platform::MenuKind kind, MenuState& state) {
    return menuFor(kind, state,
                   {finder, files, types, windows, preferences,
                    IconSources{symbols, application, preferences}});
  }

  fakes::FakeFinderSyncController finder;
  fakes::FakeFileMetadata files;
  fakes::FakeTypeDatabase types;
  fakes::FakeWindowSystem windows;  // the mouse at (812.7, 300.2), one 1728 x 1117 screen
  fakes::FakePreferences preferences;
  fakes::FakeSymbolImages symbols;
  fakes::FakeApplication application;
};

// Separators come back as "-", the title a published description gives them, so an expected list
// reads like the description it came from.
std::vector<std::string> titles(const platform::Menu& menu) {
  std::vector<std::string> result;
  for (const auto& item : menu.itemArray()) {
    result.push_back(item->isSeparatorItem() ? "-" : item->title());
  }
  return result;
}

class MenuRequest : public ::testing::Test {
 protected:
  std::unique_ptr<platform::Menu> request(platform::MenuKind kind) {
    return fakes.request(kind, state);
  }

  RequestFakes fakes;
  // Not reset between calls to request() in one test; the tests about stale click points and
  // action tables depend on that.
  MenuState state;
};

// The whole state a served request leaves, for the situations a request
// must tell apart. Nothing is published, so the one built-in entry
// ("openSettings", shown everywhere) fills the action table.
TEST(MenuRequestState, EachServedRequestLeavesTheStateOfItsSituation) {
  struct Case {
    const char* name;
    platform::MenuKind kind;
    std::optional<std::vector<std::string>> selection;  // none: the host reports none
    std::vector<std::string> quarantined;
    MenuState expected;
  };
  // Expected state of a menu for selected items. The members are filled by position, so a change
  // to their order in MenuState has to be followed here. The second one, the click point, is
  // always empty for this kind of menu.
  auto items = [](std::optional<std::string> kind, std::set<std::string> kinds, std::int64_t count,
                  bool quarantined = false) {
    return MenuState{true,  std::nullopt,    quarantined, std::move(kind), std::move(kinds),
                     count, {"openSettings"}};
  };
  // A single kind is expected only when all items share it, while the set collects each kind once
  // and uses "other" for an item without one. Two images and a text file thus give no single kind,
  // the set {"image", "other"} and a count of 3. The count is of entries, not of distinct items:
  // the same picture twice counts 2.
  const Case cases[] = {
      {"two folders", kItems, {{"/d/A/", "/d/B/"}}, {}, items("folder", {"folder"}, 2)},
      {"one item of no kind", kItems, {{"/d/notes.txt"}}, {}, items(std::nullopt, {"other"}, 1)},
      {"folder and image",
       kItems,
       {{"/d/A/", "/d/p.png"}},
       {},
       items(std::nullopt, {"folder", "image"}, 2)},
      {"image, image, no kind",
       kItems,
       {{"/d/a.png", "/d/b.jpg", "/d/c.txt"}},
       {},
       items(std::nullopt, {"image", "other"}, 3)},
      {"same item twice", kItems, {{"/d/a.png", "/d/a.png"}}, {}, items("image", {"image"}, 2)},
      {"no selection reported", kItems, std::nullopt, {}, items(std::nullopt, {}, 0)},
      {"one of two quarantined",
       kItems,
       {{"/d/a.zip", "/d/b.zip"}},
       {"/d/b.zip"},
       items("archive", {"archive"}, 2, true)},
      {"background, with a quarantined item selected in the window",
       kBackground,
       {{"/d/a.zip"}},
       {"/d/a.zip"},
       // The mouse (812.7, 300.2) on a first screen whose top edge is at 1117.
       MenuState{false, "812,816", false, std::nullopt, {}, 0, {"openSettings"}}},
  };
  for (const Case& c : cases) {
    RequestFakes fakes;
    if (c.selection) {
      for (const auto& path : *c.selection) {
        // Paths ending in a slash get no entry in the fake; the slash alone is enough for them to
        // be classified as folders.
        if (!path.ends_with('/')) fakes.files.addFile(path);
      }
      // Skipped when the row has no selection, so the fake host goes on reporting none, which
      // differs from reporting an empty list.
      fakes.finder.selectPaths(*c.selection);
    }
    for (const auto& path : c.quarantined) fakes.files.quarantine(path);
    MenuState state;
    const auto menu = fakes.request(c.kind, state);
    EXPECT_EQ(state, c.expected) << c.name;
    EXPECT_EQ(titles(*menu), std::vector<std::string>{"RavelNook Settings\xE2\x80\xA6"}) << c.name;
    // The selection is the host's only for the menu of selected items.
    const bool forItems = c.kind == kItems;
    EXPECT_EQ(fakes.finder.selectedItemURLsCalls, forItems ? 1 : 0) << c.name;
    if (!forItems) {
      EXPECT_TRUE(fakes.files.attributeQueries.empty()) << c.name;
    }
  }
}

TEST_F(MenuRequest, UnservedKindsGiveAnEmptyMenuAndTouchNothing) {
  fakes.finder.selectPaths({"/d/a.pdf"});
  request(kItems);
  // Taken after a served request, so the state holds real values and an unserved kind that reset
  // it would be noticed.
  const MenuState before = state;
  const int selectionCalls = fakes.finder.selectedItemURLsCalls;
  const std::size_t reads = fakes.preferences.suitesOpened.size();
  for (platform::MenuKind kind :
       {platform::kContextualMenuForSidebar, platform::kToolbarItemMenu, platform::MenuKind{4},
        std::numeric_limits<platform::MenuKind>::max()}) {
    auto menu = request(kind);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), "");
    EXPECT_EQ(menu->numberOfItems(), 0u);
  }
  EXPECT_EQ(state, before);
  EXPECT_EQ(fakes.finder.selectedItemURLsCalls, selectionCalls);
  EXPECT_EQ(fakes.preferences.suitesOpened.size(), reads);
  // A total rather than a difference: the items request above must not have asked for the screens
  // either.
  EXPECT_EQ(fakes.windows.screenQueries, 0);
}

TEST_F(MenuRequest, ItemsMenuWithNoSelectionReportedCountsNoItems) {
  // With no selection reported the count is 0, which is below the minItems of 1, so "Two" is left
  // out. "Any" sets no minimum and stays, and the action table holds the shown entry alone.
  fakes.preferences.publishMenu(
      R"([{"title":"Two","action":"two","onBackground":false,"minItems":1},
          {"title":"Any","action":"any","onBackground":false}])");
  auto menu = request(kItems);
  EXPECT_EQ(titles(*menu), std::vector<std::string>{"Any"});
  EXPECT_EQ(state.actions, std::vector<std::string>{"any"});
}

TEST(MenuRequestClickPoint, TruncatesTowardZeroAndUsesTheFirstScreen) {
  struct Case {
    platform::Point mouse;
    std::vector<platform::Rect> screens;
    std::optional<std::string> clickPoint;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // The vertical value is the top edge of the first screen minus the mouse's y, and the fraction
  // is cut off afterwards. With a top edge of 1117, y = 1200 gives -83 and y = 0.5 gives 1116.5,
  // so 1116. The taller second screen changes nothing. No point is given without a screen, for
  // infinity or NaN, or when a result does not fit a 64-bit integer, whose limit is about 9.22e18.
  const Case cases[] = {
      {{-3.7, 1200.0}, {{{0, 0}, {1728, 1117}}}, "-3,-83"},
      {{100.9, 0.5}, {{{0, 0}, {1728, 1117}}, {{1728, 0}, {1920, 2000}}}, "100,1116"},
      {{5, 5}, {{{0, 100}, {10, 17}}}, "5,112"},
      {{1, 1}, {{{0, 100}, {10, -50}}}, "1,99"},  // a negative height: the top edge is y
      {{5, 5}, {}, std::nullopt},
      {{inf, 5}, {{{0, 0}, {10, 10}}}, std::nullopt},
      {{5, std::numeric_limits<double>::quiet_NaN()}, {{{0, 0}, {10, 10}}}, std::nullopt},
      {{9.3e18, 5}, {{{0, 0}, {10, 10}}}, std::nullopt},
      {{5, -1e300}, {{{0, 0}, {10, 10}}}, std::nullopt},
  };
  for (const Case& c : cases) {
    RequestFakes fakes;
    fakes.windows.mouse = c.mouse;
    fakes.windows.screens = c.screens;
    MenuState state;
    fakes.request(kBackground, state);
    EXPECT_EQ(state.clickPoint, c.clickPoint) << c.mouse.x << "," << c.mouse.y;
    // Without a screen the mouse is not asked at all. Otherwise it is asked once, so both
    // coordinates come from the same reading.
    EXPECT_EQ(fakes.windows.mouseQueries, c.screens.empty() ? 0 : 1);
  }
}

TEST_F(MenuRequest, ItemsRequestAfterABackgroundClearsTheClickPoint) {
  request(kBackground);
  // Makes sure there is a click point to clear; without it the last check could pass for the wrong
  // reason.
  ASSERT_TRUE(state.clickPoint);
  request(kItems);
  EXPECT_FALSE(state.clickPoint);
}

TEST_F(MenuRequest, TopLevelSeparatorsAreKeptAsTheyCome) {
  fakes.preferences.publishMenu(
      R"([{"title":"-","onBackground":true},{"title":"-","onBackground":true},
          {"title":"A","onBackground":true},{"title":"-","onBackground":true}])");
  auto menu = request(kBackground);
  // Leading, doubled and trailing separators all survive; nothing is merged or trimmed at the top
  // level.
  EXPECT_EQ(titles(*menu), (std::vector<std::string>{"-", "-", "A", "-"}));
}

TEST_F(MenuRequest, NothingShownGivesAnEmptyMenuAndAnEmptyActionTable) {
  // A description is published but its one item is not for backgrounds. The result is an empty
  // menu, not a fall back to the built-in settings entry.
  fakes.preferences.publishMenu(R"([{"title":"A","action":"a","onBackground":false}])");
  auto menu = request(kBackground);
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->title(), "");
  EXPECT_EQ(menu->numberOfItems(), 0u);
  EXPECT_TRUE(state.actions.empty());
}

TEST_F(MenuRequest, EachRequestStartsTheActionTableAgain) {
  fakes.preferences.publishMenu(
      R"([{"title":"A","action":"a","onBackground":true},{"title":"B","action":"b","onBackground":false}])");
  request(kItems);
  EXPECT_EQ(state.actions, (std::vector<std::string>{"a", "b"}));
  auto second = request(kBackground);
  EXPECT_EQ(state.actions, std::vector<std::string>{"a"});
  // Tags index the action table of the latest request. Had the table kept the "a" and "b" of the
  // first request, this "A" would have been given tag 2.
  EXPECT_EQ(second->itemArray()[0]->tag(), 0);
}

TEST_F(MenuRequest, StateIsCompleteBeforeTheDescriptionIsRead) {
  // Stale values planted so that the snapshot below shows whether they were cleared before the
  // read, not just by the end of the request.
  state.actions = {"stale"};
  state.clickPoint = "1,1";
  fakes.files.addFile("/d/a.pdf");
  fakes.finder.selectPaths({"/d/a.pdf"});
  std::optional<MenuState> atRead;
  // Runs inside the request, at the moment the preferences are read, and copies the state as it
  // stands then.
  fakes.preferences.shared().onRead = [&](std::string_view) { atRead = state; };
  request(kItems);
  ASSERT_TRUE(atRead);
  // The actions and the click point stay at their empty defaults here: both must be cleared by the
  // time of the read, and the table is filled only after it.
  MenuState expected;
  expected.selectedKind = "pdf";
  expected.selectedKinds = {"pdf"};
  expected.selectedCount = 1;
  EXPECT_EQ(*atRead, expected);
}

TEST_F(MenuRequest, DescriptionIsReadOnEveryServedRequest) {
  request(kItems);
  request(kBackground);
  request(platform::kContextualMenuForSidebar);
  // Two reads for three requests: the second served request reads again instead of reusing the
  // first answer, and the sidebar request reads nothing.
  EXPECT_EQ(fakes.preferences.shared().reads(),
            (std::vector<std::string>{"data:ravelNookMenu", "data:ravelNookMenu"}));
}

// One pass over the selection: one look per item, its mark asked only up to
// the first marked item, and every request looks anew.
TEST_F(MenuRequest, EachRequestLooksAtEveryItemOnceAndStopsAskingForMarksAtTheFirst) {
  for (const char* path : {"/d/a.pdf", "/d/b.pdf", "/d/c.pdf"}) fakes.files.addFile(path);
  fakes.files.quarantine("/d/b.pdf");
  fakes.finder.selectPaths({"/d/a.pdf", "/d/b.pdf", "/d/c.pdf"});
  for (int round = 1; round <= 2; ++round) {
    request(kItems);
    EXPECT_TRUE(state.quarantined);
    EXPECT_EQ(state.selectedKind, "pdf");
    ASSERT_EQ(fakes.files.looks.size(), 3u * round);
    // Start of this round's three looks: index 0 in round 1, index 3 in round 2. The pointer is
    // taken again after each request because the growing vector may move its elements.
    const auto* last = &fakes.files.looks[3u * (round - 1)];
    EXPECT_EQ(last[0].attribute, "com.apple.quarantine");
    EXPECT_EQ(last[1].attribute, "com.apple.quarantine");
    // The third item is still looked at, since its kind is needed, but with no attribute name
    // because the second was already marked.
    EXPECT_EQ(last[2].attribute, "");
  }
  // Flags and mark arrive together in one look, so the separate flag and attribute reads stay
  // unused.
  EXPECT_TRUE(fakes.files.flagReads.empty());
  EXPECT_TRUE(fakes.files.attributeQueries.empty());
}

}  // namespace
}  // namespace ravelnook::menu
