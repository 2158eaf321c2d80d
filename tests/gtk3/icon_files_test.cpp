// The files the GTK 3 modules show the extension's images from, in a real
// temporary runtime folder.
#include "host/gtk3/icon_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temporary_folder.h"

namespace ravelnook::gtk3 {
namespace {

namespace fs = std::filesystem;
using testsupport::readFile;

// Each test points an IconFiles at a fresh runtime folder, asks for the path of some bytes and
// then checks the disk itself: contents, modes, and which files and folders remain. The two images
// share the 8-byte PNG signature and are both 17 bytes long, so only their last bytes can tell
// them apart.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "image one";
const std::string kOtherPng = std::string("\x89PNG\r\n\x1a\n", 8) + "image two";

std::size_t filesIn(const fs::path& folder) {
  std::size_t count = 0;
  // Adds 1 for a regular file and 0 for anything else, without descending into subfolders.
  for (const auto& entry : fs::directory_iterator(folder)) count += entry.is_regular_file();
  return count;
}

class IconFilesTest : public ::testing::Test {
 protected:
  // Declared before runtime, which is initialised from its path.
  testsupport::TemporaryFolder temporary;
  const fs::path runtime{temporary.path()};
};

TEST_F(IconFilesTest, APngBecomesAPrivateFileNamedAfterItsBytesAndGoesWithTheObject) {
  // Kept outside the block so that the path can still be checked once the IconFiles is destroyed.
  std::string folder;
  {
    IconFiles icons(runtime.string());
    std::optional<std::string> path = icons.pathFor(kPng);
    ASSERT_TRUE(path);
    folder = icons.folder();
    EXPECT_EQ(fs::path(*path).parent_path(), fs::path(folder));
    EXPECT_EQ(readFile(*path), kPng);
    // The struct keyword is required because stat also names the function called below.
    struct stat file {
    }, dir{};
    ASSERT_EQ(stat(path->c_str(), &file), 0);
    ASSERT_EQ(stat(folder.c_str(), &dir), 0);
    // The mask drops the file-type bits: a regular file's 0100600 becomes 0600.
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_EQ(dir.st_mode & 0777, 0700u);
    EXPECT_EQ(icons.pathFor(kPng), path) << "the same bytes, the same file";
    std::optional<std::string> other = icons.pathFor(kOtherPng);
    ASSERT_TRUE(other);
    EXPECT_NE(*other, *path);
    // Three requests, two distinct images, so two files.
    EXPECT_EQ(filesIn(folder), 2u);
  }
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(IconFilesTest, WhatIsNotAPngOrHasNoFolderGivesNoFile) {
  IconFiles icons(runtime.string());
  EXPECT_FALSE(icons.pathFor(""));
  EXPECT_FALSE(icons.pathFor("<svg/>"));
  // An empty or nonexistent runtime folder must not make construction fail; only the request comes
  // back empty.
  EXPECT_FALSE(IconFiles("").pathFor(kPng));
  EXPECT_FALSE(IconFiles((runtime / "missing").string()).pathFor(kPng));
}

TEST_F(IconFilesTest, OnlyTheMostRecentlyUsedFilesAreKept) {
  // With room for two, the uses run one, two, one, so image two is the oldest when the third
  // arrives and is the one dropped.
  IconFiles icons(runtime.string(), 2);
  std::optional<std::string> first = icons.pathFor(kPng);
  std::optional<std::string> second = icons.pathFor(kOtherPng);
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(icons.pathFor(kPng));  // the first is the most recent again
  std::optional<std::string> third = icons.pathFor(kPng + "3");
  ASSERT_TRUE(third);
  EXPECT_TRUE(fs::exists(*first));
  EXPECT_FALSE(fs::exists(*second));
  EXPECT_TRUE(fs::exists(*third));
  // A file removed behind its back is written again.
  fs::remove(*first);
  // The same path must come back with the file recreated, so a remembered path alone is not
  // enough.
  EXPECT_EQ(icons.pathFor(kPng), first);
  EXPECT_EQ(readFile(*first), kPng);
}

TEST_F(IconFilesTest, FoldersOfProcessesThatEndedAreRemovedOthersKept) {
  // A pid that no process has (beyond the kernel's limit) and this process's parent.
  const fs::path stale = runtime / "ravelnook-icons-999999999";
  // The parent is a process other than this one that is sure to be running.
  const fs::path living = runtime / ("ravelnook-icons-" + std::to_string(getppid()));
  const fs::path unrelated = runtime / "ravelnook-icons-notapid";
  for (const fs::path& folder : {stale, living, unrelated}) {
    fs::create_directory(folder);
    // The temporary stream closes at the end of the statement, so each folder already holds a
    // file, and removing the stale one means removing its contents too.
    std::ofstream(folder / "a.png") << "x";
  }
  // Construction alone does the clean-up; no image is requested.
  IconFiles icons(runtime.string());
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(living / "a.png"));
  EXPECT_TRUE(fs::exists(unrelated / "a.png"));
}

TEST_F(IconFilesTest, AFolderOthersCouldWriteIntoIsNotUsed) {
  // Takes the name that belongs to this process before IconFiles can create the folder itself.
  const fs::path folder = runtime / ("ravelnook-icons-" + std::to_string(getpid()));
  fs::create_directory(folder);
  // Set explicitly because the umask would trim the mode given at creation.
  fs::permissions(folder, fs::perms::all);
  IconFiles icons(runtime.string());
  EXPECT_FALSE(icons.pathFor(kPng));
  // Refusing is not enough: nothing may have been written there either.
  EXPECT_EQ(filesIn(folder), 0u);
}

}  // namespace
}  // namespace ravelnook::gtk3
