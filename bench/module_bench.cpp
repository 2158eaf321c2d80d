// The GNOME Files module as the file manager drives it, loaded with the
// tests' GTypeModule loader and given the tests' fake file objects for real
// files, against the real extension process:
//
// - module/hold/N: the longest time one get_file_items call holds its
//   caller (the file manager's main thread) while N selected files get
//   their menu: the first call, which sends the request and returns without
//   the reply, and the call after "items-updated", answered from the
//   finished reply.
// - module/entries/N: from the first call until a call returns the entries.
//   GNOME Files adds its own update interval (100 ms at least) before it
//   asks again after "items-updated".
//
// Each iteration selects the files in the other order than the one before,
// so that no call is answered from an earlier iteration's reply.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/selection_folder.h"
#include "fake_file_info.h"
#include "module_loader.h"

namespace ravelnook::bench {
namespace {

using Clock = std::chrono::steady_clock;
using nautilus::testing::LoadedModule;

// The module reads its environment when it loads: the real extension, the
// benchmarks' preference folder.
LoadedModule& module() {
  static LoadedModule& loaded = [&]() -> LoadedModule& {
    SelectionFolder& folder = SelectionFolder::shared();
    folder.publish({});
    setenv("RAVELNOOK_EXTENSION", RAVELNOOK_EXTENSION_EXECUTABLE, 1);
    setenv("XDG_CONFIG_HOME", folder.configHome().c_str(), 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    return LoadedModule::get(RAVELNOOK_NAUTILUS_MODULE);
  }();
  return loaded;
}

// The selection as the file manager hands it over, in both orders.
struct Selections final {
  GList* forward = nullptr;
  GList* backward = nullptr;
  explicit Selections(std::size_t count) {
    std::vector<std::string> paths = SelectionFolder::shared().paths(count);
    for (std::size_t i = 0; i < paths.size(); ++i) {
      NautilusFileInfo* info =
          nautilus::testing::newLocalFileInfo(paths[i], SelectionFolder::isFolder(i));
      forward = g_list_prepend(forward, info);
      backward = g_list_prepend(backward, g_object_ref(info));
    }
    forward = g_list_reverse(forward);
  }
  ~Selections() {
    g_list_free_full(forward, g_object_unref);
    g_list_free_full(backward, g_object_unref);
  }
};

struct Timings final {
  double longestHold = 0;  // seconds
  double untilEntries = 0;
  bool ok = false;
};

// One selection change and what follows it, as GNOME Files goes through it.
Timings selectAndWait(LoadedModule& loaded, GList* files) {
  Timings timings;
  const auto start = Clock::now();
  const auto limit = start + std::chrono::seconds(30);
  for (;;) {
    const std::size_t seen = loaded.updates();
    const auto asked = Clock::now();
    GList* items = loaded.fileItems(files);
    const auto answered = Clock::now();
    timings.longestHold =
        std::max(timings.longestHold, std::chrono::duration<double>(answered - asked).count());
    if (items != nullptr) {
      nautilus_menu_item_list_free(items);
      timings.untilEntries = std::chrono::duration<double>(answered - start).count();
      timings.ok = true;
      return timings;
    }
    // The main loop, blocked until the module's pipe watch or timer fires.
    while (loaded.updates() <= seen && Clock::now() < limit)
      g_main_context_iteration(nullptr, TRUE);
    if (Clock::now() >= limit) return timings;
  }
}

void BM_Module(benchmark::State& state, bool hold) {
  LoadedModule& loaded = module();
  Selections selections(static_cast<std::size_t>(state.range(0)));
  // The extension's start and the first request are not timed.
  if (!selectAndWait(loaded, selections.backward).ok) {
    state.SkipWithError("the module showed no entries");
    return;
  }
  bool forward = true;
  double longest = 0;
  for (auto _ : state) {
    const Timings timings =
        selectAndWait(loaded, forward ? selections.forward : selections.backward);
    forward = !forward;
    if (!timings.ok) {
      state.SkipWithError("the module showed no entries");
      return;
    }
    longest = std::max(longest, timings.longestHold);
    state.SetIterationTime(hold ? timings.longestHold : timings.untilEntries);
  }
  state.counters["longest_hold_ms"] = longest * 1e3;
}

const bool registered = [] {
  for (const std::int64_t count : {1'000, 100'000}) {
    benchmark::RegisterBenchmark("module/hold", BM_Module, true)->Arg(count)->UseManualTime();
    benchmark::RegisterBenchmark("module/entries", BM_Module, false)->Arg(count)->UseManualTime();
  }
  return true;
}();

}  // namespace
}  // namespace ravelnook::bench
