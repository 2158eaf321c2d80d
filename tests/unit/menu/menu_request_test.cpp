// menu(for:): the state each menu kind leaves, the click point, and the
// top level built as it comes.
#include <gtest/gtest.h>

#include <limits>

#include "RavelNookFinder/RavelNookFinderSync.h"
#include "tests/fakes/fake_platform.h"

namespace ravelnook {
namespace {

using menu::MenuState;

class MenuRequest : public ::testing::Test {
 protected:
  const MenuState& state() const { return RavelNookFinderSync::menuState(); }
  static std::vector<std::string> titles(const platform::Menu& menu) {
    std::vector<std::string> result;
    for (const auto& item : menu.itemArray())
      result.push_back(item->isSeparatorItem() ? "-" : item->title());
    return result;
  }

  fakes::FakePlatform fakes;
  RavelNookFinderSync sync;
};

TEST_F(MenuRequest, StartValuesBeforeAnyRequest) {
  EXPECT_EQ(state(), MenuState());
  EXPECT_TRUE(state().onItems);
  EXPECT_FALSE(state().clickPoint);
  EXPECT_FALSE(state().quarantined);
  EXPECT_FALSE(state().selectedKind);
  EXPECT_TRUE(state().selectedKinds.empty());
  EXPECT_EQ(state().selectedCount, 0);
  EXPECT_TRUE(state().actions.empty());
}

TEST_F(MenuRequest, UnservedKindsGiveAnEmptyMenuAndTouchNothing) {
  fakes.finder.selectPaths({"/d/a.pdf"});
  sync.menu(platform::kContextualMenuForItems);
  const MenuState before = state();
  const int selectionCalls = fakes.finder.selectedItemURLsCalls;
  const std::size_t reads = fakes.preferences.suitesOpened.size();
  for (platform::MenuKind kind :
       {platform::kContextualMenuForSidebar, platform::kToolbarItemMenu, platform::MenuKind{4},
        std::numeric_limits<platform::MenuKind>::max()}) {
    auto menu = sync.menu(kind);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), "");
    EXPECT_EQ(menu->numberOfItems(), 0u);
  }
  EXPECT_EQ(state(), before);
  EXPECT_EQ(fakes.finder.selectedItemURLsCalls, selectionCalls);
  EXPECT_EQ(fakes.preferences.suitesOpened.size(), reads);
  EXPECT_EQ(fakes.windows.screenQueries, 0);
}

TEST_F(MenuRequest, SelectionSnapshotsKindsAndCount) {
  struct Case {
    const char* name;
    std::vector<std::string> paths;
    std::optional<std::string> kind;
    std::set<std::string> kinds;
  };
  const Case cases[] = {
      {"two folders", {"/d/A/", "/d/B/"}, "folder", {"folder"}},
      {"one item of no kind", {"/d/notes.txt"}, std::nullopt, {"other"}},
      {"folder and image", {"/d/A/", "/d/p.png"}, std::nullopt, {"folder", "image"}},
      {"image, image, no kind",
       {"/d/a.png", "/d/b.jpg", "/d/c.txt"},
       std::nullopt,
       {"image", "other"}},
      {"same item twice", {"/d/a.png", "/d/a.png"}, "image", {"image"}},
  };
  for (const Case& c : cases) {
    fakes::FakePlatform local;
    for (const auto& path : c.paths) {
      if (!path.ends_with('/')) local.files.addFile(path);
    }
    local.finder.selectPaths(c.paths);
    RavelNookFinderSync().menu(platform::kContextualMenuForItems);
    const MenuState& s = RavelNookFinderSync::menuState();
    EXPECT_TRUE(s.onItems) << c.name;
    EXPECT_EQ(s.selectedKind, c.kind) << c.name;
    EXPECT_EQ(s.selectedKinds, c.kinds) << c.name;
    EXPECT_EQ(s.selectedCount, static_cast<std::int64_t>(c.paths.size())) << c.name;
  }
}

TEST_F(MenuRequest, ItemsMenuWithNoSelectionReported) {
  fakes.publishMenu(R"([{"title":"Two","action":"two","onBackground":false,"minItems":1},
                        {"title":"Any","action":"any","onBackground":false}])");
  auto menu = sync.menu(platform::kContextualMenuForItems);
  EXPECT_EQ(fakes.finder.selectedItemURLsCalls, 1);
  EXPECT_TRUE(state().onItems);
  EXPECT_FALSE(state().clickPoint);
  EXPECT_FALSE(state().quarantined);
  EXPECT_FALSE(state().selectedKind);
  EXPECT_TRUE(state().selectedKinds.empty());
  EXPECT_EQ(state().selectedCount, 0);
  EXPECT_EQ(titles(*menu), std::vector<std::string>{"Any"});
  EXPECT_EQ(state().actions, std::vector<std::string>{"any"});
}

TEST_F(MenuRequest, QuarantineIsScannedOverTheSelection) {
  fakes.finder.selectPaths({"/d/a.zip", "/d/b.zip"});
  fakes.files.quarantine("/d/b.zip");
  sync.menu(platform::kContextualMenuForItems);
  EXPECT_TRUE(state().quarantined);
}

