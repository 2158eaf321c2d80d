// The module against a stand-in extension (fake_extension.py), which can
// answer, hang, die or refuse on demand.
#include <gtest/gtest.h>

#include "fake_file_info.h"
#include "menu_outline.h"
#include "module_loader.h"
#include "test_desktop.h"

namespace ravelnook::nautilus::testing {
namespace {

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

  ItemList itemsFor(std::initializer_list<std::pair<std::string, bool>> files) {
    GList* raw = nullptr;
    for (const auto& [path, isFolder] : files)
      raw = g_list_append(raw, newLocalFileInfo(path, isFolder));
    ItemList items(module.fileItems(raw));
    g_list_free_full(raw, g_object_unref);
    return items;
  }

  ItemList backgroundFor(const std::string& folder) {
    NautilusFileInfo* info = newLocalFileInfo(folder, true);
    ItemList items(module.backgroundItems(info));
    g_object_unref(info);
    return items;
  }

  TestDesktop& desktop = TestDesktop::get();
  LoadedModule& module = LoadedModule::get(MODULE_PATH);
  const std::string photo = desktop.makeFile("Pictures/a_photo.jpg");
};

TEST_F(MenuProviderTest, RepliesBecomeLabelsSubmenusSeparatorsAndSensitivity) {
  ItemList items = itemsFor({{photo, false}});
  EXPECT_EQ(items.outline(),
            "Compress__it\n"
            "────────── (off)\n"
            "Images\n"
            "  Rotate\n"
            "  ────────── (off)\n"
            "  Disabled (off)\n"
            "Settings…\n"
            "appearance NSAppearanceNameAqua (off)\n");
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
  EXPECT_NE(itemsFor({{photo, false}}).outline().find("appearance NSAppearanceNameDarkAqua (off)"),
            std::string::npos);
  g_settings_set_string(settings, "color-scheme", "prefer-light");
  EXPECT_NE(itemsFor({{photo, false}}).outline().find("appearance NSAppearanceNameAqua (off)"),
            std::string::npos);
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
  ASSERT_TRUE(items.activate({"Compress__it"}));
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
  EXPECT_NE(warnings[0].find("dropped 1 link"), std::string::npos) << warnings[0];
  EXPECT_EQ(warnings[0].find("secret"), std::string::npos) << "links may carry the token";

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

TEST_F(MenuProviderTest, AHangingExtensionGivesNoItemsAndTheNextRequestRecovers) {
  ASSERT_FALSE(itemsFor({{photo, false}}).empty());
  desktop.controlFake({{"mode", "hang"}});
  EXPECT_TRUE(itemsFor({{photo, false}}).empty());
  EXPECT_TRUE(backgroundFor(desktop.home()).empty());
  desktop.controlFake({{"mode", "menu"}});
  const std::size_t starts = desktop.fakeStarts();
  EXPECT_FALSE(itemsFor({{photo, false}}).empty());
  EXPECT_EQ(desktop.fakeStarts(), starts + 1);
}

TEST_F(MenuProviderTest, ADyingExtensionGivesNoItemsAndIsRestartedAtTheNextRequest) {
  ASSERT_FALSE(itemsFor({{photo, false}}).empty());
  desktop.controlFake({{"mode", "die"}});
  EXPECT_TRUE(itemsFor({{photo, false}}).empty());
  EXPECT_TRUE(backgroundFor(desktop.home()).empty());
  desktop.controlFake({{"mode", "menu"}});
  EXPECT_FALSE(itemsFor({{photo, false}}).empty());
}

TEST_F(MenuProviderTest, AnExtensionThatExitedWhileIdleIsRestartedForTheNextMenu) {
  desktop.controlFake({{"mode", "exit-after-menu"}});
  ASSERT_FALSE(itemsFor({{photo, false}}).empty());
  const std::size_t starts = desktop.fakeStarts();
  EXPECT_FALSE(itemsFor({{photo, false}}).empty());
  EXPECT_EQ(desktop.fakeStarts(), starts + 1);
}

TEST_F(MenuProviderTest, AnErrorReplyGivesNoItems) {
  ASSERT_FALSE(itemsFor({{photo, false}}).empty());
  desktop.controlFake({{"mode", "error"}});
  EXPECT_TRUE(itemsFor({{photo, false}}).empty());
}

TEST_F(MenuProviderTest, OnlyLocalItemsInMonitoredFoldersAreAskedAbout) {
  // A new fake process (after one that died) names only ~/Pictures.
  const nlohmann::json pictures = {fileUrl(desktop.home() / "Pictures") + "/"};
  desktop.controlFake({{"mode", "die"}});
  itemsFor({{photo, false}});
  desktop.controlFake({{"mode", "menu"}, {"directories", pictures}});

  EXPECT_FALSE(itemsFor({{photo, false}}).empty());
  EXPECT_FALSE(backgroundFor(desktop.home() / "Pictures").empty());
  EXPECT_TRUE(backgroundFor(desktop.home()).empty());
  EXPECT_TRUE(itemsFor({{desktop.makeFile("Picturesque.txt"), false}}).empty());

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
