// File metadata of real files: stat flags and user extended attributes in a
// temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "linux/files/posix_file_metadata.h"
#include "linux/platform/linux_platform.h"
#include "tests/support/run_process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/user_attributes.h"

namespace ravelnook::linuxtest {

using testsupport::makeFolders;
using testsupport::TemporaryFolder;
using testsupport::writeFile;
namespace {

using platform::ResourceKey;
using platform::URL;

// Without the "user." prefix: the code under test takes the bare name, while files on disk carry
// the prefixed one, as in kStoredName.
constexpr char kQuarantine[] = "com.apple.quarantine";
// Any name but the quarantine mark's is asked for by itself, with its size.
constexpr char kTag[] = "com.example.tag";
constexpr char kStoredName[] = "user.com.example.tag";

// Passes the size explicitly so an empty value can be stored. A failed ASSERT only leaves this
// helper; the calling test goes on.
void setAttribute(const std::string& path, const std::string& value) {
  ASSERT_EQ(::setxattr(path.c_str(), kStoredName, value.data(), value.size(), 0), 0)
      << std::strerror(errno);
}

class FileMetadataTest : public ::testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running, so where user attributes are missing the
  // tests that need only stat are skipped too.
  void SetUp() override {
    if (const auto missing = testsupport::userAttributesMissing(folder.path())) {
      GTEST_SKIP() << *missing;
    }
  }

  TemporaryFolder folder;
  std::unique_ptr<platform::FileMetadata> files = linuxplatform::makeFileMetadata();
};

TEST_F(FileMetadataTest, AttributeQueryGivesSizePresenceAbsenceOrFailure) {
  writeFile(folder / "marked", "x");
  // 5 + 9 + 7 = 21 bytes, the size the table expects for the file and for the link to it.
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

  // Three outcomes a caller must tell apart: present with its size, absent from an item that
  // exists, and an item that could not be examined.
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
    // Starts at -1 so that the empty attribute's expected 0 can only come from the call itself.
    std::int64_t size = -1;
    const platform::Status status = files->extendedAttributeSize(folder / c.name, kTag, &size);
    switch (c.answer) {
      case kSize:
        ASSERT_TRUE(status.ok()) << status.message();
        EXPECT_EQ(size, c.size);
        break;
      case kAbsent:
        EXPECT_TRUE(status.isNotFound()) << status.message();
        break;
      case kFailure:
        EXPECT_TRUE(status.isIOError()) << status.message();
        break;
    }
  }
}

TEST_F(FileMetadataTest, PathsAndNamesWithNulAreFailuresNotOtherFiles) {
  writeFile(folder / "marked", "x");
  setAttribute(folder / "marked", "1");
  std::int64_t size = -1;
  // The explicit length keeps the NUL and the four characters after it. A C call would end the
  // path at the NUL and look at "marked", which exists, so the whole string has to be refused
  // first.
  const std::string withNul = folder / "marked" + std::string("\0tail", 5);
  EXPECT_TRUE(files->extendedAttributeSize(withNul, kQuarantine, &size).isIOError());
  EXPECT_TRUE(files->extendedAttributeSize("", kQuarantine, &size).isIOError());
  // The length 21 takes in the 20 letters and dots of the name plus the NUL.
  EXPECT_TRUE(files
                  ->extendedAttributeSize(folder / "marked",
                                          std::string_view("com.apple.quarantine\0", 21), &size)
                  .isIOError());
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
    // Comparing with the optional also fails when the call succeeds but sets nothing.
    EXPECT_EQ(value, c.isDirectory);
    // Linux has no package directories.
    value.reset();
    ASSERT_TRUE(files->resourceFlag(c.url, ResourceKey::kIsPackage, &value).ok());
    // The package answer is a definite false, not a missing value, for folders as well as files.
    EXPECT_EQ(value, false);
  }
}

TEST_F(FileMetadataTest, ItemsThatCannotBeExaminedAreFailures) {
  writeFile(folder / "file", "x");
  // Nothing at the path, with and without the folder mark on the URL; a path beneath a regular
  // file; and a URL that is not a file URL.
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
      // A failure leaves the answer unset, so it can't be read as "not a folder".
      EXPECT_EQ(value, std::nullopt);
    }
  }
}

