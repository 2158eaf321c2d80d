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

  ItemList items() {
    GList* files = g_list_append(nullptr, newLocalFileInfo(photo, false));
    ItemList result(module.fileItems(files));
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
  const std::string photo = desktop.makeFile("Pictures/photo.jpg");
  std::vector<std::string> logged_;
  guint handler_ = 0;
};

TEST_F(HostileExtensionTest, AClickOpensOneRavelnookLinkAndTheRestAreLoggedWithoutURLs) {
  const std::size_t before = linksSoFar();
  desktop.controlFake({{"mode", "links"},
                       {"links",
                        {"https://example.org/", "file:///etc/passwd", "ravelnook://click?first",
                         "ravelnook://click?second"}}});
  ItemList menu = items();
  ASSERT_TRUE(menu.activate({"Open Here"}));
  desktop.controlFake({{"mode", "menu"}});
  ASSERT_TRUE(items().activate({"Open Here"}));
  const std::vector<std::string> links = desktop.waitForLinks(before + 2);
  ASSERT_EQ(links.size(), before + 2);
  EXPECT_EQ(std::vector<std::string>(links.begin() + before, links.end()),
            (std::vector<std::string>{"ravelnook://click?first", "ravelnook://click?tag=0"}));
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
  for (const nlohmann::json& settings : cases) {
    desktop.controlFake(settings);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(items().empty()) << settings.dump().substr(0, 60);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  }
  // The next well-formed menu is shown again (the boundary of the entry cap
  // itself is the host client's test: here, the module's 250 ms would
  // measure the machine).
  desktop.controlFake({{"mode", "menu"}});
  EXPECT_FALSE(items().empty());
}

TEST_F(HostileExtensionTest, ClickRepliesThatBreakTheRulesOpenNoMoreThanOneLink) {
  // A flood's first link is the click's one link, taken before the flood
  // broke the exchange; a click answered with a menu sent none.
  const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
      {"flood", {"ravelnook://click?flood", "ravelnook://click?tag=0"}},
      {"menu-for-click", {"ravelnook://click?tag=0"}},
  };
  for (const auto& [mode, expected] : cases) {
    const std::size_t before = linksSoFar();
    desktop.controlFake({{"mode", mode}});
    ItemList menu = items();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(menu.activate({"Open Here"})) << mode;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << mode;
    desktop.controlFake({{"mode", "menu"}});
    ASSERT_TRUE(items().activate({"Open Here"}));
    desktop.waitForLinks(before + expected.size());
    g_usleep(200000);  // time for any link that should not come
    std::vector<std::string> links = desktop.waitForLinks(before + expected.size());
    links.erase(links.begin(), links.begin() + static_cast<std::ptrdiff_t>(before));
    std::sort(links.begin(), links.end());
    EXPECT_EQ(links, expected) << mode;
  }
}

}  // namespace
}  // namespace ravelnook::nautilus::testing
