// The module's asynchronous path against the stand-in extension: the file
// manager's question is never held until a slow reply; the reply is
// announced with "items-updated" and answers the question asked again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "fake_file_info.h"
#include "menu_outline.h"
#include "module_loader.h"
#include "test_desktop.h"

namespace ravelnook::nautilus::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using std::chrono::milliseconds;

constexpr milliseconds kReady{15000};

std::string fileUrl(const std::string& path) {
  char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string url(uri);
  g_free(uri);
  return url;
}

class AsyncMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A warm extension, so that only the delays below make replies late.
    desktop.controlFake({{"mode", "menu"}});
    ASSERT_FALSE(ItemList(module.backgroundItemsWhenReady(home(), kReady)).empty());
  }
  void TearDown() override { g_object_unref(home_); }

  NautilusFileInfo* home() {
    if (home_ == nullptr) home_ = newLocalFileInfo(desktop.home(), true);
    return home_;
  }

  // One question as the file manager asks it, answered at once.
  ItemList ask(const std::string& path) {
    FileList files{newLocalFileInfo(path, false)};
    return ItemList(module.fileItems(files.get()));
  }
  ItemList askWhenReady(const std::string& path) {
    FileList files{newLocalFileInfo(path, false)};
    return ItemList(module.fileItemsWhenReady(files.get(), kReady));
  }

  // The menu requests for selected items the extension has received for
  // `path`.
  std::size_t menuRequestsFor(const std::string& path) const {
    std::size_t count = 0;
    for (const nlohmann::json& request : desktop.fakeRequests()) {
      if (request.value("op", "") == "menu" && request.value("kind", -1) == 0 &&
          request.value("selection", nlohmann::json::array()) ==
              nlohmann::json::array({fileUrl(path)})) {
        ++count;
      }
    }
    return count;
  }

  // Runs the main loop until the stand-in has read `count` menu requests
  // for `path` (it notes each when it reads it, before it answers).
  void waitForRequests(const std::string& path, std::size_t count) const {
    const auto end = std::chrono::steady_clock::now() + kReady;
    while (menuRequestsFor(path) < count && std::chrono::steady_clock::now() < end) {
      LoadedModule::runFor(milliseconds(5));
    }
  }

  TestDesktop& desktop = TestDesktop::get();
  LoadedModule& module = LoadedModule::get(MODULE_PATH);
  NautilusFileInfo* home_ = nullptr;
  const std::string photo = desktop.makeFile("Pictures/a.jpg");
  const std::string other = desktop.makeFile("Pictures/b.jpg");
};

TEST_F(AsyncMenuTest, ALateReplyIsAnnouncedAndAnswersTheQuestionAskedAgain) {
  desktop.controlFake({{"mode", "menu"}, {"delay", 0.3}});
  const std::size_t seen = module.updates();
  EXPECT_TRUE(ask(photo).empty()) << "the question waited for the reply";
  ASSERT_TRUE(module.waitForUpdate(seen, kReady));

  // Answered from the finished reply: the extension is not asked again.
  EXPECT_EQ(ask(photo).outline(),
            "Compress__it\n"
            "separator (off)\n"
            "Images\n"
            "  Rotate\n"
            "  separator (off)\n"
            "  Disabled (off)\n"
            "Settings…\n"
            "appearance NSAppearanceNameAqua (off)\n");
  EXPECT_EQ(menuRequestsFor(photo), 1u);
}

TEST_F(AsyncMenuTest, AReplyShownForAWhileIsAskedForAnewAndAChangedMenuIsAnnounced) {
  ASSERT_EQ(askWhenReady(photo).outline().substr(0, 13), "Compress__it\n");
  EXPECT_EQ(ask(photo).outline().substr(0, 13), "Compress__it\n");
  EXPECT_EQ(menuRequestsFor(photo), 1u) << "asked again at once: answered from the reply";

  desktop.controlFake({{"mode", "menu"}, {"suffix", " (new)"}});
  LoadedModule::runFor(milliseconds(2100));
  const std::size_t seen = module.updates();
  EXPECT_EQ(ask(photo).outline().substr(0, 13), "Compress__it\n") << "shown until the new reply";
  ASSERT_TRUE(module.waitForUpdate(seen, kReady));
  EXPECT_EQ(ask(photo).outline().substr(0, 19), "Compress__it (new)\n");
  EXPECT_EQ(menuRequestsFor(photo), 2u);
}

