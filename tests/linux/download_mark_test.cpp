// The download mark on real files: which attribute names count, lists that
// do not fit the first buffer, and file systems that hold no attributes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <seccomp.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "linux/files/attribute_listing.h"
#include "linux/files/posix_file_metadata.h"
#include "tests/support/run_process.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/user_attributes.h"

namespace ravelnook::linuxtest {

using testsupport::makeFolders;
using testsupport::ProcessResult;
using testsupport::runProcess;
using testsupport::TemporaryFolder;
using testsupport::writeFile;
namespace {

using linuxplatform::downloadMark;
using linuxplatform::ItemPlace;
using linuxplatform::PosixFileMetadata;
using linuxplatform::RelativeCalls;

// The name callers ask for, without the "user." prefix that the attribute has on disk. Asked for
// by this name, a file that only has user.xdg.origin.url counts as marked too.
constexpr char kQuarantine[] = "com.apple.quarantine";

// Flags of 0 create the attribute or replace it. The value's length is passed on, so an empty
// value makes an attribute of zero bytes.
void setAttribute(const std::string& path, const std::string& name, const std::string& value) {
  ASSERT_EQ(::setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0), 0)
      << name << ": " << std::strerror(errno);
}

// Keeps "has no mark" apart from "could not be determined": not-found stands for an item that was
// looked at and has none, and any other error counts as a failure.
enum class Answer { kMarked, kUnmarked, kFailure };

Answer answerOf(const platform::Status& status) {
  if (status.ok()) return Answer::kMarked;
  return status.isNotFound() ? Answer::kUnmarked : Answer::kFailure;
}

// Every way the platform asks: through the seam by full path, and the
// listing itself relative to an open folder, with and without the kernel's
// relative calls.
std::vector<Answer> allAnswers(const std::string& folder, const std::string& name) {
  std::vector<Answer> answers;
  const std::string path = folder + "/" + name;
  // Gives four answers for an item, two in each mode. The callers compare all of them with one
  // expected value, so the ways of asking cannot drift apart.
  for (RelativeCalls calls : {RelativeCalls::kWhereTheKernelHasThem, RelativeCalls::kFullPaths}) {
    PosixFileMetadata files(calls);
    // Starts at -1 so that a success that leaves the size unset fails the check below.
    std::int64_t size = -1;
    const platform::Status status = files.extendedAttributeSize(path, kQuarantine, &size);
    if (status.ok()) {
      EXPECT_EQ(size, 0) << "no value is read, so no size is known";
    }
    answers.push_back(answerOf(status));

    // O_PATH is enough for a folder that merely serves as the starting point for names; it is not
    // read through this descriptor.
    const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << std::strerror(errno);
    // The place holds both the name relative to the folder and the full path, so the listing can
    // go by either.
    answers.push_back(answerOf(downloadMark({fd, name.c_str(), path.c_str()}, calls)));
    ::close(fd);
  }
  return answers;
}

class DownloadMarkTest : public ::testing::Test {
 protected:
  // Where user attributes cannot be set, the tests' preparation would fail for reasons that have
  // nothing to do with the mark. A skip here also keeps the test body from running.
  void SetUp() override {
    if (const auto missing = testsupport::userAttributesMissing(folder.path())) {
      GTEST_SKIP() << *missing;
    }
  }

