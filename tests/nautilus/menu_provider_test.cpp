// The module against a stand-in extension (fake_extension.py), which can
// answer, hang, die or refuse on demand.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fake_file_info.h"
#include "menu_outline.h"
#include "module_loader.h"
#include "test_desktop.h"

namespace ravelnook::nautilus::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string fileUrl(const std::string& path) {
  char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string url(uri);
  g_free(uri);
  return url;
}

std::string queryEscaped(const std::string& value) {
  char* escaped = g_uri_escape_string(value.c_str(), nullptr, FALSE);
  std::string result(escaped);
  g_free(escaped);
  return result;
}

// The link the fake extension opens for a click.
std::string fakeLink(int kind, int tag, const std::string& target,
                     const std::vector<std::string>& selection = {}) {
  std::string link = "ravelnook://click?kind=" + std::to_string(kind) +
                     "&tag=" + std::to_string(tag) + "&target=" + queryEscaped(target);
  for (const std::string& url : selection) link += "&path=" + queryEscaped(url);
  return link;
}

class MenuProviderTest : public ::testing::Test {
 protected:
  void SetUp() override { desktop.controlFake({{"mode", "menu"}}); }

  // What the file manager shows once the reply has come (the menu asked
  // for again after "items-updated"); `limit` bounds the wait for it.
  ItemList itemsFor(std::initializer_list<std::pair<std::string, bool>> files,
                    std::chrono::milliseconds limit = kReady) {
    GList* raw = nullptr;
    for (const auto& [path, isFolder] : files)
      raw = g_list_append(raw, newLocalFileInfo(path, isFolder));
    ItemList items(module.fileItemsWhenReady(raw, limit));
    g_list_free_full(raw, g_object_unref);
    return items;
  }

  ItemList backgroundFor(const std::string& folder, std::chrono::milliseconds limit = kReady) {
    NautilusFileInfo* info = newLocalFileInfo(folder, true);
    ItemList items(module.backgroundItemsWhenReady(info, limit));
    g_object_unref(info);
    return items;
  }

  // Long enough for any reply the fake gives; failures show much sooner.
  static constexpr std::chrono::milliseconds kReady{15000};
  // Long enough for a reply that is not coming to have been dropped.
  static constexpr std::chrono::milliseconds kNone{500};

  TestDesktop& desktop = TestDesktop::get();
  LoadedModule& module = LoadedModule::get(MODULE_PATH);
  const std::string photo = desktop.makeFile("Pictures/a_photo.jpg");
  // A second selection, where a test must not be answered from the reply
  // for the first.
  const std::string other = desktop.makeFile("Pictures/b_photo.jpg");
};

TEST_F(MenuProviderTest, RepliesBecomeLabelsSubmenusSeparatorsAndSensitivity) {
  ItemList items = itemsFor({{photo, false}});
  EXPECT_EQ(items.outline(),
            "Compress__it\n"
            "separator (off)\n"
            "Images\n"
            "  Rotate\n"
            "  separator (off)\n"
            "  Disabled (off)\n"
            "Settings…\n"
            "appearance NSAppearanceNameAqua (off)\n");
}

TEST_F(MenuProviderTest, SeparatorsAreTidiedForDisplayAndClicksKeepTheExtensionsTags) {
  const nlohmann::json separator = {{"separator", true}};
  auto item = [](const std::string& title, int tag) {
    return nlohmann::json{{"title", title}, {"tag", tag}, {"action", "clicked:"}};
  };
  const nlohmann::json submenu = {
      {"title", "More"},
      {"submenu",
       {{"title", "More"}, {"items", {separator, item("Deep", 7), separator, separator}}}}};
  desktop.controlFake(
      {{"mode", "menu"},
       {"items",
        {separator,
         separator,
         item("First", 5),
         separator,
         42,
         separator,
         submenu,
         separator,
         {{"title", "Empty"}, {"submenu", {{"title", "Empty"}, {"items", {separator}}}}},
         separator}}});
  ItemList items = itemsFor({{photo, false}});
  EXPECT_EQ(items.outline(),
            "First\n"
            "separator (off)\n"
            "More\n"
            "  Deep\n"
            "separator (off)\n"
            "Empty (off)\n");
  ASSERT_TRUE(items.activate({"More", "Deep"}));
  EXPECT_EQ(desktop.waitForLinks(1),
            std::vector<std::string>{
                fakeLink(0, 7, fileUrl(desktop.home() / "Pictures") + "/", {fileUrl(photo)})});
}

