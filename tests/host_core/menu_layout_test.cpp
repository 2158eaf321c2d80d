/*
 * Checks that layoutMenu turns an extension's JSON menu into entries fit for display while keeping
 * the tags and titles a click needs. Small builders make the input, and the resulting tree is
 * boiled down to a short string, so a whole layout can be compared at once.
 */
#include "host/core/menu_layout.h"

#include <gtest/gtest.h>

namespace ravelnook::host::core {
namespace {

const nlohmann::json kSeparator = {{"separator", true}};

nlohmann::json item(const std::string& title, int tag) {
  return {{"title", title}, {"tag", tag}, {"action", "clicked:"}};
}

nlohmann::json menuOf(nlohmann::json items) { return {{"title", ""}, {"items", std::move(items)}}; }

// One letter per entry: I item, - separator, S( … ) submenu.
std::string shapeOf(const std::vector<DisplayEntry>& entries) {
  std::string shape;
  for (const DisplayEntry& entry : entries) {
    switch (entry.kind) {
      case DisplayEntry::Kind::kItem:
        shape += "I";
        break;
      case DisplayEntry::Kind::kSeparator:
        shape += "-";
        break;
      case DisplayEntry::Kind::kSubmenu:
        // Recurses into the children, so a submenu with two items around a separator reads S(I-I).
        shape += "S(" + shapeOf(entry.children) + ")";
        break;
    }
  }
  return shape;
}

TEST(LayoutMenu, NoLevelStartsOrEndsWithASeparatorOrShowsTwoInARow) {
  const nlohmann::json s = kSeparator;
  struct Case {
    nlohmann::json items;
    std::string shape;
  };
  // In the fourth case the string is dropped as no valid entry, which leaves the separators around
  // it adjacent, and they merge into one. The last case applies the same trimming inside a
  // submenu.
  const std::vector<Case> cases = {
      {{s, s}, ""},
      {{s, item("a", 0), s}, "I"},
      {{item("a", 0), s, s, s, item("b", 1)}, "I-I"},
      {{item("a", 0), s, "not an entry", s, item("b", 1)}, "I-I"},
      {{{{"title", "m"}, {"submenu", menuOf({s, item("a", 0), s, s, item("b", 1), s})}}}, "S(I-I)"},
  };
  for (const Case& c : cases) EXPECT_EQ(shapeOf(layoutMenu(menuOf(c.items))), c.shape) << c.items;
}

// The leading separator is trimmed, so three inputs give two entries. Only the label doubles the
// underscore, since GTK reads a single one as a mnemonic mark. The entry without an action loses
// its tag 2 and cannot be clicked.
TEST(LayoutMenu, KeepsTheExtensionsTagsAndTitlesAndEscapesLabels) {
  const auto entries =
      layoutMenu(menuOf({kSeparator, item("Zip_it", 7), {{"title", "Off"}, {"tag", 2}}}));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].tag, 7);
  EXPECT_EQ(entries[0].title, "Zip_it");
  EXPECT_EQ(entries[0].label, "Zip__it");
  EXPECT_TRUE(entries[0].sensitive());
  EXPECT_EQ(entries[1].tag, std::nullopt) << "no action: nothing to click";
  EXPECT_FALSE(entries[1].sensitive());
  EXPECT_EQ(titleOfTag(menuOf({kSeparator, item("Zip_it", 7)}), 7), "Zip_it");
}

// The submenu's lone separator is trimmed away, yet the submenu itself stays as an empty,
// insensitive entry.
TEST(LayoutMenu, ASubmenuWithNothingToShowIsInsensitiveAndDeepNestingIsCutOff) {
  auto entries =
      layoutMenu(menuOf({{{"title", "m"}, {"submenu", menuOf({kSeparator})}}, item("x", 1)}));
  EXPECT_EQ(shapeOf(entries), "S()I");
  EXPECT_FALSE(entries[0].sensitive());

  // Wraps a leaf in 100 submenus, which is 101 levels uncut; the walk below follows the first
  // entry down and must run out before 100.
  nlohmann::json deep = menuOf({item("leaf", 0)});
  for (int level = 0; level < 100; ++level) {
    deep = menuOf({{{"title", "m"}, {"submenu", deep}}});
  }
  std::size_t depth = 0;
  for (auto level = layoutMenu(deep); !level.empty(); level = level[0].children) ++depth;
  EXPECT_LT(depth, 100u);
}

}  // namespace
}  // namespace ravelnook::host::core
