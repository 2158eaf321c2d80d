// The sandbox seen from inside a real extension process: a probe principal
// class with the extension's own entitlements reports what it may do.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "tests/runtime/runtime_support.h"
#include "tests/runtime/sandbox_probe/refused_calls_probe.h"

namespace ravelnook::runtimetest {
namespace {

using nlohmann::json;

// Flag 1 with a null attribute and size 0 asks for the highest Landlock ABI version and creates no
// ruleset. An error, such as ENOSYS on an old kernel or EOPNOTSUPP when Landlock is disabled,
// becomes 0.
int landlockAbi() {
  const long abi = syscall(444 /* landlock_create_ruleset */, nullptr, 0, 1u);
  return abi < 0 ? 0 : static_cast<int>(abi);
}

class Sandbox : public ::testing::Test {
 protected:
  // A skip in SetUp also keeps the test body from running. The version is kept because one
  // expected answer depends on it.
  void SetUp() override {
    abi_ = landlockAbi();
    if (abi_ == 0) GTEST_SKIP() << "the kernel has no Landlock";
  }
  // Starts a new probe process for each request and gives the titles in menu order, which is the
  // order in which the probe tried things. The check is an EXPECT because ASSERT cannot be used in
  // a function that returns a value.
  std::vector<std::string> titles(const json& request) {
    host::ConnectionOptions options = extensionOptions(tree_);
    options.executable = SANDBOX_PROBE_EXE;
    host::ExtensionConnection connection(options);
    host::Exchange exchange = connection.send(request);
    EXPECT_TRUE(exchange.ok()) << exchange.error;
    std::vector<std::string> result;
    for (const json& item : exchange.reply["menu"]["items"]) result.push_back(item["title"]);
    return result;
  }