  TemporaryFolder folder;
};

TEST_F(DownloadMarkTest, EitherMarkNameMarksAnItemAndNoOtherNameDoes) {
  // Names have to match as a whole: quarantine.backup and origin.url2 go on past a mark's name,
  // and xdg.origin stops short of one. An empty value still marks its file, as the name alone
  // counts.
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> attributes;
    Answer answer;
  } files[] = {
      {"plain", {}, Answer::kUnmarked},
      {"quarantined", {{"user.com.apple.quarantine", "0083;65f1a2b3;Safari;"}}, Answer::kMarked},
      {"quarantined-empty", {{"user.com.apple.quarantine", ""}}, Answer::kMarked},
      {"downloaded", {{"user.xdg.origin.url", "https://example.com/a.zip"}}, Answer::kMarked},
      {"downloaded-with-referrer",
       {{"user.xdg.referrer.url", "https://example.com/"},
        {"user.xdg.origin.url", "https://example.com/a.zip"}},
       Answer::kMarked},
      {"referrer-only", {{"user.xdg.referrer.url", "https://example.com/"}}, Answer::kUnmarked},
      {"other-names",
       {{"user.xdg.comment", "x"},
        {"user.com.apple.quarantine.backup", "x"},
        {"user.xdg.origin", "x"},
        {"user.xdg.origin.url2", "x"}},
       Answer::kUnmarked},
  };
  for (const auto& f : files) {
    writeFile(folder / f.name, "x");
    for (const auto& [name, value] : f.attributes) setAttribute(folder / f.name, name, value);
  }
  makeFolders(folder / "downloaded-dir");
  setAttribute(folder / "downloaded-dir", "user.xdg.origin.url", "https://example.com/");
  // Links are followed: the answer is that of the target, and a link to nothing fails just as a
  // missing item does. The targets are relative, so they resolve from the folder the links are in.
  ASSERT_EQ(::symlink("downloaded", (folder / "link-to-downloaded").c_str()), 0);
  ASSERT_EQ(::symlink("plain", (folder / "link-to-plain").c_str()), 0);
  ASSERT_EQ(::symlink("gone", (folder / "dangling").c_str()), 0);

  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    for (Answer a : allAnswers(folder.path(), f.name)) EXPECT_EQ(a, f.answer);
  }
  const struct {
    const char* name;
    Answer answer;
  } others[] = {
      {"downloaded-dir", Answer::kMarked},  {"link-to-downloaded", Answer::kMarked},
      {"link-to-plain", Answer::kUnmarked}, {"dangling", Answer::kFailure},
      {"missing", Answer::kFailure},        {"plain/below-a-file", Answer::kFailure},
  };
  // The last item looks below a regular file, which gives ENOTDIR and not ENOENT. Neither may pass
  // for an item without a mark.
  for (const auto& o : others) {
    SCOPED_TRACE(o.name);
    for (Answer a : allAnswers(folder.path(), o.name)) EXPECT_EQ(a, o.answer);
  }
}

TEST_F(DownloadMarkTest, NamesBeyondTheFirstBufferAreAllRead) {
  // Eight names of 200 bytes each: far more than the first listing's buffer.
  writeFile(folder / "many-then-mark", "x");
  writeFile(folder / "many", "x");
  for (int i = 0; i < 8; ++i) {
    // 5 + 190 + 5 characters, with another letter in each round to keep the names distinct.
    const std::string name = "user." + std::string(190, static_cast<char>('a' + i)) + "-name";
    setAttribute(folder / "many-then-mark", name, "v");
    setAttribute(folder / "many", name, "v");
  }
  // Added last, so that a file system that lists names in the order they were set puts the mark
  // behind all the long ones.
  setAttribute(folder / "many-then-mark", "user.xdg.origin.url", "https://example.com/");
  // With a size of 0 the call returns the space that the list needs: the eight names and their
  // terminating zeros alone take 8 * 201 = 1608 bytes.
  ASSERT_GT(::listxattr((folder / "many").c_str(), nullptr, 0), 1024);

  for (Answer a : allAnswers(folder.path(), "many-then-mark")) EXPECT_EQ(a, Answer::kMarked);
  for (Answer a : allAnswers(folder.path(), "many")) EXPECT_EQ(a, Answer::kUnmarked);
}

