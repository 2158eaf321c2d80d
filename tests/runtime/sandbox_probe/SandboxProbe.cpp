// A principal class that reports, through the titles of its menu, what the
// sandbox lets the extension process do. Each selected item is read; on a
// background menu it tries to change the targeted folder, to use TCP and to
// signal its parent; on a sidebar menu it makes each call the system call
// filter refuses (and a few it allows), on the targeted folder's file
// "victim" and the first selected file. Titles read "<what> <path>: ok" or
// ": <errno name>".
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "RavelNookFinder/platform/class_registry.h"
#include "RavelNookFinder/platform/platform.h"
#include "tests/runtime/sandbox_probe/refused_calls_probe.h"

namespace {

using ravelnook::platform::FinderSync;
using ravelnook::platform::Menu;
using ravelnook::platform::MenuItem;
using ravelnook::platform::MenuKind;

std::string outcome(int result) {
  if (result >= 0) return "ok";
  return strerrorname_np(errno);
}

int readOne(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char byte;
  const ssize_t got = read(fd, &byte, 1);
  const int saved = errno;
  close(fd);
  errno = saved;
  return got < 0 ? -1 : 0;
}

int createFile(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd >= 0) close(fd);
  return fd;
}

int bindTcp() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(0);
  const int result = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  const int saved = errno;
  close(fd);
  errno = saved;
  return result;
}

class SandboxProbe final : public FinderSync {
 public:
  std::unique_ptr<Menu> menuForMenuKind(MenuKind kind) override {
    auto menu = std::make_unique<Menu>("");
    auto& finder = ravelnook::platform::defaultController();
    auto add = [&](const std::string& what, int result) {
      menu->addItem(std::make_unique<MenuItem>(what + ": " + outcome(result), std::nullopt, ""));
    };
    if (kind == 0) {
      if (const auto* selection = finder.selectedItemURLs()) {
        for (const auto& url : *selection) add("read " + url.path(), readOne(url.path()));
      }
    } else if (kind == 2) {
      const auto selection = finder.selectedItemURLs();
      const auto target = finder.targetedURL();
      if (selection && !selection->empty() && target) {
        for (const auto& [what, result] :
             probeSystemCalls(target->path() + "/victim", selection->front().path())) {
          menu->addItem(std::make_unique<MenuItem>(what + ": " + result, std::nullopt, ""));
        }
      }
    } else if (auto target = finder.targetedURL()) {
      const std::string folder = target->path();
      add("create " + folder, createFile(folder + "/probe-new"));
      add("mkdir " + folder, mkdir((folder + "/probe-dir").c_str(), 0755));
      add("write " + folder, [&] {
        const int fd = open((folder + "/existing").c_str(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) close(fd);
        return fd;
      }());
      add("rename " + folder,
          rename((folder + "/existing").c_str(), (folder + "/renamed").c_str()));
      add("remove " + folder, unlink((folder + "/existing").c_str()));
      add("tcp bind", bindTcp());
      add("signal parent", kill(getppid(), 0));
    }
    return menu;
  }
  void clicked(const MenuItem&) override {}
};

const bool registered = ravelnook::platform::registerClass(
    "SandboxProbe", [] { return std::unique_ptr<FinderSync>(new SandboxProbe()); });

}  // namespace
