// kind: the decision list on real names, and its metadata-read budget.
#include "RavelNookFinder/selection/kind.h"

#include <gtest/gtest.h>

#include "tests/fakes/fake_platform.h"

namespace ravelnook::selection {
namespace {

using platform::ResourceKey;

class Kind : public ::testing::Test {
 protected:
  std::optional<std::string> kindOf(std::string_view path) {
    return kind(fakes::fileURL(path), files, types);
  }
  std::vector<ResourceKey> keysRead() const {
    std::vector<ResourceKey> keys;
    for (const auto& read : files.flagReads) keys.push_back(read.key);
    return keys;
  }

  fakes::FakeFileMetadata files;
  fakes::FakeTypeDatabase types;
};

// Plain files, which the fakes list as existing non-directories.
TEST_F(Kind, FilesAreClassifiedByNameThenType) {
  struct Case {
    const char* name;
    std::optional<std::string> kind;
  };
  const Case cases[] = {
      {"report.pdf", "pdf"},
      {"photo.JPG", "image"},  // the database decides about case
      {"clip.mov", "video"},
      {"song.mp3", "audio"},
      {"voice.m4a", "video"},  // movie is tested before audio
      {"notes.txt", std::nullopt},
      {"noextension", std::nullopt},
      {"strange.qqq", std::nullopt},  // unknown to the database
      {"a.zip", "archive"},           // every archive ending, each on a real name
      {"photos.tar", "archive"},
      {"src.tgz", "archive"},
      {"src.tbz", "archive"},
      {"src.tbz2", "archive"},
      {"logs.txz", "archive"},
      {"dump.gz", "archive"},
      {"dump.bz2", "archive"},
      {"backup.tar.xz", "archive"},
      {"REPORT.ZIP", "archive"},
      {"Mixed.Tar.Gz", "archive"},
      {"notes.tar.gz", "archive"},
      {"clip.mov.gz", "archive"},  // the name rule comes before the content tests
      {"notes.xz", std::nullopt},  // only .txz and .tar.xz carry xz
      {".zip", std::nullopt},      // exactly a suffix: no character in front of it
      {".gz", std::nullopt},
      {".tar.xz", std::nullopt},
      {".tgz", std::nullopt},
      {"\xC3\x84RCHIV.ZIP", "archive"},  // non-ASCII letters keep the ASCII suffix test intact
      {"\xC3\xA4.pdf", "pdf"},
      {"\xE2\x80\xA6.tar", "archive"},        // one non-ASCII character is enough in front
      {"archive.zip\xCC\x81", std::nullopt},  // a combining mark ends the name: not ".zip"
      {"bad\xFF.zip", "archive"},             // bytes that are not UTF-8 do not break it
      {"x\xD8\x80.zip", std::nullopt},  // U+0600 joins the dot: the name does not end in ".zip"
      {"\xD8\x80.gz", std::nullopt},    // nor is anything left in front of the suffix
      {"x\xD8\x80"
       "a.zip",
       "archive"},  // a mark that joins another letter leaves ".zip" intact
  };
  for (const Case& c : cases) {
    const std::string path = std::string("/home/u/") + c.name;
    files.addFile(path);
    EXPECT_EQ(kindOf(path), c.kind) << c.name;
  }
}

TEST_F(Kind, ExtensionIsLookedUpUnchangedAmongDataTypes) {
  files.addFile("/home/u/photo.JPG");
  kindOf("/home/u/photo.JPG");
  ASSERT_EQ(types.lookups.size(), 1u);
  EXPECT_EQ(types.lookups[0].extension, "JPG");
  EXPECT_EQ(types.lookups[0].supertype, "public.data");
}

TEST_F(Kind, DirectoryURLReadsOnlyThePackageFlag) {
  files.addDirectory("/home/u/Photos");
  EXPECT_EQ(kindOf("/home/u/Photos/"), "folder");
  EXPECT_EQ(keysRead(), std::vector<ResourceKey>{ResourceKey::kIsPackage});
  EXPECT_EQ(types.lookups.size(), 1u);  // the type is looked up for directories too
}

TEST_F(Kind, DirectoryWithoutTrailingSlashReadsBothFlags) {
  files.addDirectory("/home/u/Photos");
  EXPECT_EQ(kindOf("/home/u/Photos"), "folder");
  EXPECT_EQ(keysRead(),
            (std::vector<ResourceKey>{ResourceKey::kIsDirectory, ResourceKey::kIsPackage}));
}

TEST_F(Kind, PlainFileReadsOnlyTheDirectoryFlag) {
  files.addFile("/home/u/a.pdf");
  EXPECT_EQ(kindOf("/home/u/a.pdf"), "pdf");
  EXPECT_EQ(keysRead(), std::vector<ResourceKey>{ResourceKey::kIsDirectory});
}

TEST_F(Kind, DirectoriesAreSettledBeforeNameAndType) {
  files.addDirectory("/home/u/backup.zip");
  EXPECT_EQ(kindOf("/home/u/backup.zip"), "folder");
  files.addDirectory("/home/u/pictures.jpg");
  EXPECT_EQ(kindOf("/home/u/pictures.jpg/"), "folder");
}

TEST_F(Kind, PackageDirectoryHasNoKindEvenWithAnArchiveName) {
  files.addDirectory("/home/u/Thing.zip", /*isPackage=*/true);
  EXPECT_EQ(kindOf("/home/u/Thing.zip/"), std::nullopt);
  EXPECT_EQ(kindOf("/home/u/Thing.zip"), std::nullopt);
}

TEST_F(Kind, UnreadablePackageFlagCountsAsFolder) {
  // Gone since the host listed it.
  EXPECT_EQ(kindOf("/home/u/Gone/"), "folder");
  auto& entry = files.addDirectory("/home/u/Locked", true);
  entry.packageStatus = platform::Status::IOError("permission denied", 13);
  EXPECT_EQ(kindOf("/home/u/Locked"), "folder");
}

TEST_F(Kind, UnreadableDirectoryFlagFallsBackToNameAndType) {
  EXPECT_EQ(kindOf("/home/u/gone.zip"), "archive");
  EXPECT_EQ(kindOf("/home/u/gone.png"), "image");
  EXPECT_EQ(kindOf("/home/u/gone"), std::nullopt);
  auto& entry = files.addDirectory("/home/u/locked.pdf");
  entry.directoryStatus = platform::Status::IOError("permission denied", 13);
  EXPECT_EQ(kindOf("/home/u/locked.pdf"), "pdf");
  // None of these read the package flag.
  for (const auto& read : files.flagReads) EXPECT_EQ(read.key, ResourceKey::kIsDirectory);
}

TEST_F(Kind, AbsentFlagsCountAsFalse) {
  files.addFile("/home/u/odd.mp3").isDirectory = std::nullopt;
  EXPECT_EQ(kindOf("/home/u/odd.mp3"), "audio");
  files.addDirectory("/home/u/Odd").isPackage = std::nullopt;
  EXPECT_EQ(kindOf("/home/u/Odd"), "folder");
}

TEST_F(Kind, PackageTypeSkipsEveryFlagRead) {
  files.addDirectory("/Applications/Tool.app", /*isPackage=*/true);
  EXPECT_EQ(kindOf("/Applications/Tool.app/"), std::nullopt);
  types.addType("pkz", "local.zipped-package", {"com.apple.package", "public.data"});
  EXPECT_EQ(kindOf("/home/u/Thing.tar.pkz"), std::nullopt);
  types.addType("zipkg", "local.package-image",
                {"com.apple.package", "public.image", "public.data"});
  EXPECT_EQ(kindOf("/home/u/x.zipkg/"), "image");  // never "folder", content tests still apply
  EXPECT_TRUE(files.flagReads.empty());
}

}  // namespace
}  // namespace ravelnook::selection