// A kernel older than 6.13 has no listxattrat and answers ENOSYS: the
// listing then goes by the item's full path, for that item and every later
// one. A seccomp filter in a child process makes this kernel answer so.
TEST_F(DownloadMarkTest, WithoutTheRelativeCallTheListingGoesByFullPath) {
  writeFile(folder / "downloaded", "x");
  setAttribute(folder / "downloaded", "user.xdg.origin.url", "https://example.com/");
  writeFile(folder / "plain", "x");
  const std::string downloaded = folder / "downloaded";
  const std::string plain = folder / "plain";
  constexpr int kListxattrat = 465;

  // A loaded filter cannot be taken off again, so it is confined to a child and ends with it; the
  // other tests keep the real call.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0) << std::strerror(errno);
  // The child reports through its exit status alone. It leaves with _exit, which runs no exit
  // handlers and does not write out the parent's buffered output a second time.
  if (child == 0) {
    // Allows everything by default; the one rule added changes the answer to this single call.
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (filter == nullptr ||
        seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), kListxattrat, 0) != 0 ||
        seccomp_load(filter) != 0) {
      ::_exit(2);
    }
    const int fd = ::open(folder.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    char list[16];
    // Makes the call directly to see that ENOSYS really comes back. A kernel without the call
    // answers the same by itself, and the test is then just as valid.
    if (::syscall(kListxattrat, fd, "plain", 0, list, sizeof list) != -1 || errno != ENOSYS) {
      ::_exit(3);  // the filter does not hold: the test would prove nothing
    }
    const RelativeCalls calls = RelativeCalls::kWhereTheKernelHasThem;
    // The marked file is asked for again after the others, to cover the calls made once ENOSYS has
    // been seen. In the last call the full path does not exist either, and the answer must be a
    // failure, not "no mark".
    const bool right = downloadMark({fd, "downloaded", downloaded.c_str()}, calls).ok() &&
                       downloadMark({fd, "plain", plain.c_str()}, calls).isNotFound() &&
                       downloadMark({fd, "downloaded", downloaded.c_str()}, calls).ok() &&
                       !downloadMark({fd, "missing", "/no/such/item"}, calls).isNotFound();
    ::_exit(right ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child ended by a signal has no exit status to look at.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "1: a wrong answer; 2: no filter; 3: the filter does not hold";
}

// An item on a file system that cannot hold attributes cannot carry a mark:
// it must not offer the mark's removal.
TEST(DownloadMarkWithoutAttributes, ProcFilesCarryNoMark) {
  PosixFileMetadata files;
  std::int64_t size = -1;
  EXPECT_TRUE(files.extendedAttributeSize("/proc/self/status", kQuarantine, &size).isNotFound());
  EXPECT_TRUE(files.extendedAttributeSize("/proc/version", "some.name", &size).isNotFound());
  // An entry that does not exist stays an error, so not-found keeps its meaning: the item is there
  // and has no such attribute.
  EXPECT_TRUE(files.extendedAttributeSize("/proc/no-such-entry", kQuarantine, &size).isIOError());
}

// A FUSE file system that implements no attribute calls answers ENOTSUP to
// every one of them: bindfs --xattr-none over a temporary folder.
class FuseWithoutAttributes : public ::testing::Test {
 protected:
  void SetUp() override {
    makeFolders(folder / "source");
    makeFolders(folder / "mount");
    writeFile(folder / "source/file", "x");
    makeFolders(folder / "source/dir");
    // A machine without a usable FUSE device skips the test. With the device present, a bindfs
    // that is missing or fails counts as a failure, because it can be installed.
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
      GTEST_SKIP() << "/dev/fuse cannot be opened here: " << std::strerror(errno);
    }
    const ProcessResult mounted =
        runProcess({"bindfs", "--xattr-none", folder / "source", folder / "mount"});
    ASSERT_EQ(mounted.exitStatus, 0)
        << "bindfs (scripts/install-deps installs it): " << mounted.err;
    // Set once the mount has succeeded. TearDown also runs after a skip or a failed assertion in
    // SetUp, and must then leave the folder alone.
    mounted_ = true;
  }
  void TearDown() override {
    if (!mounted_) return;
    // Tries fusermount first, which an ordinary user may call, then umount, which usually takes
    // root. This happens before the members are destroyed, so the mount is dealt with before the
    // folder's destructor runs.
    if (runProcess({"fusermount", "-u", folder / "mount"}).exitStatus != 0) {
      runProcess({"umount", folder / "mount"});
    }
  }

  TemporaryFolder folder;
  bool mounted_ = false;
};

TEST_F(FuseWithoutAttributes, ItsItemsCarryNoMarkWhileMissingOnesStillCount) {
  const std::string mount = folder / "mount";
  ASSERT_EQ(::listxattr((mount + "/file").c_str(), nullptr, 0), -1);
  ASSERT_EQ(errno, ENOTSUP) << "the mount must refuse attribute calls for this test to mean much";

  for (const char* name : {"file", "dir"}) {
    SCOPED_TRACE(name);
    // A refused attribute call means "no mark" here, for a file and a folder alike and in both
    // modes.
    for (Answer a : allAnswers(mount, name)) EXPECT_EQ(a, Answer::kUnmarked);
    PosixFileMetadata files;
    std::int64_t size = -1;
    EXPECT_TRUE(files.extendedAttributeSize(mount + "/" + name, "some.name", &size).isNotFound());
  }
  // The refusal must not hide that an item is missing, which still has to come out as a failure.
  for (Answer a : allAnswers(mount, "missing")) EXPECT_EQ(a, Answer::kFailure);
}

}  // namespace
}  // namespace ravelnook::linuxtest
