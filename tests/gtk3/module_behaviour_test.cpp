// A GTK 3 file manager's module against the stand-in extension
// (tests/nautilus/fake_extension.py), which answers, hangs, dies, answers
// late or with a given menu on demand. Built once per file manager.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "file_manager_under_test.h"
#include "test_desktop.h"

namespace ravelnook::gtk3::testing {
namespace {

using nautilus::testing::TestDesktop;

std::string fileUrl(const std::string& path) {
  g_autofree char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  return uri;
}

std::string queryEscaped(const std::string& value) {
  g_autofree char* escaped = g_uri_escape_string(value.c_str(), nullptr, FALSE);
  return escaped;
}

// The link the fake extension opens for a click.
std::string fakeLink(int kind, int tag, const std::string& target,
                     const std::vector<std::string>& selection = {}) {
  std::string link = "ravelnook://click?kind=" + std::to_string(kind) +
                     "&tag=" + std::to_string(tag) + "&target=" + queryEscaped(target);
  for (const std::string& url : selection) link += "&path=" + queryEscaped(url);
  return link;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> namesOf(GList* items) {
  std::vector<std::string> names;
  for (GList* l = items; l != nullptr; l = l->next) {
    g_autofree char* name = nullptr;
    g_object_get(l->data, "name", &name, nullptr);
    names.emplace_back(name ? name : "");
  }
  return names;
}

class ModuleBehaviourTest : public ::testing::Test {
 protected:
  void SetUp() override { desktop.controlFake({{"mode", "menu"}}); }

  // What the file manager ends up showing: it asks, and when the answer is
  // not there yet, asks again once the provider announced it (Nemo, Caja),
  // or on its next menu (Thunar, which asks on every menu it builds).
  template <typename Ask>
  Items settled(Ask ask) {
    const std::size_t seen = fm.updates();
    Items first(ask());
    if (!first.empty()) return first;
    if (fm.announcesLateReplies()) {
      runUntil(std::chrono::seconds(3), [&] { return fm.updates() > seen; });
    } else {
      runUntil(std::chrono::milliseconds(300), [] { return false; });
    }
    return Items(ask());
  }
  Items itemsFor(std::vector<std::pair<std::string, bool>> paths) {
    return settled([&] { return fm.fileItems(paths); });
  }
  Items backgroundFor(const std::string& folder) {
    return settled([&] { return fm.backgroundItems(fileUrl(folder)); });
  }

  // A separator as the outline shows it in this file manager.
  std::string separator(int depth = 0) const {
    return std::string(2 * depth, ' ') + (fm.separatorItems() ? "----" : "────────── (off)");
  }

  TestDesktop& desktop = TestDesktop::get();
  FileManagerUnderTest& fm = FileManagerUnderTest::get();
  const std::string photo = desktop.makeFile("Pictures/a_photo.jpg");
  const std::string pictures = (desktop.home() / "Pictures").string();
};

TEST_F(ModuleBehaviourTest, RepliesBecomeLabelsSubmenusSeparatorsImagesAndSensitivity) {
  EXPECT_EQ(itemsFor({{photo, false}}).outline(),
            "Compress__it\n" + separator() + "\nImages\n  Rotate\n" + separator(1) +
                "\n  Disabled (off)\nSettings… [icon]\nappearance NSAppearanceNameAqua (off)\n");
}

TEST_F(ModuleBehaviourTest, TheSectionNeverStartsOrEndsWithASeparatorNorShowsTwoInARow) {
  auto item = [](const char* title, int tag) {
    return nlohmann::json{{"title", title}, {"tag", tag}, {"action", "clicked:"}};
  };
  const nlohmann::json rule = {{"separator", true}};
  desktop.controlFake(
      {{"mode", "menu"},
       {"items",
        {rule,
         rule,
         item("One", 0),
         rule,
         rule,
         rule,
         {{"title", "More"},
          {"submenu", {{"title", "More"}, {"items", {rule, item("Two", 1), rule}}}}},
         rule}}});
  const std::string tidy = desktop.makeFile("Pictures/tidy.jpg");
  Items items = itemsFor({{tidy, false}});
  EXPECT_EQ(items.outline(), "One\n" + separator() + "\nMore\n  Two\n");
  // Tidying is presentation only: the click still sends the extension's tag.
  ASSERT_TRUE(activate(items.get(), {"More", "Two"}));
  EXPECT_EQ(desktop.waitForLinks(1),
            std::vector<std::string>{fakeLink(0, 1, fileUrl(pictures) + "/", {fileUrl(tidy)})});
}

TEST_F(ModuleBehaviourTest, AnImageIsShownFromAPrivateFileHoldingExactlyTheBytesSent) {
  Items items = itemsFor({{photo, false}});
  std::vector<std::string> shown = icons(items.get());
  ASSERT_EQ(shown.size(), 1u);
  const std::string folder =
      std::string(g_getenv("XDG_RUNTIME_DIR")) + "/ravelnook-icons-" + std::to_string(getpid());
  EXPECT_EQ(shown[0].rfind(folder + "/", 0), 0u) << shown[0];
  gsize length = 0;
  g_autofree guchar* sent = g_base64_decode("iVBORw0KGgo=", &length);
  EXPECT_EQ(readFile(shown[0]), std::string(reinterpret_cast<char*>(sent), length));
  struct stat file {
  }, dir{};
  ASSERT_EQ(stat(shown[0].c_str(), &file), 0);
  ASSERT_EQ(stat(folder.c_str(), &dir), 0);
  EXPECT_EQ(file.st_mode & 0777, 0600u);
  EXPECT_EQ(dir.st_mode & 0777, 0700u);
  // The same bitmap is the same file; the folder holds nothing else.
  EXPECT_EQ(icons(itemsFor({{photo, false}}).get()), shown);
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files += entry.is_regular_file();
  EXPECT_EQ(files, 1u);
}

TEST_F(ModuleBehaviourTest, ClickCarriesTheTagSelectionAndTargetOfTheMenuThatBuiltIt) {
  const std::string folder = desktop.makeFolder("Pictures/My Albums");
  Items items = itemsFor({{photo, false}, {folder, true}});
  // The background menu is asked for in between; the click must still reach
  // the menu of the items.
  ASSERT_FALSE(backgroundFor(pictures).empty());
  ASSERT_TRUE(activate(items.get(), {"Images", "Rotate"}));
  EXPECT_EQ(desktop.waitForLinks(1),
            std::vector<std::string>{
                fakeLink(0, 1, fileUrl(pictures) + "/", {fileUrl(photo), fileUrl(folder) + "/"})});
}

TEST_F(ModuleBehaviourTest, BackgroundClickSendsTheFolderAndNoSelection) {
  const std::string folder = desktop.makeFolder("Work");
  Items background = backgroundFor(folder);
  ASSERT_EQ(background.outline(), "New__from template\n");
  ASSERT_TRUE(activate(background.get(), {"New__from template"}));
  EXPECT_EQ(desktop.waitForLinks(1),
            std::vector<std::string>{fakeLink(1, 0, fileUrl(folder) + "/")});
}

// Nemo and Caja deliver a click on a selection item by asking again and
// activating the item of the same name in the new answer.
TEST_F(ModuleBehaviourTest, AnEntryKeepsItsNameInTheNextAnswerAndLosesItWhenItChanges) {
  const std::vector<std::string> first = namesOf(itemsFor({{photo, false}}).get());
  EXPECT_EQ(namesOf(itemsFor({{photo, false}}).get()), first);
  desktop.controlFake({{"mode", "menu"}, {"suffix", " (new)"}});
  const std::string renamed = desktop.makeFile("Pictures/renamed.jpg");
  const std::vector<std::string> changed = namesOf(itemsFor({{renamed, false}}).get());
  ASSERT_EQ(changed.size(), first.size());
  EXPECT_NE(changed[0], first[0]);
  EXPECT_EQ(changed[1], first[1]) << "a separator has no title to change";
  for (const std::string& name : first) {
    EXPECT_TRUE(g_str_is_ascii(name.c_str()) &&
                name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                       "0123456789-.") == std::string::npos)
        << name;
  }
}

TEST_F(ModuleBehaviourTest, ItemsThatAreNotLocalFilesGetNoMenu) {
  EXPECT_TRUE(Items(fm.fileItemsForUris({"trash:///a.jpg"})).empty());
  EXPECT_TRUE(Items(fm.backgroundItems("smb://server/share/")).empty());
  EXPECT_TRUE(Items(fm.fileItemsForUris({})).empty());
}

TEST_F(ModuleBehaviourTest, AHangingExtensionGivesNoItemsAndIsReplacedAtALaterRequest) {
  ASSERT_FALSE(itemsFor({{photo, false}}).empty());
  // Counted before the hang: on a slow machine the time limit may already
  // have passed, and the process been replaced, by the time it is asked.
  const std::size_t starts = desktop.fakeStarts();
  desktop.controlFake({{"mode", "hang"}});
  const std::string other = desktop.makeFile("Pictures/other.jpg");
  EXPECT_TRUE(Items(fm.fileItems({{other, false}})).empty());
  desktop.controlFake({{"mode", "menu"}});
  const std::string third = desktop.makeFile("Pictures/third.jpg");
  // The hanging process is given up after its time limit; a new one answers.
  Items recovered(nullptr);
  runUntil(std::chrono::seconds(10), [&] {
    recovered = Items(fm.fileItems({{third, false}}));
    return !recovered.empty();
  });
  EXPECT_FALSE(recovered.empty());
  EXPECT_GT(desktop.fakeStarts(), starts);
}

TEST_F(ModuleBehaviourTest, ADyingExtensionGivesNoItemsAndIsRestartedAtALaterRequest) {
  ASSERT_FALSE(itemsFor({{photo, false}}).empty());
  desktop.controlFake({{"mode", "die"}});
  const std::string other = desktop.makeFile("Pictures/dies.jpg");
  EXPECT_TRUE(Items(fm.fileItems({{other, false}})).empty());
  desktop.controlFake({{"mode", "menu"}});
  const std::string third = desktop.makeFile("Pictures/after.jpg");
  Items recovered(nullptr);
  runUntil(std::chrono::seconds(10), [&] {
    recovered = Items(fm.fileItems({{third, false}}));
    return !recovered.empty();
  });
  EXPECT_EQ(recovered.outline().substr(0, 13), "Compress__it\n");
}

TEST_F(ModuleBehaviourTest, ALateReplyIsShownWhenTheFileManagerAsksAgain) {
  const std::string folder = desktop.makeFolder("Slow");
  desktop.controlFake({{"mode", "menu"}, {"delay", 0.5}});
  const std::size_t seen = fm.updates();
  EXPECT_TRUE(Items(fm.backgroundItems(fileUrl(folder))).empty());
  if (fm.announcesLateReplies()) {
    EXPECT_TRUE(runUntil(std::chrono::seconds(5), [&] { return fm.updates() > seen; }));
  } else {
    runUntil(std::chrono::seconds(1), [] { return false; });
  }
  EXPECT_EQ(Items(fm.backgroundItems(fileUrl(folder))).outline(), "New__from template\n");
}

}  // namespace
}  // namespace ravelnook::gtk3::testing
