// Every module test process gets its own private desktop before anything
// reads the environment; EXTENSION names the extension the module starts.
#include <gtest/gtest.h>

#include "test_desktop.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
#ifdef WITHOUT_LINK_HANDLER
  ravelnook::nautilus::testing::TestDesktop::create(EXTENSION, false);
#else
  ravelnook::nautilus::testing::TestDesktop::create(EXTENSION);
#endif
  const int status = RUN_ALL_TESTS();
  ravelnook::nautilus::testing::TestDesktop::destroy();
  return status;
}
