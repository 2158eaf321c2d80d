// The module when its extension executable is not installed.
#include <gtest/gtest.h>

#include "fake_file_info.h"
#include "menu_outline.h"
#include "module_loader.h"
#include "test_desktop.h"

namespace ravelnook::nautilus::testing {
namespace {

// Asks without waiting for an update, so each empty list is the module's immediate answer. The
// three rounds repeat both kinds of request in one process, to show that an earlier attempt does
// not stop later ones from returning.
TEST(MissingExtensionTest, GivesNoItemsAndKeepsAnswering) {
  LoadedModule& module = LoadedModule::get(MODULE_PATH);
  const std::string photo = TestDesktop::get().makeFile("a.jpg");
  for (int i = 0; i < 3; ++i) {
    FileList files{newLocalFileInfo(photo, false)};
    EXPECT_TRUE(ItemList(module.fileItems(files.get())).empty());
    NautilusFileInfo* home = newLocalFileInfo(TestDesktop::get().home(), true);
    EXPECT_TRUE(ItemList(module.backgroundItems(home)).empty());
    g_object_unref(home);
  }
}

}  // namespace
}  // namespace ravelnook::nautilus::testing
