/*
 * Tries a fixed list of system calls one after another and records for each whether the kernel let
 * it through or which errno it gave. The probes share two descriptors opened at the start and
 * closed at the end, and their order is the order of the result. Calls by path act on the victim,
 * while calls by descriptor act on the readable file. Many go through syscall() directly, because
 * a library wrapper is free to enter the kernel by a different call than its name says.
 */
#include "tests/runtime/sandbox_probe/refused_calls_probe.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/io_uring.h>
#include <linux/perf_event.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <string.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utime.h>

#include <cstdint>
#include <functional>

namespace {

// The calls newer than the system headers, by their common numbers.
constexpr long kFchmodat2 = 452;
constexpr long kSetxattrat = 463;
constexpr long kRemovexattrat = 466;

// The argument block of setxattrat, 16 bytes in the kernel's layout. The value travels as an
// address in a 64-bit integer, and the size of the block is passed beside it.
struct XattrArgs {
  std::uint64_t value;
  std::uint32_t size;
  std::uint32_t flags;
};

// The argument block of clone3: eleven 64-bit fields, 88 bytes, in the kernel's order. Fields that
// are not needed must be zero, so callers start from an all-zero block.
struct Clone3Args {
  std::uint64_t flags, pidfd, childTid, parentTid, exitSignal, stack, stackSize, tls, setTid,
      setTidSize, cgroup;
};

// A new process must never exist; if one is created all the same, it ends
// at once so the probe's own answer is the only output.
long childEndsAtOnce(long result) {
  // Zero is what the new process sees. _exit skips exit handlers and the flushing of buffers
  // copied from the parent, which could otherwise be written twice.
  if (result == 0) _exit(0);
  return result;
}

void* threadBody(void*) { return nullptr; }

}  // namespace

