// One symbol as icon() makes it on every request: the icon theme's artwork
// looked up and parsed, tinted for the appearance and rasterised at two
// pixels per point; and, beside it, the PNG encoding the host connection
// adds to carry the bitmap.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "bench/real_platform.h"
#include "bench/selection_folder.h"
#include "linux/platform/linux_platform.h"

namespace ravelnook::bench {
namespace {

constexpr const char* kDark = "NSAppearanceNameDarkAqua";
constexpr const char* kLight = "NSAppearanceNameAqua";

void BM_Icon(benchmark::State& state, const char* appearance) {
  const SelectionFolder& folder = SelectionFolder::shared();
  RealPlatform real(folder.configHome());
  real.report({}, platform::URL::fileURLWithPath(folder.root(), true), appearance);
  const std::optional<platform::Image> image = RavelNookFinderSync::icon("gearshape");
  if (!image || image->representations.empty()) {
    state.SkipWithError("gearshape gives no bitmap");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(RavelNookFinderSync::icon("gearshape"));
  state.counters["pixels"] = static_cast<double>(image->representations.front().pixelsWide *
                                                 image->representations.front().pixelsHigh);
}

void BM_IconPNG(benchmark::State& state) {
  const SelectionFolder& folder = SelectionFolder::shared();
  RealPlatform real(folder.configHome());
  real.report({}, platform::URL::fileURLWithPath(folder.root(), true), kLight);
  const std::optional<platform::Image> image = RavelNookFinderSync::icon("gearshape");
  if (!image || image->representations.empty()) {
    state.SkipWithError("gearshape gives no bitmap");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(linuxplatform::encodePNG(image->representations.front()));
  }
}

const bool registered = [] {
  benchmark::RegisterBenchmark("icon/light", BM_Icon, kLight)->UseRealTime();
  benchmark::RegisterBenchmark("icon/dark", BM_Icon, kDark)->UseRealTime();
  benchmark::RegisterBenchmark("icon/png", BM_IconPNG)->UseRealTime();
  return true;
}();

}  // namespace
}  // namespace ravelnook::bench
