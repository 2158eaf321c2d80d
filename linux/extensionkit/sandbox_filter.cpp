#include "linux/extensionkit/sandbox_filter.h"

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <seccomp.h>
#include <string.h>

#include <memory>
#include <string>

namespace ravelnook::extensionkit {
namespace {

// A sanitizer build's leak checker stops the world at exit from a tracer
// made with clone(CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_UNTRACED) that
// attaches to the threads with ptrace; such a build lets exactly that
// through, so that its leak reports keep working. Release builds refuse
// both.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeakCheckerTraces = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLeakCheckerTraces = true;
#else
constexpr bool kLeakCheckerTraces = false;
#endif
#else
constexpr bool kLeakCheckerTraces = false;
#endif

struct ContextFree final {
  void operator()(scmp_filter_ctx context) const { seccomp_release(context); }
};
using Context = std::unique_ptr<void, ContextFree>;

platform::Status failure(const std::string& what, int negativeError) {
  return platform::Status::IOError(what + ": " + strerror(-negativeError), -negativeError);
}

// The call's number for this libseccomp, or -1 when it cannot be named here.
int resolve(const RefusedCall& call) {
  const int number = seccomp_syscall_resolve_name(std::string(call.name).c_str());
  if (number != __NR_SCMP_ERROR) return number;
  const uint32_t native = seccomp_arch_native();
  if (call.numberIfUnknown >= 0 && (native == SCMP_ARCH_X86_64 || native == SCMP_ARCH_AARCH64)) {
    return call.numberIfUnknown;
  }
  return -1;
}

// The fcntl commands that take, test or release a lock or a lease.
constexpr int kLockCommands[] = {F_GETLK,     F_SETLK,      F_SETLKW,  F_OFD_GETLK,
                                 F_OFD_SETLK, F_OFD_SETLKW, F_SETLEASE};

platform::Status addRule(scmp_filter_ctx context, const RefusedCall& call, int number) {
  const uint32_t action = SCMP_ACT_ERRNO(static_cast<uint16_t>(call.error));
  const std::string what = "cannot refuse " + std::string(call.name);
  switch (call.refusal) {
    case Refusal::kAlways:
      if (int r = seccomp_rule_add(context, action, number, 0); r != 0) return failure(what, r);
      break;
    case Refusal::kProcessNotThread: {
      scmp_datum_t mask = CLONE_THREAD;
      if (kLeakCheckerTraces) mask |= CLONE_UNTRACED;
      if (int r =
              seccomp_rule_add(context, action, number, 1, SCMP_A0(SCMP_CMP_MASKED_EQ, mask, 0));
          r != 0) {
        return failure(what, r);
      }
      break;
    }
    case Refusal::kLockCommand:
      for (int command : kLockCommands) {
        if (int r = seccomp_rule_add(context, action, number, 1,
                                     SCMP_A1(SCMP_CMP_EQ, static_cast<scmp_datum_t>(command)));
            r != 0) {
          return failure(what, r);
        }
      }
      break;
  }
  return platform::Status::OK();
}

}  // namespace

const std::vector<RefusedCall>& refusedCalls() {
  constexpr int kDenied = EPERM;
  static const std::vector<RefusedCall> calls = {
      // Sockets of every family: the display server, the session bus, the
      // network.
      {"socket", -1, Refusal::kAlways, kDenied},
      {"socketpair", -1, Refusal::kAlways, kDenied},
      // New processes and programs, and leaving the host's session.
      {"fork", -1, Refusal::kAlways, kDenied},
      {"vfork", -1, Refusal::kAlways, kDenied},
      {"clone", -1, Refusal::kProcessNotThread, kDenied},
      {"clone3", 435, Refusal::kAlways, ENOSYS},
      {"execve", -1, Refusal::kAlways, kDenied},
      {"execveat", -1, Refusal::kAlways, kDenied},
      {"setsid", -1, Refusal::kAlways, kDenied},
      // Namespaces and mounts.
      {"unshare", -1, Refusal::kAlways, kDenied},
      {"setns", -1, Refusal::kAlways, kDenied},
      {"mount", -1, Refusal::kAlways, kDenied},
      {"umount2", -1, Refusal::kAlways, kDenied},
      {"pivot_root", -1, Refusal::kAlways, kDenied},
      {"chroot", -1, Refusal::kAlways, kDenied},
      {"open_tree", 428, Refusal::kAlways, kDenied},
      {"move_mount", 429, Refusal::kAlways, kDenied},
      {"fsopen", 430, Refusal::kAlways, kDenied},
      {"fsconfig", 431, Refusal::kAlways, kDenied},
      {"fsmount", 432, Refusal::kAlways, kDenied},
      {"fspick", 433, Refusal::kAlways, kDenied},
      {"mount_setattr", 442, Refusal::kAlways, kDenied},
      {"open_tree_attr", 467, Refusal::kAlways, kDenied},
      // Other processes' memory and descriptors.
      {"ptrace", -1, Refusal::kAlways, kDenied},
      {"process_vm_readv", -1, Refusal::kAlways, kDenied},
      {"process_vm_writev", -1, Refusal::kAlways, kDenied},
      {"pidfd_getfd", 438, Refusal::kAlways, kDenied},
      {"process_madvise", 440, Refusal::kAlways, kDenied},
      // Kernel interfaces that reach past the other rules: BPF programs,
      // performance counters, io_uring (whose operations seccomp never
      // sees) and the kernel keyrings.
      {"bpf", -1, Refusal::kAlways, kDenied},
      {"perf_event_open", -1, Refusal::kAlways, kDenied},
      {"io_uring_setup", 425, Refusal::kAlways, kDenied},
      {"io_uring_enter", 426, Refusal::kAlways, kDenied},
      {"io_uring_register", 427, Refusal::kAlways, kDenied},
      {"keyctl", -1, Refusal::kAlways, kDenied},
      {"add_key", -1, Refusal::kAlways, kDenied},
      {"request_key", -1, Refusal::kAlways, kDenied},
      // File locks and leases, which a reader could hold to stall every
      // writer of the files it may read.
      {"flock", -1, Refusal::kAlways, kDenied},
      {"fcntl", -1, Refusal::kLockCommand, kDenied},
      // Changing any file's metadata: its mode, its owner, its times and its
      // extended attributes. Landlock does not govern these.
      {"chmod", -1, Refusal::kAlways, kDenied},
      {"fchmod", -1, Refusal::kAlways, kDenied},
      {"fchmodat", -1, Refusal::kAlways, kDenied},
      {"fchmodat2", 452, Refusal::kAlways, kDenied},
      {"chown", -1, Refusal::kAlways, kDenied},
      {"fchown", -1, Refusal::kAlways, kDenied},
      {"lchown", -1, Refusal::kAlways, kDenied},
      {"fchownat", -1, Refusal::kAlways, kDenied},
      {"utime", -1, Refusal::kAlways, kDenied},
      {"utimes", -1, Refusal::kAlways, kDenied},
      {"futimesat", -1, Refusal::kAlways, kDenied},
      {"utimensat", -1, Refusal::kAlways, kDenied},
      {"setxattr", -1, Refusal::kAlways, kDenied},
      {"lsetxattr", -1, Refusal::kAlways, kDenied},
      {"fsetxattr", -1, Refusal::kAlways, kDenied},
      {"setxattrat", 463, Refusal::kAlways, kDenied},
      {"removexattr", -1, Refusal::kAlways, kDenied},
      {"lremovexattr", -1, Refusal::kAlways, kDenied},
      {"fremovexattr", -1, Refusal::kAlways, kDenied},
      {"removexattrat", 466, Refusal::kAlways, kDenied},
  };
  return calls;
}

platform::Status installSystemCallFilter() {
  Context context(seccomp_init(SCMP_ACT_ALLOW));
  if (!context) return platform::Status::IOError("cannot create the system call filter");
  // Calls made through another architecture's entry (32-bit or x32 on
  // x86-64) would carry other numbers past the rules: all are refused.
  if (int r = seccomp_attr_set(context.get(), SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_ERRNO(ENOSYS));
      r != 0) {
    return failure("cannot configure the system call filter", r);
  }
  if (int r = seccomp_attr_set(context.get(), SCMP_FLTATR_CTL_TSYNC, 1); r != 0) {
    return failure("cannot configure the system call filter", r);
  }
  for (const RefusedCall& call : refusedCalls()) {
    if (kLeakCheckerTraces && call.name == "ptrace") continue;
    const int number = resolve(call);
    if (number < 0) continue;  // a call this machine's kernel interface does not have
    if (platform::Status status = addRule(context.get(), call, number); !status.ok()) {
      return status;
    }
  }
  if (int r = seccomp_load(context.get()); r != 0) {
    return failure("cannot load the system call filter", r);
  }
  return platform::Status::OK();
}

}  // namespace ravelnook::extensionkit
