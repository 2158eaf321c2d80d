/*
 * Confines the process with Landlock through raw system calls. applyLandlock asks the kernel for
 * its ABI version, creates a ruleset that handles every right of that version, has allowReading
 * add one rule per readable path, and then enters the ruleset. A handled right is denied unless a
 * rule grants it, so the paths only ever add reading back. The order matters: rules go in before
 * the restriction, and no_new_privs must be set before the last call.
 */
#include "linux/extensionkit/sandbox_landlock.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace ravelnook::extensionkit {
namespace {

// The kernel's Landlock interface, declared here from its documented
// values: the system headers know only the first two ABI versions.
constexpr long kCreateRuleset = 444;  // __NR_landlock_create_ruleset
constexpr long kAddRule = 445;        // __NR_landlock_add_rule
constexpr long kRestrictSelf = 446;   // __NR_landlock_restrict_self
constexpr std::uint32_t kCreateRulesetVersion = 1u << 0;
constexpr int kRulePathBeneath = 1;

// Fields a kernel does not know must stay zero: it accepts a structure longer than its own only
// when the extra bytes are zero.
struct RulesetAttr {
  std::uint64_t handledAccessFs;
  std::uint64_t handledAccessNet;  // ABI 4
  std::uint64_t scoped;            // ABI 6
};
// Packed to 12 bytes, like the kernel's own declaration.
struct __attribute__((packed)) PathBeneathAttr {
  std::uint64_t allowedAccess;
  std::int32_t parentFd;
};

namespace fs {
constexpr std::uint64_t kExecute = 1ull << 0;
constexpr std::uint64_t kWriteFile = 1ull << 1;
constexpr std::uint64_t kReadFile = 1ull << 2;
constexpr std::uint64_t kReadDir = 1ull << 3;
constexpr std::uint64_t kRemoveDir = 1ull << 4;
constexpr std::uint64_t kRemoveFile = 1ull << 5;
constexpr std::uint64_t kMakeChar = 1ull << 6;
constexpr std::uint64_t kMakeDir = 1ull << 7;
constexpr std::uint64_t kMakeReg = 1ull << 8;
constexpr std::uint64_t kMakeSock = 1ull << 9;
constexpr std::uint64_t kMakeFifo = 1ull << 10;
constexpr std::uint64_t kMakeBlock = 1ull << 11;
constexpr std::uint64_t kMakeSym = 1ull << 12;
constexpr std::uint64_t kRefer = 1ull << 13;     // ABI 2
constexpr std::uint64_t kTruncate = 1ull << 14;  // ABI 3
constexpr std::uint64_t kIoctlDev = 1ull << 15;  // ABI 5
}  // namespace fs
namespace net {
constexpr std::uint64_t kBindTcp = 1ull << 0;
constexpr std::uint64_t kConnectTcp = 1ull << 1;
}  // namespace net
namespace scope {
constexpr std::uint64_t kAbstractUnixSocket = 1ull << 0;
constexpr std::uint64_t kSignal = 1ull << 1;
}  // namespace scope

// Every right of the ABI version `abi`, so that nothing the kernel can
// restrict is left unrestricted.
RulesetAttr everyRightOf(int abi) {
  // Starts all zero, so rights newer than `abi` stay unset; the kernel refuses a ruleset that
  // names a right it does not know. For ABI 4 the result is file rights 0x7fff (bits 0 to 14),
  // both TCP rights, no kIoctlDev and an empty scope.
  RulesetAttr attr{};
  attr.handledAccessFs = fs::kExecute | fs::kWriteFile | fs::kReadFile | fs::kReadDir |
                         fs::kRemoveDir | fs::kRemoveFile | fs::kMakeChar | fs::kMakeDir |
                         fs::kMakeReg | fs::kMakeSock | fs::kMakeFifo | fs::kMakeBlock |
                         fs::kMakeSym;
  if (abi >= 2) attr.handledAccessFs |= fs::kRefer;
  if (abi >= 3) attr.handledAccessFs |= fs::kTruncate;
  if (abi >= 4) attr.handledAccessNet = net::kBindTcp | net::kConnectTcp;
  if (abi >= 5) attr.handledAccessFs |= fs::kIoctlDev;
  if (abi >= 6) attr.scoped = scope::kAbstractUnixSocket | scope::kSignal;
  return attr;
}

// Allows reading below `path`; a path that does not exist is skipped.
platform::Status allowReading(int ruleset, const std::string& path) {
  // O_PATH needs no read permission on the item itself. Symbolic links are followed, so the rule
  // lands on the target.
  const int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
  if (fd < 0) {
    // A path left out only narrows what may be read, so skipping it is no reason to fail. EACCES,
    // a folder on the way that may not be searched, counts as missing too.
    if (errno == ENOENT || errno == ENOTDIR || errno == EACCES) return platform::Status::OK();
    return platform::Status::IOError("cannot open " + path + ": " + strerror(errno), errno);
  }
  struct stat info {};
  fstat(fd, &info);
  PathBeneathAttr rule{};
  // kReadDir applies to folders only; the kernel refuses a rule that grants it on a plain file
  // such as /etc/ld.so.cache.
  rule.allowedAccess = S_ISDIR(info.st_mode) ? fs::kReadFile | fs::kReadDir : fs::kReadFile;
  rule.parentFd = fd;
  const long added = syscall(kAddRule, ruleset, kRulePathBeneath, &rule, 0);
  // Saved before close, which may overwrite errno.
  const int error = errno;
  close(fd);
  if (added != 0) {
    return platform::Status::IOError("cannot allow " + path + ": " + strerror(error), error);
  }
  return platform::Status::OK();
}

}  // namespace

