// The request's one pass over the selection: the answers of kind() and
// anyQuarantined(), in at most one look per item.
#include "RavelNookFinder/selection/selection_scan.h"

#include <gtest/gtest.h>

#include "RavelNookFinder/selection/kind.h"
#include "RavelNookFinder/selection/quarantine.h"
#include "tests/fakes/fake_platform.h"

namespace ravelnook::selection {
namespace {

using platform::Status;

std::vector<platform::URL> urlsOf(const std::vector<std::string>& paths) {
  std::vector<platform::URL> urls;
  for (const auto& path : paths) urls.push_back(fakes::fileURL(path));
  return urls;
}

// A small file system with every situation the decision list tells apart.
void fill(fakes::FakeFileMetadata& files) {
  for (const char* file :
       {"/d/a.txt", "/d/b.JPG", "/d/c.pdf", "/d/notes.tar.gz", "/d/.zip", "/d/clip.mov.gz",
        "/d/song.mp3", "/d/film.mp4", "/e/x.png", "/e/y.png", "/d/name with space.png"}) {
    files.addFile(file);
  }
  files.addDirectory("/d/Photos");
  files.addDirectory("/d/backup.zip");
  files.addDirectory("/d/Tool.app", true);
  files.addDirectory("/d/Plain.app");
  files.addDirectory("/d/Bundle.bundle", true);
  files.addDirectory("/d/unreadable-package").packageStatus = Status::IOError("refused", 13);
  files.addDirectory("/d/unreadable-flag").directoryStatus = Status::IOError("refused", 13);
}

// The same answers as kind() item by item and anyQuarantined() over the
// selection, for selections mixing every situation, with marks anywhere
// (failed queries included) or nowhere.
TEST(SelectionScan, AnswersExactlyWhatKindAndAnyQuarantinedAnswer) {
  const std::vector<std::string> everything = {
      "/d/a.txt",
      "/d/b.JPG",
      "/d/c.pdf",
      "/d/notes.tar.gz",
      "/d/.zip",
      "/d/clip.mov.gz",
      "/d/song.mp3",
      "/d/film.mp4",
      "/d/Photos/",
      "/d/Photos",
      "/d/backup.zip/",
      "/d/backup.zip",
      "/d/Tool.app/",
      "/d/Tool.app",
      "/d/Plain.app",
      "/d/Bundle.bundle/",
      "/d/unreadable-package/",
      "/d/unreadable-flag",
      "/d/missing.zip",
      "/d/missing/",
      "/e/x.png",
      "/d/name with space.png",
      "/e/y.png",
      "/",
  };
  const std::vector<std::vector<std::string>> selections = {
      {},
      everything,
      {"/d/Photos/", "/d/backup.zip/"},
      {"/e/x.png", "/e/y.png"},
      {"/d/a.txt"},
      {"/d/Tool.app/", "/d/Tool.app"},
  };
  const std::vector<std::pair<std::string, std::optional<Status>>> marks = {
      {"", std::nullopt},             // nothing marked
      {"/d/c.pdf", std::nullopt},     // marked in the middle
      {"/e/y.png", std::nullopt},     // marked last
      {"/d/Tool.app", std::nullopt},  // a package type's item
      {"/d/a.txt", Status::IOError("refused", 13)},
  };
  for (const auto& paths : selections) {
    for (const auto& [marked, failure] : marks) {
      SCOPED_TRACE(marked + " in a selection of " + std::to_string(paths.size()));
      fakes::FakeFileMetadata files;
      fakes::FakeTypeDatabase types;
      fill(files);
      if (!marked.empty()) {
        if (failure) {
          files.failAttribute(marked, *failure);
        } else {
          files.quarantine(marked);
        }
      }
      const std::vector<platform::URL> urls = urlsOf(paths);
      std::set<std::optional<std::string>> expectedKinds;
      for (const auto& url : urls) expectedKinds.insert(kind(url, files, types));
      const bool expectedMark = anyQuarantined(urls, files);

      const SelectionScan scan = scanSelection(urls, files, types);
      EXPECT_EQ(scan.kinds, expectedKinds);
      EXPECT_EQ(scan.quarantined, expectedMark);
    }
  }
}

class SelectionScanBudget : public ::testing::Test {
 protected:
  void SetUp() override { fill(files); }
  SelectionScan scan(const std::vector<std::string>& paths) {
    return scanSelection(urlsOf(paths), files, types);
  }
  std::vector<std::string> attributesAsked() const {
    std::vector<std::string> asked;
    for (const auto& look : files.looks) asked.push_back(look.attribute);
    return asked;
  }

