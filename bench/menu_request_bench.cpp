// The menu request for selections of real files, timed in pairs with its
// floor: a bare loop making only the system calls the request is allowed
// for the same items (one size-only getxattr per item up to the first marked one, one
// stat for the directory flag of an item whose URL does not say it is a
// folder, and one more stat for a folder's package flag). The ratio of the
// two is what the extension costs above the file system.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <string>
#include <vector>

#include "bench/descriptions.h"
#include "bench/paired.h"
#include "bench/real_platform.h"
#include "bench/selection_folder.h"

namespace ravelnook::bench {
namespace {

constexpr const char* kQuarantine = "user.com.apple.quarantine";

// Exactly the calls anyQuarantined and kind may make for these items.
void floorLoop(const std::vector<std::string>& paths, const std::vector<char>& folderURL) {
  for (const std::string& path : paths) {
    const ssize_t size = ::getxattr(path.c_str(), kQuarantine, nullptr, 0);
    benchmark::DoNotOptimize(size);
    if (size >= 0 || errno != ENODATA) break;
  }
  for (std::size_t i = 0; i < paths.size(); ++i) {
    struct stat info {};
    const int status = ::stat(paths[i].c_str(), &info);  // directory flag, or package flag
    benchmark::DoNotOptimize(status);
    if (!folderURL[i] && status == 0 && S_ISDIR(info.st_mode)) {
      benchmark::DoNotOptimize(::stat(paths[i].c_str(), &info));  // package flag
    }
  }
}

enum class List { kBuiltIn, kTypical };

// A request for the first range(0) items beside its floor for them.
void BM_Request(benchmark::State& state, List list) {
  SelectionFolder& folder = SelectionFolder::shared();
  folder.publish(list == List::kBuiltIn ? std::string() : menuDescription(kTypicalEntries));
  const auto count = static_cast<std::size_t>(state.range(0));
  const std::vector<std::string> paths = folder.paths(count);
  std::vector<char> folderURL(count);
  for (std::size_t i = 0; i < count; ++i) folderURL[i] = SelectionFolder::isFolder(i);
  RealPlatform real(folder.configHome());
  real.report(folder.urls(count), platform::URL::fileURLWithPath(folder.root(), true));

  const std::size_t items = real.menu(platform::kContextualMenuForItems)->numberOfItems();
  if (items == 0) {
    state.SkipWithError("the request gave an empty menu");
    return;
  }
  runPaired(
      state, [&] { benchmark::DoNotOptimize(real.menu(platform::kContextualMenuForItems)); },
      [&] { floorLoop(paths, folderURL); });
  state.counters["menu_items"] = static_cast<double>(items);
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
