// Every module test process gets its own private desktop (with a private
// runtime folder for the image files) before anything reads the environment;
// EXTENSION names the extension the module starts.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "test_desktop.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  using ravelnook::nautilus::testing::TestDesktop;
  TestDesktop::create(EXTENSION);
  const std::string runtime = (TestDesktop::get().home() / ".runtime").string();
  mkdir(runtime.c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  const int status = RUN_ALL_TESTS();
  TestDesktop::destroy();
  return status;
}