  fakes::FakeFileMetadata files;
  fakes::FakeTypeDatabase types;
};

// One look per item asks its flags and its mark together; after the first
// marked item no look asks for the mark. Nothing is asked twice or singly.
TEST_F(SelectionScanBudget, OneLookPerItemAndNoMarkAskedAfterTheFirstMarked) {
  files.quarantine("/d/b.JPG");
  files.quarantine("/d/c.pdf");
  const SelectionScan result = scan({"/d/a.txt", "/d/b.JPG", "/d/c.pdf", "/d/Photos/"});
  EXPECT_TRUE(result.quarantined);
  ASSERT_EQ(files.looks.size(), 4u);
  const std::string q(kQuarantineAttribute);
  EXPECT_EQ(attributesAsked(), (std::vector<std::string>{q, q, "", ""}));
  for (const auto& look : files.looks) EXPECT_TRUE(look.flags) << look.path;
  EXPECT_EQ(files.looks[3].path, "/d/Photos");
  EXPECT_TRUE(files.flagReads.empty());
  EXPECT_TRUE(files.attributeQueries.empty());
}

// An item whose type is a package type needs no flag: before the first mark
// its look asks for the mark alone, after it there is no look at all.
TEST_F(SelectionScanBudget, APackageTypeNeedsNoFlagsAndAfterTheMarkNoLook) {
  files.quarantine("/d/a.txt");
  scan({"/d/Tool.app/", "/d/a.txt", "/d/Plain.app"});
  ASSERT_EQ(files.looks.size(), 2u);
  EXPECT_EQ(files.looks[0].path, "/d/Tool.app");
  EXPECT_FALSE(files.looks[0].flags);
  EXPECT_EQ(files.looks[0].attribute, kQuarantineAttribute);
  EXPECT_EQ(files.looks[1].path, "/d/a.txt");
}

// The first item of a run in one folder goes by its full path; the second
// opens the folder, and the rest of the run is looked up relative to it.
TEST_F(SelectionScanBudget, AFolderIsOpenedOncePerRunOfItemsInIt) {
  scan({"/d/a.txt", "/d/b.JPG", "/d/c.pdf", "/e/x.png", "/d/song.mp3", "/d/film.mp4"});
  EXPECT_EQ(files.foldersOpened, (std::vector<std::string>{"/d", "/d"}));
  std::vector<std::string> folders;
  for (const auto& look : files.looks) folders.push_back(look.folder);
  EXPECT_EQ(folders, (std::vector<std::string>{"", "/d", "/d", "", "", "/d"}));
}

TEST_F(SelectionScanBudget, AFolderThatCannotBeOpenedIsTriedOnceAndItsItemsGoByPath) {
  files.unopenableFolders.insert("/d");
  const SelectionScan result = scan({"/d/a.txt", "/d/b.JPG", "/d/c.pdf", "/d/Photos/"});
  EXPECT_EQ(files.foldersOpened, (std::vector<std::string>{"/d"}));
  for (const auto& look : files.looks) EXPECT_EQ(look.folder, "") << look.path;
  EXPECT_EQ(result.kinds.size(), 4u);
}

// The type database is asked once per extension, as it stands.
TEST_F(SelectionScanBudget, EachExtensionIsLookedUpOnce) {
  scan({"/e/x.png", "/e/y.png", "/d/b.JPG", "/d/name with space.png", "/d/a.txt", "/d/Photos/",
        "/d/Photos/"});
  std::vector<std::string> looked;
  for (const auto& lookup : types.lookups) looked.push_back(lookup.extension);
  EXPECT_EQ(looked, (std::vector<std::string>{"png", "JPG", "txt", ""}));
}

TEST_F(SelectionScanBudget, AnEmptySelectionAsksNothing) {
  const SelectionScan result = scan({});
  EXPECT_FALSE(result.quarantined);
  EXPECT_TRUE(result.kinds.empty());
  EXPECT_TRUE(files.looks.empty());
  EXPECT_TRUE(files.foldersOpened.empty());
  EXPECT_TRUE(types.lookups.empty());
}

}  // namespace
}  // namespace ravelnook::selection