platform::Status applyLandlock(const std::vector<std::string>& readable, LandlockReport& report) {
  // With the version flag, a null attribute and size 0, this call creates nothing and returns the
  // ABI version instead of a descriptor.
  const long abi = syscall(kCreateRuleset, nullptr, 0, kCreateRulesetVersion);
  if (abi < 1) {
    // ENOSYS means the kernel was built without Landlock, EOPNOTSUPP that it is disabled at boot.
    // Both return OK, so the caller has to read report.applied to learn that nothing was
    // restricted.
    if (errno == ENOSYS || errno == EOPNOTSUPP) {
      report = LandlockReport{0, false};
      return platform::Status::OK();
    }
    return platform::Status::IOError(std::string("cannot ask for Landlock: ") + strerror(errno),
                                     errno);
  }
  report.abi = static_cast<int>(abi);

  const RulesetAttr attr = everyRightOf(report.abi);
  const int ruleset = static_cast<int>(syscall(kCreateRuleset, &attr, sizeof attr, 0));
  if (ruleset < 0) {
    return platform::Status::IOError(
        std::string("cannot create the Landlock ruleset: ") + strerror(errno), errno);
  }
  // The first rule that fails ends the attempt before anything is restricted; report.abi is
  // already filled in by then.
  for (const std::string& path : readable) {
    if (platform::Status status = allowReading(ruleset, path); !status.ok()) {
      close(ruleset);
      return status;
    }
  }
  // Required before restricting oneself without CAP_SYS_ADMIN, and it keeps
  // any program started later from gaining privileges the sandbox lacks.
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
    const int error = errno;
    close(ruleset);
    return platform::Status::IOError(std::string("cannot set no_new_privs: ") + strerror(error),
                                     error);
  }
  // Takes effect for the calling thread and for what it starts afterwards. The ruleset's
  // descriptor is not needed once this returns.
  const long restricted = syscall(kRestrictSelf, ruleset, 0);
  const int error = errno;
  close(ruleset);
  if (restricted != 0) {
    return platform::Status::IOError(std::string("cannot enter the sandbox: ") + strerror(error),
                                     error);
  }
  report.applied = true;
  return platform::Status::OK();
}

}  // namespace ravelnook::extensionkit
