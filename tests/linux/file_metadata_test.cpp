// File metadata of real files: stat flags and user extended attributes in a
// temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "linux/platform/linux_platform.h"
#include "tests/support/run_process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

namespace ravelnook::linuxtest {

using testsupport::makeFolders;
using testsupport::TemporaryFolder;
using testsupport::writeFile;
namespace {

using platform::ResourceKey;
using platform::URL;

constexpr char kQuarantine[] = "com.apple.quarantine";
constexpr char kStoredName[] = "user.com.apple.quarantine";

void setAttribute(const std::string& path, const std::string& value) {
  ASSERT_EQ(::setxattr(path.c_str(), kStoredName, value.data(), value.size(), 0), 0)
      << std::strerror(errno);
}

class FileMetadataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile(folder / "probe", "");
    if (::setxattr((folder / "probe").c_str(), "user.ravelnook.probe", "1", 1, 0) != 0) {
      GTEST_SKIP() << "the file system of " << folder.path()
                   << " does not support user extended attributes: " << std::strerror(errno);
    }
  }

  TemporaryFolder folder;
  std::unique_ptr<platform::FileMetadata> files = linuxplatform::makeFileMetadata();
};

TEST_F(FileMetadataTest, QuarantineQueryGivesSizePresenceAbsenceOrFailure) {
  writeFile(folder / "marked", "x");
  setAttribute(folder / "marked", "0081;5f1a2b3c;Safari;");
  writeFile(folder / "marked-empty", "x");
  setAttribute(folder / "marked-empty", "");
  writeFile(folder / "plain", "x");
  makeFolders(folder / "plain-dir");
  makeFolders(folder / "marked-dir");
  setAttribute(folder / "marked-dir", "q");
  ASSERT_EQ(::symlink((folder / "marked").c_str(), (folder / "link-to-marked").c_str()), 0);
  ASSERT_EQ(::symlink((folder / "plain").c_str(), (folder / "link-to-plain").c_str()), 0);
  ASSERT_EQ(::symlink((folder / "gone").c_str(), (folder / "dangling").c_str()), 0);

  enum Answer { kSize, kAbsent, kFailure };
  const struct {
    const char* name;
    Answer answer;
    std::int64_t size;
  } cases[] = {
      {"marked", kSize, 21},         {"marked-empty", kSize, 0},
      {"plain", kAbsent, 0},         {"plain-dir", kAbsent, 0},
      {"marked-dir", kSize, 1},      {"link-to-marked", kSize, 21},
      {"link-to-plain", kAbsent, 0}, {"dangling", kFailure, 0},
      {"missing", kFailure, 0},      {"plain/below-a-file", kFailure, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::int64_t size = -1;
    const platform::Status status =
        files->extendedAttributeSize(folder / c.name, kQuarantine, &size);
    switch (c.answer) {
      case kSize:
        ASSERT_TRUE(status.ok()) << status.message();
        EXPECT_EQ(size, c.size);
        break;
      case kAbsent:
        EXPECT_TRUE(status.IsNotFound()) << status.message();
        break;
      case kFailure:
        EXPECT_TRUE(status.IsIOError()) << status.message();
        break;
    }
  }
}

TEST_F(FileMetadataTest, PathsAndNamesWithNulAreFailuresNotOtherFiles) {
  writeFile(folder / "marked", "x");
  setAttribute(folder / "marked", "1");
  std::int64_t size = -1;
  const std::string withNul = folder / "marked" + std::string("\0tail", 5);
  EXPECT_TRUE(files->extendedAttributeSize(withNul, kQuarantine, &size).IsIOError());
  EXPECT_TRUE(files->extendedAttributeSize("", kQuarantine, &size).IsIOError());
  EXPECT_TRUE(files
                  ->extendedAttributeSize(folder / "marked",
                                          std::string_view("com.apple.quarantine\0", 21), &size)
                  .IsIOError());
}

TEST_F(FileMetadataTest, ResourceFlagsComeFromStatFollowingLinks) {
  writeFile(folder / "file.zip", "x");
  makeFolders(folder / "dir.zip");
  ASSERT_EQ(::symlink((folder / "dir.zip").c_str(), (folder / "link-to-dir").c_str()), 0);
  ASSERT_EQ(::symlink((folder / "file.zip").c_str(), (folder / "link-to-file").c_str()), 0);

  const struct {
    URL url;
    bool isDirectory;
  } cases[] = {
      {URL::fileURLWithPath(folder / "file.zip", false), false},
      {URL::fileURLWithPath(folder / "dir.zip", true), true},
      {URL::fileURLWithPath(folder / "dir.zip", false), true},  // no "/": stat decides
      {URL::fileURLWithPath(folder / "link-to-dir", false), true},
      {URL::fileURLWithPath(folder / "link-to-file", false), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url.absoluteString());
    std::optional<bool> value;
    ASSERT_TRUE(files->resourceFlag(c.url, ResourceKey::kIsDirectory, &value).ok());
    EXPECT_EQ(value, c.isDirectory);
    // Linux has no package directories.
    value.reset();
    ASSERT_TRUE(files->resourceFlag(c.url, ResourceKey::kIsPackage, &value).ok());
    EXPECT_EQ(value, false);
  }
}

TEST_F(FileMetadataTest, ItemsThatCannotBeExaminedAreFailures) {
  writeFile(folder / "file", "x");
  const URL cases[] = {
      URL::fileURLWithPath(folder / "missing", false),
      URL::fileURLWithPath(folder / "missing", true),
      URL::fileURLWithPath(folder / "file/below", false),
      *URL::fromString("https://example.com/a.zip"),
  };
  for (const URL& url : cases) {
    SCOPED_TRACE(url.absoluteString());
    for (ResourceKey key : {ResourceKey::kIsDirectory, ResourceKey::kIsPackage}) {
      std::optional<bool> value;
      EXPECT_FALSE(files->resourceFlag(url, key, &value).ok());
      EXPECT_EQ(value, std::nullopt);
    }
  }
}

}  // namespace
}  // namespace ravelnook::linuxtest
