// The module against an extension that breaks the host's rules
// (tests/runtime/hostile_extension.py): links of other schemes, more than
// one link per click, floods, oversized menus and replies that do not
// answer their request. None of it reaches a handler or the file manager.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "fake_file_info.h"
#include "menu_outline.h"
#include "module_loader.h"
#include "test_desktop.h"

namespace ravelnook::nautilus::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

void collect(const gchar* /*domain*/, GLogLevelFlags /*level*/, const gchar* message,
             gpointer messages) {
  static_cast<std::vector<std::string>*>(messages)->push_back(message);
}

class HostileExtensionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop.controlFake({{"mode", "menu"}});
    handler_ = g_log_set_handler(
        "RavelNook", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
        collect, &logged_);
  }
  void TearDown() override { g_log_remove_handler("RavelNook", handler_); }

  // The entries the file manager ends up showing, asking again when the
  // module says the reply has arrived, or after `limit`.
  // A selection of its own keeps an earlier answer for another one from
  // being shown.
  ItemList items(const std::string& path,
                 std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    GList* files = g_list_append(nullptr, newLocalFileInfo(path, false));
    ItemList result(module.fileItemsWhenReady(files, limit));
    g_list_free_full(files, g_object_unref);
    return result;
  }
  std::string log() const {
    std::string all;
    for (const std::string& line : logged_) all += line + "\n";
    return all;
  }
  std::size_t linksSoFar() const { return desktop.waitForLinks(0).size(); }

  TestDesktop& desktop = TestDesktop::get();
  LoadedModule& module = LoadedModule::get(MODULE_PATH);
  std::vector<std::string> logged_;
  guint handler_ = 0;
};

TEST_F(HostileExtensionTest, AClickOpensOneRavelnookLinkAndTheRestAreLoggedWithoutURLs) {
  const std::size_t before = linksSoFar();
  desktop.controlFake({{"mode", "links"},
                       {"links",
                        {"https://example.org/", "file:///etc/passwd", "ravelnook://click?first",
                         "ravelnook://click?second"}}});
  ItemList menu = items(desktop.makeFile("Pictures/links.jpg"));
  ASSERT_TRUE(menu.activate({"Open Here"}));
  const std::vector<std::string> links = desktop.waitForLinks(before + 1);
  ASSERT_EQ(links.size(), before + 1);
  EXPECT_EQ(links.back(), "ravelnook://click?first");
  LoadedModule::runFor(std::chrono::milliseconds(300));  // time for links that should not come
  EXPECT_EQ(linksSoFar(), before + 1);
  // The menu request's four links, then the click's three others.
  EXPECT_THAT(log(), HasSubstr("dropped 4 links"));
  EXPECT_THAT(log(), HasSubstr("dropped 3 links"));
  EXPECT_THAT(log(), Not(HasSubstr("passwd")));
  EXPECT_THAT(log(), Not(HasSubstr("example")));
}

TEST_F(HostileExtensionTest, MenusThatBreakTheRulesShowNoEntries) {
  const std::vector<nlohmann::json> cases = {
      {{"mode", "entries"}, {"entries", 4097}},
      {{"mode", "padding"}, {"entries", 9 << 20}},
      {{"mode", "echo"}},
      {{"mode", "nul"}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    desktop.controlFake(cases[i]);
    const std::string file = desktop.makeFile("Pictures/refused-" + std::to_string(i) + ".jpg");
    EXPECT_TRUE(items(file, std::chrono::milliseconds(1500)).empty()) << cases[i].dump();
  }
  // The next well-formed menu is shown again (the boundary of the entry cap
  // itself is the host client's test: here the module's time limit would
  // measure the machine).
  desktop.controlFake({{"mode", "menu"}});
  EXPECT_FALSE(items(desktop.makeFile("Pictures/accepted.jpg")).empty());
}

TEST_F(HostileExtensionTest, ClickRepliesThatBreakTheRulesOpenNoMoreThanOneLink) {
  // A flood's first link is the click's one link, taken before the flood
  // broke the exchange; a click answered with a menu sent none.
  const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
      {"flood", {"ravelnook://click?flood"}},
      {"menu-for-click", {}},
  };
  for (const auto& [mode, expected] : cases) {
    const std::size_t before = linksSoFar();
    desktop.controlFake({{"mode", mode}});
    ItemList menu = items(desktop.makeFile(std::string("Pictures/") + mode + ".jpg"));
    ASSERT_TRUE(menu.activate({"Open Here"})) << mode;
    // The click runs on the main loop; the module's click limit is 1 s.
    LoadedModule::runFor(std::chrono::milliseconds(1500));
    std::vector<std::string> links = desktop.waitForLinks(before + expected.size());
    links.erase(links.begin(), links.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(links, expected) << mode;
  }
}

}  // namespace
}  // namespace ravelnook::nautilus::testing
