// The module with the real extension executable: a published menu shows in
// the file manager's items, and a click reaches the ravelnook: handler as the
// link the extension builds.
#include <gtest/gtest.h>

#include <utility>

#include "fake_file_info.h"
#include "menu_outline.h"
#include "module_loader.h"
#include "test_desktop.h"

namespace ravelnook::nautilus::testing {
namespace {

using Query = std::vector<std::pair<std::string, std::string>>;

// Long enough for the extension to start in its sandbox and answer.
constexpr std::chrono::milliseconds kReady{15000};

// The entries differ in what the tests need. The underscore in the first title has to come out
// doubled, since a single one would mark a keyboard mnemonic in a GTK menu. "Details" has neither
// an action nor children and is expected to be shown switched off. Only the last entry has
// "onBackground": true, so it alone is left on a folder's background.
constexpr const char* kMenu = R"([
  {"title": "Share_via link", "action": "shareLink", "onBackground": false},
  {"title": "-", "onBackground": false},
  {"title": "Image tools", "onBackground": false, "onlyKind": "image",
   "children": [{"title": "Rotate", "action": "rotate", "onBackground": false},
                {"title": "-", "onBackground": false},
                {"title": "Details", "onBackground": false}]},
  {"title": "New note here", "action": "newNote", "onBackground": true}
])";

// GLib returns null for a malformed escape, and building a std::string from null is undefined. The
// marker turns that case into a readable mismatch in the comparison instead.
std::string unescaped(const std::string& text) {
  char* plain = g_uri_unescape_string(text.c_str(), nullptr);
  std::string result(plain ? plain : "<invalid>");
  g_free(plain);
  return result;
}

// The query of a ravelnook://click link as the companion application reads it.
Query queryOf(const std::string& link) {
  const std::string prefix = "ravelnook://click?";
  // Any other link comes back as one odd pair holding the whole link, so the failed comparison
  // prints what was really opened.
  if (link.compare(0, prefix.size(), prefix) != 0) return {{"not a click link", link}};
  Query query;
  std::size_t start = prefix.size();
  // For "a=1&b=2" the pairs are cut at 0 to 3 and 4 to 7; `start` then becomes 8, past the length
  // of 7, and the loop ends. With <= an empty query or a trailing "&" still gives an empty pair,
  // so a stray separator shows up in the comparison.
  while (start <= link.size()) {
    std::size_t end = link.find('&', start);
    if (end == std::string::npos) end = link.size();
    const std::string pair = link.substr(start, end - start);
    // The text is split before it is unescaped. In "token=tok%26en" the escaped "&" therefore
    // stays inside the value, which becomes "tok&en".
    const std::size_t equals = pair.find('=');
    query.emplace_back(unescaped(pair.substr(0, equals)),
                       equals == std::string::npos ? "" : unescaped(pair.substr(equals + 1)));
    start = end + 1;
  }
  return query;
}

class ExtensionModuleTest : public ::testing::Test {
 protected:
  // The token contains "&" on purpose: if it went into the link unescaped, it would fall apart
  // into two pairs.
  void SetUp() override { desktop.publish(kMenu, "tok&en"); }

  TestDesktop& desktop = TestDesktop::get();
  LoadedModule& module = LoadedModule::get(MODULE_PATH);
};

TEST_F(ExtensionModuleTest, PublishedMenuShowsAsTheFileManagersItems) {
  FileList files{newLocalFileInfo(desktop.makeFile("Pictures/a.jpg"), false)};
  EXPECT_EQ(ItemList(module.fileItemsWhenReady(files.get(), kReady)).outline(),
            "Share__via link\n"
            "separator (off)\n"
            "Image tools\n"
            "  Rotate\n"
            "  separator (off)\n"
            "  Details (off)\n"
            "New note here\n");

  NautilusFileInfo* folder = newLocalFileInfo(desktop.makeFolder("Pictures"), true);
  EXPECT_EQ(ItemList(module.backgroundItemsWhenReady(folder, kReady)).outline(), "New note here\n");
  g_object_unref(folder);
}

// The folder's name holds characters that have a meaning in a URL, and letters outside ASCII, so a
// missed escape changes the pairs. "b c.jpg" is selected before "a+b.jpg" to show that the paths
// keep the order of the selection and are not sorted.
TEST_F(ExtensionModuleTest, ClickOpensTheExtensionsLinkWithTargetPathsAndToken) {
  const std::string folder = desktop.makeFolder("Odd & Co=#%+ Ünï");
  const std::string first = desktop.makeFile("Odd & Co=#%+ Ünï/b c.jpg");
  const std::string second = desktop.makeFile("Odd & Co=#%+ Ünï/a+b.jpg");
  FileList files{newLocalFileInfo(first, false), newLocalFileInfo(second, false)};
  ItemList items(module.fileItemsWhenReady(files.get(), kReady));
  // Asked for on the same selection change, before the menu opens.
  NautilusFileInfo* background = newLocalFileInfo(folder, true);
  // The answer is thrown away; what matters is that another question comes between building
  // `items` and the click. The click must still carry the two files, not the background's folder.
  ItemList(module.backgroundItemsWhenReady(background, kReady));
  g_object_unref(background);

  ASSERT_TRUE(items.activate({"Image tools", "Rotate"}));
  std::vector<std::string> links = desktop.waitForLinks(1);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(queryOf(links[0]), (Query{{"action", "rotate"},
                                      {"target", folder},
                                      {"path", first},
                                      {"path", second},
                                      {"token", "tok&en"}}));
}

// The link is compared as raw text with the folder's path put in as it is, so this works only
// while that path has no characters that get escaped.
TEST_F(ExtensionModuleTest, BackgroundClickCarriesTheFolderOnly) {
  const std::string folder = desktop.makeFolder("Notes");
  NautilusFileInfo* info = newLocalFileInfo(folder, true);
  ItemList items(module.backgroundItemsWhenReady(info, kReady));
  g_object_unref(info);
  ASSERT_TRUE(items.activate({"New note here"}));
  EXPECT_EQ(desktop.waitForLinks(1),
            std::vector<std::string>{"ravelnook://click?action=newNote&target=" + folder +
                                     "&token=tok%26en"});
}

}  // namespace
}  // namespace ravelnook::nautilus::testing