TEST_F(MenuRequest, BackgroundNeverAsksForTheSelectionAndStoresTheClickPoint) {
  fakes.finder.selectPaths({"/d/a.zip"});
  fakes.files.quarantine("/d/a.zip");
  auto menu = sync.menu(platform::kContextualMenuForContainer);
  EXPECT_EQ(fakes.finder.selectedItemURLsCalls, 0);
  EXPECT_TRUE(fakes.files.attributeQueries.empty());
  EXPECT_FALSE(state().onItems);
  EXPECT_FALSE(state().quarantined);
  EXPECT_FALSE(state().selectedKind);
  EXPECT_TRUE(state().selectedKinds.empty());
  EXPECT_EQ(state().selectedCount, 0);
  // Mouse (812.7, 300.2) on a first screen whose top edge is at 1117.
  EXPECT_EQ(state().clickPoint, "812,816");
  EXPECT_EQ(titles(*menu), std::vector<std::string>{"RavelNook Settings\xE2\x80\xA6"});
}

TEST_F(MenuRequest, ClickPointTruncatesTowardZeroAndUsesTheFirstScreen) {
  struct Case {
    platform::Point mouse;
    std::vector<platform::Rect> screens;
    std::optional<std::string> clickPoint;
  };
  const double inf = std::numeric_limits<double>::infinity();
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
    fakes::FakePlatform local;
    local.windows.mouse = c.mouse;
    local.windows.screens = c.screens;
    RavelNookFinderSync().menu(platform::kContextualMenuForContainer);
    EXPECT_EQ(RavelNookFinderSync::menuState().clickPoint, c.clickPoint)
        << c.mouse.x << "," << c.mouse.y;
    EXPECT_EQ(local.windows.mouseQueries, c.screens.empty() ? 0 : 1);
  }
}

TEST_F(MenuRequest, ItemsRequestAfterABackgroundClearsTheClickPoint) {
  sync.menu(platform::kContextualMenuForContainer);
  ASSERT_TRUE(state().clickPoint);
  sync.menu(platform::kContextualMenuForItems);
  EXPECT_FALSE(state().clickPoint);
}

TEST_F(MenuRequest, TopLevelSeparatorsAreKeptAsTheyCome) {
  fakes.publishMenu(R"([{"title":"-","onBackground":true},{"title":"-","onBackground":true},
      {"title":"A","onBackground":true},{"title":"-","onBackground":true}])");
  auto menu = sync.menu(platform::kContextualMenuForContainer);
  EXPECT_EQ(titles(*menu), (std::vector<std::string>{"-", "-", "A", "-"}));
}

TEST_F(MenuRequest, NothingShownGivesAnEmptyMenuAndAnEmptyActionTable) {
  fakes.publishMenu(R"([{"title":"A","action":"a","onBackground":false}])");
  auto menu = sync.menu(platform::kContextualMenuForContainer);
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->title(), "");
  EXPECT_EQ(menu->numberOfItems(), 0u);
  EXPECT_TRUE(state().actions.empty());
}

TEST_F(MenuRequest, EachRequestStartsTheActionTableAgain) {
  fakes.publishMenu(
      R"([{"title":"A","action":"a","onBackground":true},{"title":"B","action":"b","onBackground":false}])");
  sync.menu(platform::kContextualMenuForItems);
  EXPECT_EQ(state().actions, (std::vector<std::string>{"a", "b"}));
  auto second = sync.menu(platform::kContextualMenuForContainer);
  EXPECT_EQ(state().actions, std::vector<std::string>{"a"});
  EXPECT_EQ(second->itemArray()[0]->tag(), 0);
}

TEST_F(MenuRequest, StateIsCompleteBeforeTheDescriptionIsRead) {
  RavelNookFinderSync::menuStateForTesting().actions = {"stale"};
  RavelNookFinderSync::menuStateForTesting().clickPoint = "1,1";
  fakes.files.addFile("/d/a.pdf");
  fakes.finder.selectPaths({"/d/a.pdf"});
  std::optional<MenuState> atRead;
  fakes.shared().onRead = [&](std::string_view) { atRead = RavelNookFinderSync::menuState(); };
  sync.menu(platform::kContextualMenuForItems);
  ASSERT_TRUE(atRead);
  MenuState expected;
  expected.selectedKind = "pdf";
  expected.selectedKinds = {"pdf"};
  expected.selectedCount = 1;
  EXPECT_EQ(*atRead, expected);
}

TEST_F(MenuRequest, DescriptionIsReadOnEveryServedRequest) {
  sync.menu(platform::kContextualMenuForItems);
  sync.menu(platform::kContextualMenuForContainer);
  sync.menu(platform::kContextualMenuForSidebar);
  EXPECT_EQ(fakes.shared().reads(),
            (std::vector<std::string>{"data:ravelNookMenu", "data:ravelNookMenu"}));
}

}  // namespace
}  // namespace ravelnook