TEST_F(MenuProviderTest, AppearanceFollowsTheDesktopColorScheme) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  GSettingsSchema* schema =
      source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE)
             : nullptr;
  if (schema == nullptr || !g_settings_schema_has_key(schema, "color-scheme")) {
    if (schema) g_settings_schema_unref(schema);
    GTEST_SKIP() << "org.gnome.desktop.interface color-scheme is not installed";
  }
  g_settings_schema_unref(schema);
  GSettings* settings = g_settings_new("org.gnome.desktop.interface");
  g_settings_set_string(settings, "color-scheme", "prefer-dark");
  EXPECT_THAT(itemsFor({{photo, false}}).outline(),
              HasSubstr("appearance NSAppearanceNameDarkAqua (off)"));
  g_settings_set_string(settings, "color-scheme", "prefer-light");
  EXPECT_THAT(itemsFor({{photo, false}}).outline(),
              HasSubstr("appearance NSAppearanceNameAqua (off)"));
  g_object_unref(settings);
}

TEST_F(MenuProviderTest, ClickCarriesTheTagSelectionAndTargetOfTheMenuThatBuiltIt) {
  const std::string folder = desktop.makeFolder("Pictures/My Albums");
  ItemList items = itemsFor({{photo, false}, {folder, true}});
  // The file manager asks for the background menu on the same selection
  // change; the click must still reach the menu of the items.
  ItemList background = backgroundFor(desktop.home() / "Pictures");
  ASSERT_FALSE(background.empty());
  ASSERT_TRUE(items.activate({"Images", "Rotate"}));

  EXPECT_EQ(desktop.waitForLinks(1),
            std::vector<std::string>{fakeLink(0, 1, fileUrl(desktop.home() / "Pictures") + "/",
                                              {fileUrl(photo), fileUrl(folder) + "/"})});
}

TEST_F(MenuProviderTest, ItemsFromSeveralFoldersAsInSearchResultsHaveNoTarget) {
  const std::string note = desktop.makeFile("Documents/note.txt");
  ItemList items = itemsFor({{photo, false}, {note, false}});
  ASSERT_TRUE(items.activate({"Compress__it"}));
  std::vector<std::string> links = desktop.waitForLinks(1);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0], "ravelnook://click?kind=0&tag=0&path=" + queryEscaped(fileUrl(photo)) +
                          "&path=" + queryEscaped(fileUrl(note)));
}

TEST_F(MenuProviderTest, BackgroundClickSendsTheFolderAndNoSelection) {
  const std::string folder = desktop.makeFolder("Work");
  ItemList background = backgroundFor(folder);
  ASSERT_EQ(background.outline(), "New__from template\n");
  ASSERT_TRUE(background.activate({"New__from template"}));
  EXPECT_EQ(desktop.waitForLinks(1),
            std::vector<std::string>{fakeLink(1, 0, fileUrl(folder) + "/")});
}

TEST_F(MenuProviderTest, ClickOnAMenuThatChangedSinceItWasShownIsDropped) {
  ItemList items = itemsFor({{photo, false}});
  ItemList background = backgroundFor(desktop.home());
  desktop.controlFake({{"mode", "menu"}, {"suffix", " (new)"}});
  const std::size_t seen = module.updates();
  ASSERT_TRUE(items.activate({"Compress__it"}));
  // The menu asked for again for the click replaces the one shown.
  ASSERT_TRUE(module.waitForUpdate(seen, kReady));
  // A later click that does go through is the only link the stub receives.
  ItemList fresh = itemsFor({{photo, false}});
  ASSERT_TRUE(fresh.activate({"Compress__it (new)"}));
  EXPECT_EQ(desktop.waitForLinks(1),
            std::vector<std::string>{
                fakeLink(0, 0, fileUrl(desktop.home() / "Pictures") + "/", {fileUrl(photo)})});
}

void collectMessage(const gchar* /*domain*/, GLogLevelFlags /*level*/, const gchar* message,
                    gpointer messages) {
  static_cast<std::vector<std::string>*>(messages)->push_back(message);
}

TEST_F(MenuProviderTest, ALinkThatCannotBeOpenedIsLoggedAndLaterLinksStillOpen) {
  std::vector<std::string> warnings;
  const guint handler =
      g_log_set_handler("RavelNook", G_LOG_LEVEL_WARNING, collectMessage, &warnings);
  desktop.controlFake({{"mode", "menu"}, {"link", "no-such-scheme://click?secret"}});
  ItemList items = itemsFor({{photo, false}});
  ASSERT_TRUE(items.activate({"Compress__it"}));
  // The outcome of the launch arrives on the main loop.
  for (int i = 0; i < 1000 && warnings.empty(); ++i) {
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(10000);
  }
  g_log_remove_handler("RavelNook", handler);
  ASSERT_EQ(warnings.size(), 1u);
  // Only ravelnook: links are opened: this one is dropped before it reaches
  // a handler.
  EXPECT_THAT(warnings[0], HasSubstr("dropped 1 link"));
  EXPECT_THAT(warnings[0], Not(HasSubstr("secret"))) << "links may carry the token";

  desktop.controlFake({{"mode", "menu"}});
  ASSERT_TRUE(items.activate({"Compress__it"}));
  EXPECT_EQ(desktop.waitForLinks(1),
            std::vector<std::string>{
                fakeLink(0, 0, fileUrl(desktop.home() / "Pictures") + "/", {fileUrl(photo)})});
}