TEST_F(AsyncMenuTest, AReplyForASelectionNoLongerCurrentIsDropped) {
  desktop.controlFake({{"mode", "menu"}, {"delay", 0.3}});
  const std::size_t seen = module.updates();
  EXPECT_TRUE(ask(photo).empty());
  // The file manager's main loop runs between two selection changes; a
  // request still unsent when the next selection comes is never sent.
  waitForRequests(photo, 1);
  EXPECT_TRUE(ask(other).empty());
  ASSERT_TRUE(module.waitForUpdate(seen, kReady));
  LoadedModule::runFor(milliseconds(700));  // both replies are in by now
  EXPECT_EQ(module.updates(), seen + 1) << "only the current selection's reply is announced";
  EXPECT_EQ(menuRequestsFor(photo), 1u);
  EXPECT_EQ(menuRequestsFor(other), 1u);

  desktop.controlFake({{"mode", "menu"}});
  ItemList items = ask(other);
  ASSERT_TRUE(items.activate({"Compress__it"}));
  std::vector<std::string> links = desktop.waitForLinks(1);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_THAT(links[0], HasSubstr("b.jpg"));
  // The dropped reply answers nothing: the first selection is asked anew.
  ask(photo);
  waitForRequests(photo, 2);
  EXPECT_EQ(menuRequestsFor(photo), 2u);
}

TEST_F(AsyncMenuTest, AReplyForASelectionEmptiedMeanwhileIsDropped) {
  desktop.controlFake({{"mode", "menu"}, {"delay", 0.2}});
  const std::size_t seen = module.updates();
  EXPECT_TRUE(ask(photo).empty());
  EXPECT_TRUE(ItemList(module.fileItems(nullptr)).empty());  // nothing selected now
  LoadedModule::runFor(milliseconds(600));
  EXPECT_EQ(module.updates(), seen);
}

TEST_F(AsyncMenuTest, AHangingExtensionIsGivenUpAndTheCurrentSelectionIsAskedOfANewOne) {
  desktop.controlFake({{"mode", "hang"}});
  const std::size_t starts = desktop.fakeStarts();
  const std::size_t seen = module.updates();
  EXPECT_TRUE(ask(photo).empty());
  waitForRequests(photo, 1);  // hanging on it now
  desktop.controlFake({{"mode", "menu"}});
  EXPECT_TRUE(ask(other).empty());  // waits behind the hanging request
  // After the time limit the hanging process is killed; a new one answers.
  ASSERT_TRUE(module.waitForUpdate(seen, kReady));
  EXPECT_FALSE(ask(other).empty());
  EXPECT_EQ(desktop.fakeStarts(), starts + 1);
}

TEST_F(AsyncMenuTest, AnExtensionDyingOnTheRequestLeavesNothingAndTheNextQuestionRecovers) {
  desktop.controlFake({{"mode", "die"}});
  const std::size_t seen = module.updates();
  EXPECT_TRUE(ask(photo).empty());
  LoadedModule::runFor(milliseconds(500));
  EXPECT_EQ(module.updates(), seen);
  desktop.controlFake({{"mode", "menu"}});
  EXPECT_FALSE(askWhenReady(photo).empty());
}

TEST_F(AsyncMenuTest, AClickOnAnEntryOfAReplacedMenuSendsTheRequestThatBuiltIt) {
  ItemList first = askWhenReady(photo);
  ASSERT_FALSE(first.empty());
  ItemList second = askWhenReady(other);  // replaces the first selection's reply
  ASSERT_FALSE(second.empty());
  ASSERT_TRUE(first.activate({"Images", "Rotate"}));
  std::vector<std::string> links = desktop.waitForLinks(1);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_THAT(links[0], HasSubstr("tag=1"));
  EXPECT_THAT(links[0], HasSubstr("a.jpg"));
  EXPECT_THAT(links[0], Not(HasSubstr("b.jpg")));
  EXPECT_EQ(menuRequestsFor(photo), 2u) << "sent again for the click";
}

TEST_F(AsyncMenuTest, AClickWhileASlowReplyIsUnderWayIsDeliveredAfterIt) {
  ItemList shown = askWhenReady(photo);
  ASSERT_FALSE(shown.empty());
  desktop.controlFake({{"mode", "menu"}, {"delay", 0.3}});
  EXPECT_TRUE(ask(other).empty());
  ASSERT_TRUE(shown.activate({"Compress__it"}));
  std::vector<std::string> links = desktop.waitForLinks(1);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_THAT(links[0], HasSubstr("a.jpg"));
}

}  // namespace
}  // namespace ravelnook::nautilus::testing
