// The writers' lock of ravelnook-defaults against other processes: a reader
// that locks whatever it can open, a writer that keeps the lock, a delete
// racing a write, and writers killed in the middle of a write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>

#include "tests/support/run_process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

extern char** environ;

namespace ravelnook::linuxtest {
namespace {

using testsupport::makeFolders;
using testsupport::ProcessResult;
using testsupport::readFile;
using testsupport::runProcess;
using testsupport::ScopedEnvironment;
using testsupport::TemporaryFolder;
using testsupport::writeFile;

class DefaultsLock : public ::testing::Test {
 protected:
  DefaultsLock()
      : home_("HOME", home.path()),
        config_("XDG_CONFIG_HOME", home / "config"),
        folder(home / "config/defaults"),
        domainFile(folder + "/local.ravelnook.plist") {}

  ProcessResult tool(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), RAVELNOOK_DEFAULTS_TOOL);
    return runProcess(args, input);
  }
  void write(const std::string& key, const std::string& value) {
    const ProcessResult result = tool({"write", "local.ravelnook", key, "-string", value});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
  }
  std::vector<std::string> temporaries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename();
      if (name.starts_with(".local.ravelnook.plist.")) names.push_back(name);
    }
    return names;
  }

  TemporaryFolder home;
  ScopedEnvironment home_;
  ScopedEnvironment config_;
  std::string folder;
  std::string domainFile;
};

// Gives up every capability, as the sandboxed extension has: run as root,
// the reader would otherwise open any file whatever its mode.
void dropCapabilities() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct none[2] = {};
  syscall(SYS_capset, &header, none);
}

TEST_F(DefaultsLock, AReaderLockingAllItCanOpenDoesNotStallAWriter) {
  write("before", "1");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t reader = fork();
  if (reader == 0) {
    dropCapabilities();
    char verdict = 'y';
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (folderFd < 0 || flock(folderFd, LOCK_EX) != 0) verdict = 'f';
    const int fileFd = open(domainFile.c_str(), O_RDONLY);
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    if (fileFd < 0 || flock(fileFd, LOCK_EX) != 0 || fcntl(fileFd, F_OFD_SETLK, &lock) != 0) {
      verdict = 'd';
    }
    // The lock file itself cannot even be opened for reading.
    const int lockFd = open((folder + "/.lock").c_str(), O_RDONLY);
    if (lockFd >= 0) {
      verdict = 'l';
      (void)flock(lockFd, LOCK_EX);
      (void)fcntl(lockFd, F_OFD_SETLK, &lock);
    }
    (void)!::write(ready[1], &verdict, 1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char verdict = 0;
  ASSERT_EQ(read(ready[0], &verdict, 1), 1);
  close(ready[0]);
  EXPECT_EQ(verdict, 'y') << "f: folder lock, d: domain file locks, l: lock file opened";

  write("after", "2");  // a writer held off gives up with status 1
  kill(reader, SIGKILL);
  waitpid(reader, nullptr, 0);
  EXPECT_EQ(tool({"read", "local.ravelnook", "after"}).out, "2\n");
}

TEST_F(DefaultsLock, AWriterThatKeepsTheLockMakesTheNextGiveUpWithOneLine) {
  write("before", "1");
  const int lockFd = open((folder + "/.lock").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(lockFd, 0);
  struct stat info {};
  ASSERT_EQ(fstat(lockFd, &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0200u) << "writable only";
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(lockFd, F_OFD_SETLK, &lock), 0);

  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"write", "local.ravelnook", "k", "-string", "v"},
        {"delete", "local.ravelnook", "before"},
        {"delete", "local.ravelnook"}}) {
    const ProcessResult result = tool(command);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(
        result.err.starts_with("ravelnook-defaults: another writer has held the lock on " + folder))
        << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
  }
  EXPECT_NE(tool({"read", "local.ravelnook", "k"}).exitStatus, 0) << "nothing was written";
  close(lockFd);
  write("k", "v");
  EXPECT_EQ(tool({"read", "local.ravelnook", "before"}).out, "1\n");
}

TEST_F(DefaultsLock, DeletingTheDomainWhileAKeyIsWrittenNeverBringsBackADeletedKey) {
  for (int round = 0; round < 30; ++round) {
    write("old", "1");
    std::thread writer([&] { tool({"write", "local.ravelnook", "new", "-string", "2"}); });
    std::thread deleter([&] { tool({"delete", "local.ravelnook"}); });
    writer.join();
    deleter.join();
    // Either the write came first and the whole domain went, or the delete
    // came first and the write made a domain holding only its own key.
    const ProcessResult old = tool({"read", "local.ravelnook", "old"});
    EXPECT_NE(old.exitStatus, 0) << "round " << round << ": the deleted key came back";
  }
}

pid_t spawnTool(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ);
  return pid;
}

TEST_F(DefaultsLock, TemporariesOfWritersKilledMidWriteArePrivateAndTheNextWriterRemovesThem) {
  write("token", "old");
  writeFile(home / "token.txt", std::string(8 << 20, 't'));
  // Writers killed as soon as their temporary file appears (each next
  // writer removes the one before). What a killed writer leaves is
  // readable by its owner alone.
  int caught = 0;
  for (int attempt = 0; attempt < 20 && caught < 3; ++attempt) {
    const std::vector<std::string> before = temporaries();
    const pid_t writer = spawnTool({RAVELNOOK_DEFAULTS_TOOL, "write", "local.ravelnook", "token",
                                    "-string-file", home / "token.txt"});
    ASSERT_GT(writer, 0);
    std::vector<std::string> now;
    int status = 0;
    while (waitpid(writer, &status, WNOHANG) == 0) {
      now = temporaries();
      if (!now.empty() && now != before) break;
    }
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    for (const std::string& name : temporaries()) {
      if (std::find(before.begin(), before.end(), name) != before.end()) continue;
      struct stat info {};
      ASSERT_EQ(stat((folder + "/" + name).c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
      ++caught;
    }
  }
  std::cout << caught << " temporary files caught after their writer was killed\n";
  // One left by a writer that died, whether or not the kills above left any,
  // and files that are not temporaries of a domain.
  writeFile(folder + "/.local.ravelnook.plist.Ab3xYz", "secret");
  writeFile(folder + "/notes.plist.backup", "mine");
  writeFile(folder + "/.other.plist.txt", "mine");

  write("token", "new");
  EXPECT_EQ(temporaries(), std::vector<std::string>{});
  EXPECT_TRUE(std::filesystem::exists(folder + "/notes.plist.backup"));
  EXPECT_TRUE(std::filesystem::exists(folder + "/.other.plist.txt"));
  EXPECT_EQ(tool({"read", "local.ravelnook", "token"}).out, "new\n");
}

}  // namespace
}  // namespace ravelnook::linuxtest
