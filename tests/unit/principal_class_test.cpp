// The principal class: registration by plain name, init, and the host-facing
// operations forwarding to the class's own, which reach the installed platform.
#include <gtest/gtest.h>

#include "RavelNookFinder/RavelNookFinderSync.h"
#include "RavelNookFinder/platform/class_registry.h"
#include "tests/fakes/fake_platform.h"

namespace ravelnook {
namespace {

// Exercises RavelNookFinderSync both as the host does, by looking up its name and calling the
// platform interface, and directly through its class-level operations. Its calls end in the
// FakePlatform held by the fixture, which must therefore exist before any instance is made,
// because init already assigns the monitored directories. A served menu request writes the shared
// menu state, and a later click turns the item's tag and that state into a ravelnook: URL for the
// workspace to open.
class PrincipalClass : public ::testing::Test {
 protected:
  fakes::FakePlatform fakes;
};

TEST_F(PrincipalClass, IsRegisteredUnderItsPlainName) {
  // The match is exact: neither a module prefix nor different letter case finds the class.
  EXPECT_TRUE(platform::lookUpClass("RavelNookFinderSync"));
  EXPECT_FALSE(platform::lookUpClass("RavelNookFinder.RavelNookFinderSync"));
  EXPECT_FALSE(platform::lookUpClass("ravelnookfindersync"));
}

TEST_F(PrincipalClass, InitMonitorsTheRootAndEveryInitAssignsItAgain) {
  auto first = platform::lookUpClass("RavelNookFinderSync")();
  ASSERT_TRUE(first);
  const std::set<platform::URL> root = {platform::URL::fileURLWithPath("/", true)};
  EXPECT_EQ(fakes.finder.directoryURLs(), root);
  EXPECT_EQ(fakes.finder.directoryURLs().begin()->absoluteString(), "file:///");
  // Made directly while the first instance is still alive, to show that the assignment belongs to
  // init and is repeated even though the root is already set.
  RavelNookFinderSync second;
  EXPECT_EQ(fakes.finder.directoryAssignments, (std::vector<std::set<platform::URL>>{root, root}));
}

TEST_F(PrincipalClass, HostFacingOperationsForwardToTheClassesOwn) {
  std::unique_ptr<platform::FinderSync> object = platform::lookUpClass("RavelNookFinderSync")();
  auto menu = object->menuForMenuKind(platform::kContextualMenuForContainer);
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->numberOfItems(), 1u);
  // A reference into the menu, which owns the item; the menu has to stay alive until the click
  // below.
  const platform::MenuItem& settings = *menu->itemArray()[0];
  EXPECT_EQ(settings.title(), "RavelNook Settings\xE2\x80\xA6");
  EXPECT_EQ(settings.action(), "clicked:");
  EXPECT_TRUE(settings.image().has_value());

  object->clicked(settings);
  ASSERT_EQ(fakes.workspace.opened.size(), 1u);
  // The click point is the fake mouse at (812.7, 300.2) under a top edge of 1117: 1117 - 300.2 =
  // 816.8, cut to 816. Its comma is percent-encoded as %2C in the query.
  EXPECT_EQ(fakes.workspace.opened[0].url.absoluteString(),
            "ravelnook://click?action=openSettings&at=812%2C816");
  EXPECT_TRUE(fakes.workspace.opened[0].configuration.activates);
}

// Each class-level operation reaches the installed platform's parts.
TEST_F(PrincipalClass, ClassLevelOperationsUseTheInstalledPlatform) {
  fakes.files.addFile("/d/a.pdf");
  fakes.files.quarantine("/d/a.pdf");
  EXPECT_EQ(RavelNookFinderSync::kind(fakes::fileURL("/d/a.pdf")), "pdf");
  // Counted right after the one call that should cause it, before later operations can add to it.
  EXPECT_EQ(fakes.types.lookups.size(), 1u);
  EXPECT_TRUE(RavelNookFinderSync::anyQuarantined({fakes::fileURL("/d/a.pdf")}));
  EXPECT_EQ(fakes.files.attributeQueries.size(), 1u);

  fakes.application.bestMatch = "NSAppearanceNameDarkAqua";
  const auto icon = RavelNookFinderSync::icon("gearshape");
  ASSERT_TRUE(icon && icon->isBitmap());
  EXPECT_EQ(fakes.application.namesOffered.size(), 1u);
  EXPECT_EQ(fakes.symbols.drawRects.size(), 1u);

  // With nothing published the built-in list is the answer. Publishing replaces that list instead
  // of adding to it, and the next call sees the change at once.
  EXPECT_EQ(RavelNookFinderSync::published(), RavelNookFinderSync::builtInList());
  fakes.publishMenu(R"([{"title":"A","onBackground":true}])");
  ASSERT_EQ(RavelNookFinderSync::published().size(), 1u);
  EXPECT_EQ(RavelNookFinderSync::published()[0].title, "A");

  // make() under the state the latest served request left: a background.
  RavelNookFinderSync sync;
  sync.menu(platform::kContextualMenuForContainer);
  config::Item itemsOnly;
  itemsOnly.title = "items only";
  // Nothing is made for an item that is not meant for backgrounds; turning on that one flag is
  // enough to change the answer.
  EXPECT_FALSE(sync.make(itemsOnly));
  itemsOnly.onBackground = true;
  EXPECT_TRUE(sync.make(itemsOnly));
}

// The class keeps the menu state between a request and the click on its
// menu; an unserved request in between leaves it, and a click only reads it.
TEST_F(PrincipalClass, MenuStateLastsFromTheServedRequestToItsClicks) {
  fakes.publishMenu(R"([{"title":"A","action":"a","onBackground":true},
                        {"title":"B","action":"b","onBackground":true}])");
  RavelNookFinderSync sync;
  sync.menu(platform::kContextualMenuForContainer);
  // A copy, not a reference, so the comparison after the clicks sees any later change to the
  // shared state.
  const menu::MenuState served = RavelNookFinderSync::menuState();
  EXPECT_EQ(served.actions, (std::vector<std::string>{"a", "b"}));
  sync.menu(platform::kToolbarItemMenu);
  platform::MenuItem item("x", std::string(platform::kClickedSelector), "");
  // Tag 1 picks the second entry of the table {"a", "b"}, hence action=b in the URL. The item is
  // built by hand with the title "x", so the action cannot come from its title.
  item.setTag(1);
  sync.clicked(item);
  // A second click on the same menu must work too: the first one does not use up the state.
  sync.clicked(item);
  EXPECT_EQ(RavelNookFinderSync::menuState(), served);
  ASSERT_EQ(fakes.workspace.opened.size(), 2u);
  EXPECT_EQ(fakes.workspace.opened[0].url.absoluteString(),
            "ravelnook://click?action=b&at=812%2C816");
}

TEST_F(PrincipalClass, MenuStateIsSharedByAllInstances) {
  RavelNookFinderSync a;
  RavelNookFinderSync b;
  a.menu(platform::kContextualMenuForContainer);
  platform::MenuItem item("x", std::string(platform::kClickedSelector), "");
  // The request went to the other instance, so this click can find its action only in state held
  // by the class.
  b.clicked(item);
  EXPECT_EQ(fakes.workspace.opened.size(), 1u);
}

}  // namespace
}  // namespace ravelnook