TEST_F(MenuProviderTest, TheExtensionIsStartedOnceAndKept) {
  ASSERT_FALSE(itemsFor({{photo, false}}).empty());
  const std::size_t starts = desktop.fakeStarts();
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(itemsFor({{photo, false}}).empty());
    EXPECT_FALSE(backgroundFor(desktop.home()).empty());
  }
  EXPECT_EQ(desktop.fakeStarts(), starts);
}

// An extension that hangs (given up after the module's time limit for a
// menu reply) or dies: no items, and the next request goes to a fresh
// process that answers again.
TEST_F(MenuProviderTest, AHangingOrDyingExtensionGivesNoItemsAndTheNextRequestRestartsIt) {
  struct Case {
    const char* mode;
    std::chrono::milliseconds wait;
  };
  for (const Case& c : {Case{"hang", std::chrono::milliseconds(2500)}, Case{"die", kNone}}) {
    SCOPED_TRACE(c.mode);
    // Files and folders of their own, so no menu of an earlier case answers.
    const std::string file = desktop.makeFile(std::string("Pictures/after-") + c.mode + ".jpg");
    const std::string folder = desktop.makeFolder(std::string("after-") + c.mode);
    ASSERT_FALSE(itemsFor({{photo, false}}).empty());
    desktop.controlFake({{"mode", c.mode}});
    EXPECT_TRUE(itemsFor({{file, false}}, c.wait).empty());
    EXPECT_TRUE(backgroundFor(folder, kNone).empty());
    desktop.controlFake({{"mode", "menu"}});
    const std::size_t starts = desktop.fakeStarts();
    EXPECT_FALSE(itemsFor({{file, false}}).empty());
    EXPECT_EQ(desktop.fakeStarts(), starts + 1);
  }
}

TEST_F(MenuProviderTest, AnExtensionThatExitedWhileIdleIsRestartedForTheNextMenu) {
  desktop.controlFake({{"mode", "exit-after-menu"}});
  ASSERT_FALSE(itemsFor({{photo, false}}).empty());
  const std::size_t starts = desktop.fakeStarts();
  EXPECT_FALSE(itemsFor({{other, false}}).empty());
  EXPECT_EQ(desktop.fakeStarts(), starts + 1);
}

TEST_F(MenuProviderTest, AnErrorReplyGivesNoItems) {
  ASSERT_FALSE(itemsFor({{photo, false}}).empty());
  desktop.controlFake({{"mode", "error"}});
  EXPECT_TRUE(itemsFor({{other, false}}, kNone).empty());
}

TEST_F(MenuProviderTest, OnlyLocalItemsInMonitoredFoldersAreAskedAbout) {
  // A new fake process (after one that died) names only ~/Pictures.
  const nlohmann::json pictures = {fileUrl(desktop.home() / "Pictures") + "/"};
  desktop.controlFake({{"mode", "die"}});
  itemsFor({{photo, false}}, kNone);
  desktop.controlFake({{"mode", "menu"}, {"directories", pictures}});

  EXPECT_FALSE(itemsFor({{photo, false}}).empty());
  EXPECT_FALSE(backgroundFor(desktop.home() / "Pictures").empty());
  EXPECT_TRUE(backgroundFor(desktop.home(), kNone).empty());
  EXPECT_TRUE(itemsFor({{desktop.makeFile("Picturesque.txt"), false}}, kNone).empty());

  NautilusFileInfo* trash = newFakeFileInfo("trash:///a.jpg", "trash:///", false);
  FileList trashed{trash};
  EXPECT_TRUE(ItemList(module.fileItems(trashed.get())).empty());
  NautilusFileInfo* network = newFakeFileInfo("smb://server/share", "smb://server/", true);
  EXPECT_TRUE(ItemList(module.backgroundItems(network)).empty());
  g_object_unref(network);
  EXPECT_TRUE(ItemList(module.fileItems(nullptr)).empty());
}

}  // namespace
}  // namespace ravelnook::nautilus::testing
