// Decoding the menu description (the strict reader and the all-or-nothing
// mapping onto Item), timed in pairs with the bare nlohmann parse of the
// same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>

#include "RavelNookFinder/config/item_decoding.h"
#include "bench/descriptions.h"
#include "bench/paired.h"

namespace ravelnook::bench {
namespace {

std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Decoding range(0) entries, beside the bare parse of the same bytes.
void BM_Decode(benchmark::State& state) {
  const std::string json = menuDescription(static_cast<std::size_t>(state.range(0)));
  if (!config::decodeItemList(bytesOf(json)).ok()) {
    state.SkipWithError("the description does not decode");
    return;
  }
  runPaired(
      state, [&] { benchmark::DoNotOptimize(config::decodeItemList(bytesOf(json))); },
      [&] { benchmark::DoNotOptimize(nlohmann::json::parse(json)); });
  state.counters["bytes"] = static_cast<double>(json.size());
}

void registerAll() {
  for (const std::int64_t entries : {10, 1'000, 100'000}) {
    benchmark::RegisterBenchmark("decode", BM_Decode)->Arg(entries)->UseManualTime();
  }
}

const bool registered = (registerAll(), true);

}  // namespace
}  // namespace ravelnook::bench
