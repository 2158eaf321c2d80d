// Paired timing: a measurement and its reference (the floor, the bare
// parse, the in-process request) run alternately in the same loop, each
// first every other iteration, so that both see the same machine. On a
// shared or virtual machine the speed of system calls drifts by tens of
// percent within a minute; a ratio of two separate runs would measure the
// drift as much as the code.
//
// The benchmark's time is the measurement's (manual time); the counters
// reference_ns (the reference's time per iteration) and ratio (measurement
// over reference, summed over all iterations) go beside it.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace ravelnook::bench {

template <typename Measured, typename Reference>
void runPaired(benchmark::State& state, Measured&& measured, Reference&& reference) {
  using Clock = std::chrono::steady_clock;
  auto timed = [](auto& run) {
    const auto start = Clock::now();
    run();
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  double measuredSeconds = 0;
  double referenceSeconds = 0;
  bool referenceFirst = true;
  for (auto _ : state) {
    double measuredTime = 0;
    if (referenceFirst) {
      referenceSeconds += timed(reference);
      measuredTime = timed(measured);
    } else {
      measuredTime = timed(measured);
      referenceSeconds += timed(reference);
    }
    referenceFirst = !referenceFirst;
    measuredSeconds += measuredTime;
    state.SetIterationTime(measuredTime);
  }
  const auto iterations = static_cast<double>(state.iterations());
  if (iterations == 0 || referenceSeconds <= 0) return;
  state.counters["reference_ns"] = referenceSeconds * 1e9 / iterations;
  state.counters["ratio"] = measuredSeconds / referenceSeconds;
}

}  // namespace ravelnook::bench
