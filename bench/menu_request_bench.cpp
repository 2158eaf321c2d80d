// The menu request for selections of real files, timed in turn with two
// floors for the same items:
//
// - the naive one-pass floor: one stat and one size-only getxattr per item,
//   each by the item's full path, in one loop. What any extension that
//   looks at every item's kind and mark must at least pay when it goes the
//   plain way; the request's goals are set against it.
// - the calls floor: exactly the system calls the request makes, with
//   nothing else around them: per item one fstatat (both flags at once) and,
//   up to the first marked item, one listing of its attribute names, the
//   first item by its full path, every later one relative to the folder,
//   which the second item opens (listxattrat; by full path on kernels
//   before 6.13).
//
// The gap between the request and the calls floor is what the extension
// costs above the file system.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "bench/descriptions.h"
#include "bench/paired.h"
#include "bench/real_platform.h"
#include "bench/selection_folder.h"

#ifndef __NR_listxattrat
#define __NR_listxattrat 465  // Linux 6.13; newer than Debian 12's headers
#endif

namespace ravelnook::bench {
namespace {

constexpr const char* kQuarantine = "user.com.apple.quarantine";

void naiveFloor(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    struct stat info {};
    benchmark::DoNotOptimize(::stat(path.c_str(), &info));
    benchmark::DoNotOptimize(::getxattr(path.c_str(), kQuarantine, nullptr, 0));
  }
}

// The items of one folder, by name, with the full paths for old kernels.
struct FolderItems final {
  std::string folder;
  std::vector<std::string> names;
  std::vector<std::string> paths;
  bool relativeListing = true;  // the kernel has listxattrat
};

bool kernelHasListxattrat(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  char list[16];
  const long result = ::syscall(__NR_listxattrat, fd, ".", 0, list, sizeof list);
  const bool has = result >= 0 || errno != ENOSYS;
  ::close(fd);
  return has;
}

ssize_t listNames(const FolderItems& items, int fd, std::size_t i, char* list, std::size_t size) {
  if (fd == AT_FDCWD) return ::listxattr(items.paths[i].c_str(), list, size);
  if (items.relativeListing) {
    return ::syscall(__NR_listxattrat, fd, items.names[i].c_str(), 0, list, size);
  }
  return ::listxattr(items.paths[i].c_str(), list, size);
}

bool listHoldsMark(const char* list, ssize_t length) {
  for (ssize_t at = 0; at < length;) {
    const std::string_view name(list + at);
    if (name == kQuarantine || name == "user.xdg.origin.url") return true;
    at += static_cast<ssize_t>(name.size()) + 1;
  }
  return false;
}

void callsFloor(const FolderItems& items) {
  int fd = AT_FDCWD;
  bool marked = false;
  for (std::size_t i = 0; i < items.names.size(); ++i) {
    if (i == 1) fd = ::open(items.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat info {};
    const char* name = fd == AT_FDCWD ? items.paths[i].c_str() : items.names[i].c_str();
    benchmark::DoNotOptimize(::fstatat(fd, name, &info, 0));
    if (marked) continue;
    char list[512];
    const ssize_t length = listNames(items, fd, i, list, sizeof list);
    marked = length < 0 || listHoldsMark(list, length);
  }
  if (fd != AT_FDCWD) ::close(fd);
}

enum class List { kBuiltIn, kTypical };

// A request for the first range(0) items beside both floors for them.
void BM_Request(benchmark::State& state, List list) {
  SelectionFolder& folder = SelectionFolder::shared();
  folder.publish(list == List::kBuiltIn ? std::string() : menuDescription(kTypicalEntries));
  const auto count = static_cast<std::size_t>(state.range(0));
  const std::vector<std::string> paths = folder.paths(count);
  FolderItems items{folder.root(), {}, paths, kernelHasListxattrat(folder.root())};
  for (const std::string& path : paths) items.names.push_back(path.substr(path.rfind('/') + 1));
  RealPlatform real(folder.configHome());
  real.report(folder.urls(count), platform::URL::fileURLWithPath(folder.root(), true));

  const std::size_t menuItems = real.menu(platform::kContextualMenuForItems)->numberOfItems();
  if (menuItems == 0) {
    state.SkipWithError("the request gave an empty menu");
    return;
  }
  runPaired(
      state, [&] { benchmark::DoNotOptimize(real.menu(platform::kContextualMenuForItems)); },
      [&] { naiveFloor(paths); }, [&] { callsFloor(items); });
  state.counters["menu_items"] = static_cast<double>(menuItems);
  state.counters["relative_listing"] = items.relativeListing ? 1 : 0;
}

// A background menu: no selection is asked for, the click point is.
void BM_Background(benchmark::State& state) {
  SelectionFolder& folder = SelectionFolder::shared();
  folder.publish({});
  RealPlatform real(folder.configHome());
  real.report({}, platform::URL::fileURLWithPath(folder.root(), true));
  for (auto _ : state) benchmark::DoNotOptimize(real.menu(platform::kContextualMenuForContainer));
}

void registerAll() {
  // Named "<what>/<items>" once the argument is appended.
  for (const std::int64_t count : {1, 100, 10'000, 100'000}) {
    benchmark::RegisterBenchmark("request/builtin", BM_Request, List::kBuiltIn)
        ->Arg(count)
        ->UseManualTime();
    benchmark::RegisterBenchmark("request/typical60", BM_Request, List::kTypical)
        ->Arg(count)
        ->UseManualTime();
  }
  benchmark::RegisterBenchmark("request/background", BM_Background)->UseRealTime();
}

const bool registered = (registerAll(), true);

}  // namespace
}  // namespace ravelnook::bench