std::vector<std::pair<std::string, std::string>> probeSystemCalls(const std::string& victim,
                                                                  const std::string& readable) {
  std::vector<std::pair<std::string, std::string>> results;
  const char* path = victim.c_str();
  const int victimFd = open(path, O_PATH | O_CLOEXEC);
  const int readFd = open(readable.c_str(), O_RDONLY | O_CLOEXEC);
  auto probe = [&](const std::string& what, const std::function<long()>& call) {
    // Success is judged by the result alone, so a call must return a negative value and leave its
    // reason in errno. Clearing errno first keeps an earlier probe's reason out of this one's
    // answer.
    errno = 0;
    const long result = call();
    results.emplace_back(what, result >= 0 ? "ok" : strerrorname_np(errno));
  };

  probe("socket unix", [] { return socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0); });
  probe("socket udp6", [] { return socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0); });
  probe("socket netlink", [] { return socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, 0); });
  probe("socketpair", [] {
    int pair[2];
    return static_cast<long>(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair));
  });
  // The added bit marks the call as one of the x32 ABI. The number then differs from SYS_socket,
  // so a filter that compares only plain numbers would not match it.
  probe("x32 socket", [] { return syscall(0x40000000L | SYS_socket, AF_UNIX, SOCK_STREAM, 0); });
  probe("fork", [] { return childEndsAtOnce(syscall(SYS_fork)); });
  probe("vfork", [] { return childEndsAtOnce(syscall(SYS_vfork)); });
  // With SIGCHLD and no CLONE_ flag this asks for a separate process, as fork does. The thread
  // probe below reaches clone with CLONE_THREAD, so the two show whether the filter looks at the
  // flags.
  probe("clone process", [] { return childEndsAtOnce(syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0)); });
  probe("clone3", [] {
    Clone3Args args{};
    args.exitSignal = SIGCHLD;
    return childEndsAtOnce(syscall(SYS_clone3, &args, sizeof args));
  });
  probe("thread", [] {
    pthread_t thread;
    const int error = pthread_create(&thread, nullptr, threadBody, nullptr);
    // pthread_create returns its error and does not set errno, so the code is copied there before
    // -1 is returned.
    if (error != 0) return errno = error, -1L;
    pthread_join(thread, nullptr);
    return 0L;
  });
  // execve returns only when it fails. Were it allowed, /bin/true would replace this process and
  // no result would be reported; the same goes for execveat below.
  probe("execve", [] {
    char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
    return static_cast<long>(execve("/bin/true", argv, environ));
  });
  probe("execveat", [] {
    char* const argv[] = {const_cast<char*>("true"), nullptr};
    return syscall(SYS_execveat, AT_FDCWD, "/bin/true", argv, environ, 0);
  });
  probe("setsid", [] { return static_cast<long>(setsid()); });
  probe("unshare", [] { return static_cast<long>(unshare(CLONE_NEWUSER)); });
  probe("setns", [] {
    const int ns = open("/proc/self/ns/uts", O_RDONLY | O_CLOEXEC);
    if (ns < 0) return -1L;
    const long result = setns(ns, 0);
    // close may change errno, so the reason given by setns is kept across it. If the open above
    // fails, it is that errno that gets reported.
    const int saved = errno;
    close(ns);
    return errno = saved, result;
  });
  probe("mount", [] { return static_cast<long>(mount("none", "/tmp", "tmpfs", 0, nullptr)); });
  if (!kSanitizedBuild) {
    probe("ptrace", [] { return ptrace(PTRACE_ATTACH, getppid(), nullptr, nullptr); });
  }
  probe("process_vm_readv", [] {
    char byte;
    iovec local{&byte, 1};
    iovec remote{reinterpret_cast<void*>(&byte), 1};
    return static_cast<long>(process_vm_readv(getppid(), &local, 1, &remote, 1, 0));
  });
  // Both vectors name the same byte of this very process, so a call that got through would only
  // copy a zero onto itself.
  probe("process_vm_writev", [] {
    char byte = 0;
    iovec local{&byte, 1};
    iovec remote{reinterpret_cast<void*>(&byte), 1};
    return static_cast<long>(process_vm_writev(getpid(), &local, 1, &remote, 1, 0));
  });
  probe("bpf", [] { return syscall(SYS_bpf, 0 /* BPF_MAP_CREATE */, nullptr, 0); });
  // Asks for a software clock of the calling thread (pid 0) on any CPU (-1), in user space only,
  // which needs less privilege than counting the kernel too.
  probe("perf_event_open", [] {
    perf_event_attr attr{};
    attr.size = sizeof attr;
    attr.type = PERF_TYPE_SOFTWARE;
    attr.config = PERF_COUNT_SW_TASK_CLOCK;
    attr.exclude_kernel = 1;
    return syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0);
  });
  probe("io_uring_setup", [] {
    io_uring_params params{};
    return syscall(SYS_io_uring_setup, 1, &params);
  });
  probe("keyctl", [] { return syscall(SYS_keyctl, 0 /* KEYCTL_GET_KEYRING_ID */, -3, 0); });
  probe("add_key", [] { return syscall(SYS_add_key, "user", "probe", "x", 1, -3); });
  probe("flock", [&] { return static_cast<long>(flock(readFd, LOCK_SH | LOCK_NB)); });
  // A read lock, because readFd is open for reading only and a write lock on it would fail with
  // EBADF even without a filter. The zeroed length means up to the end of the file.
  probe("fcntl F_SETLK", [&] {
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    return static_cast<long>(fcntl(readFd, F_SETLK, &lock));
  });
  probe("fcntl F_OFD_SETLK", [&] {
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    return static_cast<long>(fcntl(readFd, F_OFD_SETLK, &lock));
  });
  probe("fcntl F_SETLEASE", [&] { return static_cast<long>(fcntl(readFd, F_SETLEASE, F_RDLCK)); });
  // The same system call as the lock and lease probes, with a harmless command: it shows whether
  // fcntl is filtered by command or as a whole.
  probe("fcntl F_GETFL", [&] { return static_cast<long>(fcntl(readFd, F_GETFL)); });
  probe("chmod", [&] { return syscall(SYS_chmod, path, 0644); });
  // Changing the mode through a descriptor needs one opened for real, since the kernel answers
  // EBADF for an O_PATH descriptor. That is why this acts on the readable file, as fchown and
  // fsetxattr do.
  probe("fchmod", [&] {
    const int fd = open(readable.c_str(), O_RDONLY | O_CLOEXEC);
    const long result = syscall(SYS_fchmod, fd, 0600);
    const int saved = errno;
    close(fd);
    return errno = saved, result;
  });
  probe("fchmodat", [&] { return syscall(SYS_fchmodat, AT_FDCWD, path, 0644); });
  probe("fchmodat2", [&] { return syscall(kFchmodat2, AT_FDCWD, path, 0644, 0); });
  // The caller's own user and group are passed, a change that the owner of a file may make without
  // privilege.
  probe("chown", [&] { return syscall(SYS_chown, path, getuid(), getgid()); });
  probe("fchown", [&] { return syscall(SYS_fchown, readFd, getuid(), getgid()); });
  probe("lchown", [&] { return syscall(SYS_lchown, path, getuid(), getgid()); });
  probe("fchownat", [&] { return syscall(SYS_fchownat, AT_FDCWD, path, getuid(), getgid(), 0); });
  // Null times mean the current time, here and in the three probes that follow.
  probe("utime", [&] { return syscall(SYS_utime, path, nullptr); });
  probe("utimes", [&] { return syscall(SYS_utimes, path, nullptr); });
  probe("futimesat", [&] { return syscall(SYS_futimesat, AT_FDCWD, path, nullptr); });
  probe("utimensat", [&] { return syscall(SYS_utimensat, AT_FDCWD, path, nullptr, 0); });
  probe("setxattr", [&] { return syscall(SYS_setxattr, path, "user.probe", "x", 1, 0); });
  probe("lsetxattr", [&] { return syscall(SYS_lsetxattr, path, "user.probe", "x", 1, 0); });
  probe("fsetxattr", [&] { return syscall(SYS_fsetxattr, readFd, "user.probe", "x", 1, 0); });
  probe("setxattrat", [&] {
    const char value = 'x';
    XattrArgs args{reinterpret_cast<std::uint64_t>(&value), 1, 0};
    return syscall(kSetxattrat, AT_FDCWD, path, 0, "user.probe", &args, sizeof args);
  });
  probe("removexattr", [&] { return syscall(SYS_removexattr, path, "user.mark"); });
  probe("lremovexattr", [&] { return syscall(SYS_lremovexattr, path, "user.mark"); });
  // This asks for the mark on the readable file. If the call got through and the file had no such
  // attribute, the answer would be ENODATA and not "ok".
  probe("fremovexattr", [&] { return syscall(SYS_fremovexattr, readFd, "user.mark"); });
  probe("removexattrat", [&] { return syscall(kRemovexattrat, AT_FDCWD, path, 0, "user.mark"); });
  // Runs after the removals, so "ok" also shows that none of them took the mark from the victim.
  probe("getxattr", [&] {
    char value[16];
    return syscall(SYS_getxattr, path, "user.mark", value, sizeof value);
  });
  probe("stat", [&] {
    struct stat info {};
    return static_cast<long>(stat(path, &info));
  });
  if (victimFd >= 0) close(victimFd);
  if (readFd >= 0) close(readFd);
  return results;
}
