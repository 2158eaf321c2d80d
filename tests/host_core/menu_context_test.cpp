/*
 * Checks how the URIs a file manager reports become a menu context, and how a context is matched
 * against monitored directories. Items go through a SelectionBuilder in order, and finishing it
 * yields a context or nothing; a background context is made from a folder alone. Both kinds are
 * then passed to isMonitored, while the conversion from URL to path is checked separately.
 */
#include "host/core/menu_context.h"

#include <gtest/gtest.h>

namespace ravelnook::host::core {
namespace {

struct Item {
  std::string uri;
  bool isDirectory = false;
};

// Finishing takes the builder as an rvalue, so it is used up after that and serves one selection
// only.
std::optional<MenuContext> contextOf(const std::vector<Item>& items) {
  SelectionBuilder builder(items.size());
  for (const Item& item : items) builder.add(item.uri, item.isDirectory);
  return std::move(builder).finish();
}

// Albums gains a slash while Old/ does not get a second one, and the %20 stays encoded.
TEST(SelectionBuilder, ItemsOfOneFolderHaveItAsTargetAndFoldersEndInASlash) {
  auto context = contextOf({{"file:///home/u/a%20b.jpg"},
                            {"file:///home/u/Albums", true},
                            {"file:///home/u/Old/", true}});
  ASSERT_TRUE(context);
  EXPECT_EQ(context->kind, kMenuForItems);
  EXPECT_EQ(context->selection,
            (std::vector<std::string>{"file:///home/u/a%20b.jpg", "file:///home/u/Albums/",
                                      "file:///home/u/Old/"}));
  EXPECT_EQ(context->target, "file:///home/u/");
}

// Nested folders count as different too: x lies in /a and y in /a/b, so there is no common target.
TEST(SelectionBuilder, ItemsOfSeveralFoldersHaveNoTarget) {
  EXPECT_EQ(contextOf({{"file:///a/x"}, {"file:///b/y"}})->target, std::nullopt);
  EXPECT_EQ(contextOf({{"file:///a/x"}, {"file:///a/b/y"}})->target, std::nullopt);
  EXPECT_EQ(contextOf({{"file:///x"}})->target, "file:///");
  EXPECT_EQ(contextOf({{"file:///", true}})->target, std::nullopt) << "the root has no folder";
}

// A single foreign item voids the whole selection, even between two valid ones. A file URL that
// names a host is not local either.
TEST(SelectionBuilder, NothingOrAnItemThatIsNotALocalFileGivesNoContext) {
  EXPECT_FALSE(contextOf({}));
  EXPECT_FALSE(contextOf({{"file:///a/x"}, {"trash:///x"}, {"file:///a/y"}}));
  EXPECT_FALSE(contextOf({{"smb://server/share/x"}}));
  EXPECT_FALSE(contextOf({{"file://host/x"}}));
}

TEST(BackgroundContext, IsTheLocalFolderWithASlash) {
  auto context = backgroundContext("file:///home/u");
  ASSERT_TRUE(context);
  EXPECT_EQ(context->kind, kMenuForContainer);
  EXPECT_TRUE(context->selection.empty());
  EXPECT_EQ(context->target, "file:///home/u/");
  EXPECT_FALSE(backgroundContext("recent:///"));
}

// The folder holding each item is what counts, and all of them must be covered: one item in
// /home/u makes the answer false even when the items before and after it are in Pictures.
// Picturesque begins with the same letters as Pictures but is a sibling, so a plain text prefix
// match would fail here.
TEST(IsMonitored, AsksWhetherTheFoldersOfTheRequestLieAtOrBelowADirectory) {
  const std::vector<std::string> pictures{"/home/u/Pictures"};
  struct Case {
    std::vector<Item> items;
    bool monitored;
  };
  const std::vector<Case> cases = {
      {{{"file:///home/u/Pictures/a.jpg"}}, true},
      {{{"file:///home/u/Pictures/Trip/a.jpg"}}, true},
      {{{"file:///home/u/Pictures", true}}, false},  // its folder is /home/u
      {{{"file:///home/u/Picturesque/a.jpg"}}, false},
      {{{"file:///home/u/Pictures/a"}, {"file:///home/u/Pictures/Trip/b"}}, true},
      {{{"file:///home/u/Pictures/a"}, {"file:///home/u/b"}}, false},
      {{{"file:///home/u/Pictures/a"}, {"file:///home/u/b"}, {"file:///home/u/Pictures/c"}}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isMonitored(*contextOf(c.items), pictures), c.monitored) << c.items[0].uri;
  }
  EXPECT_TRUE(isMonitored(*backgroundContext("file:///home/u/Pictures/Trip"), pictures));
  EXPECT_FALSE(isMonitored(*backgroundContext("file:///home/u"), pictures));
  // The root directory covers /etc although it already ends in a slash, and an empty directory
  // list covers nothing.
  EXPECT_TRUE(isMonitored(*backgroundContext("file:///etc"), {"/"}));
  EXPECT_FALSE(isMonitored(*backgroundContext("file:///etc"), {}));
}

// The root keeps its slash, as dropping it would leave an empty path.
TEST(PathOfFileUrl, DecodesAndDropsTheTrailingSlash) {
  EXPECT_EQ(pathOfFileUrl("file:///home/u/a%20b/"), "/home/u/a b");
  EXPECT_EQ(pathOfFileUrl("file:///"), "/");
  EXPECT_EQ(pathOfFileUrl("http://example.com/"), std::nullopt);
}

}  // namespace
}  // namespace ravelnook::host::core