// One look at an item, relative to its open folder or by full path, answers
// exactly what the single questions answer.
TEST_F(FileMetadataTest, OneLookAnswersWhatTheSingleQuestionsAnswer) {
  writeFile(folder / "file.jpg", "x");
  writeFile(folder / "downloaded", "x");
  ASSERT_EQ(::setxattr((folder / "downloaded").c_str(), "user.xdg.origin.url", "u", 1, 0), 0);
  makeFolders(folder / "dir.zip");
  makeFolders(folder / "dir.zip/inner");
  // Carries both names, so the quarantine and the tag question each find a mark here; "downloaded"
  // has only the origin name.
  setAttribute(folder / "dir.zip", "1");
  ASSERT_EQ(::setxattr((folder / "dir.zip").c_str(), "user.com.apple.quarantine", "q", 1, 0), 0);
  ASSERT_EQ(::symlink("dir.zip", (folder / "link-to-dir").c_str()), 0);
  ASSERT_EQ(::symlink("gone", (folder / "dangling").c_str()), 0);
  // An item outside the open folder: the look gets that folder anyway and must not resolve the
  // name against it.
  TemporaryFolder elsewhere;
  writeFile(elsewhere / "other", "x");

  // The last path has a doubled slash, so dropping the folder and one slash leaves "/file.jpg",
  // not a name inside the folder.
  const std::string items[] = {
      folder / "file.jpg",          folder / "downloaded",    folder / "dir.zip",
      folder / "link-to-dir",       folder / "dangling",      folder / "missing",
      folder / "file.jpg/x",        folder / "dir.zip/inner", elsewhere / "other",
      folder.path() + "//file.jpg",
  };
  // Compares the kind of outcome, success, absence or other failure, and leaves messages out since
  // the two ways may word them differently.
  auto same = [](const platform::Status& a, const platform::Status& b) {
    return a.ok() == b.ok() && a.isNotFound() == b.isNotFound();
  };
  // Runs both ways of making the calls, so the full-path way is exercised on kernels that have the
  // relative calls.
  for (const linuxplatform::RelativeCalls calls :
       {linuxplatform::RelativeCalls::kWhereTheKernelHasThem,
        linuxplatform::RelativeCalls::kFullPaths}) {
    linuxplatform::PosixFileMetadata posix(calls);
    std::unique_ptr<platform::OpenFolder> open;
    ASSERT_TRUE(posix.openFolder(folder.path(), &open).ok());
    for (const std::string& path : items) {
      for (const char* attribute : {kQuarantine, kTag}) {
        SCOPED_TRACE(path + " " + attribute);
        const URL url = URL::fileURLWithPath(path, false);
        std::optional<bool> isDirectory, isPackage;
        const platform::Status directory =
            posix.resourceFlag(url, ResourceKey::kIsDirectory, &isDirectory);
        const platform::Status package =
            posix.resourceFlag(url, ResourceKey::kIsPackage, &isPackage);
        std::int64_t size = 0;
        const platform::Status mark = posix.extendedAttributeSize(path, attribute, &size);
        // The null pointer asks for the look by full path. The cast gives both list elements one
        // type, which the range needs.
        for (const platform::OpenFolder* given :
             {open.get(), static_cast<platform::OpenFolder*>(nullptr)}) {
          platform::ItemMetadata found;
          posix.metadata(given, path, {true, attribute}, &found);
          EXPECT_TRUE(same(found.directoryStatus, directory)) << found.directoryStatus.message();
          EXPECT_TRUE(same(found.packageStatus, package)) << found.packageStatus.message();
          EXPECT_EQ(found.isDirectory, isDirectory);
          EXPECT_EQ(found.isPackage, isPackage);
          EXPECT_TRUE(same(found.attributeStatus, mark)) << found.attributeStatus.message();
        }
      }
    }
  }
}

TEST_F(FileMetadataTest, OnlyFoldersOpenAndALookAsksOnlyWhatItIsAsked) {
  linuxplatform::PosixFileMetadata posix;
  writeFile(folder / "file", "x");
  std::unique_ptr<platform::OpenFolder> open;
  // A path that is a regular file gets the same answer as a missing one; a relative path is
  // refused as a failure instead. None of the three sets `open`.
  EXPECT_TRUE(posix.openFolder(folder / "missing", &open).isNotFound());
  EXPECT_TRUE(posix.openFolder(folder / "file", &open).isNotFound());
  EXPECT_TRUE(posix.openFolder("relative", &open).isIOError());
  EXPECT_EQ(open, nullptr);

  platform::ItemMetadata found;
  // A recognisable value put in beforehand: if it survives, the look did not touch the attribute
  // field when given an empty attribute name.
  found.attributeStatus = platform::Status::IOError("untouched");
  posix.metadata(nullptr, folder / "missing", {true, {}}, &found);
  EXPECT_TRUE(found.directoryStatus.isNotFound());
  EXPECT_EQ(found.attributeStatus.message(), "untouched");
  // Clears the first look's results, so the unset isDirectory below belongs to the second look.
  found = {};
  posix.metadata(nullptr, folder / "file", {false, kQuarantine}, &found);
  EXPECT_TRUE(found.attributeStatus.isNotFound());
  EXPECT_EQ(found.isDirectory, std::nullopt);
}

}  // namespace
}  // namespace ravelnook::linuxtest