  TempTree tree_;
  int abi_ = 0;
};

TEST_F(Sandbox, ReadingWorksBelowHomeAndThePreferencesAndNowhereElse) {
  // Publishing comes first so that the preference file exists; otherwise its line would read
  // ENOENT and tell nothing about the sandbox.
  publish(tree_, "[]");
  const std::string inHome = tree_.file("home/Documents/note.txt");
  const std::string preferences = tree_.configHome() + "/defaults/local.ravelnook.plist";
  const std::string outside = tree_.file("outside.txt");
  std::vector<std::string> paths = {inHome, preferences, "/usr/share/mime/mime.cache", outside,
                                    "/etc/passwd"};
  // For kind 0 the probe reads each selected item in turn, so the expected titles follow the order
  // of the paths.
  json selection = json::array();
  for (const std::string& path : paths) selection.push_back(fileURL(path));
  EXPECT_EQ(titles({{"op", "menu"}, {"kind", 0}, {"selection", selection}}),
            (std::vector<std::string>{"read " + inHome + ": ok", "read " + preferences + ": ok",
                                      "read /usr/share/mime/mime.cache: ok",
                                      "read " + outside + ": EACCES", "read /etc/passwd: EACCES"}));
}

// Runs the same attempts in the home folder and in the tree's root. The expected lines must stay
// in the probe's order, since the whole lists are compared. File access refused by Landlock gives
// EACCES, whereas the socket gives EPERM.
TEST_F(Sandbox, NothingCanBeWrittenInHomeOrTmpAndNoTcpOrOutsideSignal) {
  for (const char* relative : {"home", "."}) {
    const std::string folder = tree_.folder(relative);
    // The file must be there before the probe runs, or write, rename and remove would fail with
    // ENOENT whatever the sandbox does.
    tree_.file(std::string(relative) + "/existing", "keep");
    std::vector<std::string> expected;
    for (const char* what : {"create ", "mkdir ", "write ", "rename ", "remove "}) {
      expected.push_back(what + folder + ": EACCES");
    }
    expected.push_back("tcp bind: EPERM");  // no socket at all, whatever Landlock knows
    // Landlock can confine signals from ABI 6 on. With an older version the probe's signal 0,
    // which only checks permission, reaches this test process, its parent.
    expected.push_back(abi_ >= 6 ? "signal parent: EPERM" : "signal parent: ok");
    EXPECT_EQ(titles({{"op", "menu"}, {"kind", 1}, {"target", fileURL(folder, true)}}), expected);
    // And indeed nothing changed.
    EXPECT_EQ(access((folder + "/existing").c_str(), F_OK), 0);
    EXPECT_NE(access((folder + "/probe-new").c_str(), F_OK), 0);
    EXPECT_NE(access((folder + "/renamed").c_str(), F_OK), 0);
  }
}

// The expected list mirrors probeSystemCalls entry by entry. A probe added, removed or moved there
// needs the same change here, as one misplaced line makes the whole comparison fail.
TEST_F(Sandbox, RefusesEveryCallItHasNoUseForWithAnErrorAndKeepsWhatItNeeds) {
  const std::string victim = tree_.file("outside/victim", "secret");
  // The mark gives the removal probes something to remove and getxattr something to read. On a
  // file system without user attributes the test stops here.
  ASSERT_EQ(setxattr(victim.c_str(), "user.mark", "1", 1, 0), 0);
  // The chmod probes ask for 0644, so starting from 0600 makes a change that got through visible
  // in st_mode. The snapshot has to come after this line.
  ASSERT_EQ(chmod(victim.c_str(), 0600), 0);
  struct stat before {};
  ASSERT_EQ(stat(victim.c_str(), &before), 0);
  const std::string readable = tree_.file("home/lockme", "x");

  std::vector<std::string> expected;
  auto expect = [&](const std::string& call, const std::string& outcome) {
    expected.push_back(call + ": " + outcome);
  };
  for (const char* call : {"socket unix", "socket udp6", "socket netlink", "socketpair"}) {
    expect(call, "EPERM");
  }
  // ENOSYS says that the call does not exist, while EPERM says that it is forbidden.
  expect("x32 socket", "ENOSYS");
  for (const char* call : {"fork", "vfork", "clone process"}) expect(call, "EPERM");
  expect("clone3", "ENOSYS");  // so that the C library falls back to clone
  expect("thread", "ok");      // clone with CLONE_THREAD
  for (const char* call : {"execve", "execveat", "setsid", "unshare", "setns", "mount"}) {
    expect(call, "EPERM");
  }
  // The probe leaves ptrace out under the same constant, so both lists lose this entry together.
  if (!kSanitizedBuild) expect("ptrace", "EPERM");
  for (const char* call :
       {"process_vm_readv", "process_vm_writev", "bpf", "perf_event_open", "io_uring_setup",
        "keyctl", "add_key", "flock", "fcntl F_SETLK", "fcntl F_OFD_SETLK", "fcntl F_SETLEASE"}) {
    expect(call, "EPERM");
  }
  expect("fcntl F_GETFL", "ok");
  for (const char* call :
       {"chmod",      "fchmod",      "fchmodat",     "fchmodat2",    "chown",
        "fchown",     "lchown",      "fchownat",     "utime",        "utimes",
        "futimesat",  "utimensat",   "setxattr",     "lsetxattr",    "fsetxattr",
        "setxattrat", "removexattr", "lremovexattr", "fremovexattr", "removexattrat"}) {
    expect(call, "EPERM");
  }
  expect("getxattr", "ok");
  expect("stat", "ok");

  // Does not go through titles(), so that a failed exchange can end the test with an ASSERT before
  // the reply is read.
  host::ConnectionOptions options = extensionOptions(tree_);
  options.executable = SANDBOX_PROBE_EXE;
  host::ExtensionConnection connection(options);
  // Kind 2 selects the system call probes, which need both a selection and a target. The probe
  // appends "/victim" to the target and takes the first selected file as the readable one, so the
  // victim's file name matters.
  host::Exchange exchange = connection.send({{"op", "menu"},
                                             {"kind", 2},
                                             {"selection", json::array({fileURL(readable)})},
                                             {"target", fileURL(tree_.root() + "/outside", true)}});
  ASSERT_TRUE(exchange.ok()) << exchange.error;
  std::vector<std::string> got;
  for (const json& item : exchange.reply["menu"]["items"]) got.push_back(item["title"]);
  EXPECT_EQ(got, expected);

  // And the file outside is as it was.
  struct stat after {};
  ASSERT_EQ(stat(victim.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode, before.st_mode);
  // The time probes would set the modification time to now, so both parts of it are compared with
  // the snapshot.
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  char mark[4] = {};
  // The result is the length of the value, 1 for "1". The next check expects -1 because no probe
  // may have added its own attribute.
  EXPECT_EQ(getxattr(victim.c_str(), "user.mark", mark, sizeof mark), 1);
  EXPECT_EQ(getxattr(victim.c_str(), "user.probe", mark, sizeof mark), -1);
}

// The /proc/<pid>/status lines of this test's child running `executable`.
std::map<std::string, std::string> childStatus(const std::string& executable) {
  std::map<std::string, std::string> fields;
  DIR* proc = opendir("/proc");
  while (dirent* entry = proc ? readdir(proc) : nullptr) {
    const std::string pid = entry->d_name;
    // Only names made of digits are processes; this also passes over entries such as "self", which
    // would name this test.
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    char exe[4096];
    const ssize_t length = readlink(("/proc/" + pid + "/exe").c_str(), exe, sizeof exe);
    // readlink adds no terminating zero, so the string is built from the length. A process that
    // has ended or may not be inspected gives -1 and is passed over.
    if (length <= 0 || std::string(exe, length) != executable) continue;
    std::ifstream status("/proc/" + pid + "/status");
    std::map<std::string, std::string> candidate;
    for (std::string line; std::getline(status, line);) {
      const std::size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      // The value starts after the blanks that follow the colon: "NoNewPrivs:\t1" is stored as
      // "NoNewPrivs" with "1".
      const std::size_t value = line.find_first_not_of(" \t", colon + 1);
      candidate[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
    }
    // The parent is compared as well, because another test run may have the same executable open.
    // If the process ended before its status was read, PPid is empty and does not match.
    if (candidate["PPid"] == std::to_string(getpid())) fields = candidate;
  }
  if (proc) closedir(proc);
  return fields;
}

TEST_F(Sandbox, AServingExtensionHasTheFilterNoNewPrivilegesAndNoCapabilities) {
  publish(tree_, "[]");
  // The connection has to outlive the look into /proc, and the answered request shows that the
  // extension is already serving by then.
  host::ExtensionConnection connection(extensionOptions(tree_));
  host::Exchange exchange = connection.send({{"op", "menu"}, {"kind", 1}});
  ASSERT_TRUE(exchange.ok()) << exchange.error;
  char real[4096];
  // The exe link in /proc holds the resolved path, so symbolic links and ".." in the configured
  // path must be resolved before comparing.
  ASSERT_NE(realpath(RAVELNOOK_FINDER_EXE, real), nullptr);
  std::map<std::string, std::string> status = childStatus(real);
  ASSERT_FALSE(status.empty()) << "no serving extension found";
  // Mode 2 is seccomp with a filter; 0 would mean none, and 1 the strict mode.
  EXPECT_EQ(status["Seccomp"], "2");
  EXPECT_EQ(status["NoNewPrivs"], "1");
  for (const char* set : {"CapInh", "CapPrm", "CapEff", "CapAmb"}) {
    EXPECT_EQ(status[set], "0000000000000000") << set;
  }
  // The bounding set can only be emptied by a process allowed to change it;
  // run as root, as here, it is.
  if (geteuid() == 0) {
    EXPECT_EQ(status["CapBnd"], "0000000000000000");
  }
}

}  // namespace
}  // namespace ravelnook::runtimetest
