// Paired timing: a measurement and its reference (the floor, the bare
// parse, the in-process request) run alternately in the same loop, each
// first every other iteration, so that both see the same machine. On a
// shared or virtual machine the speed of system calls drifts by tens of
// percent within a minute; a ratio of two separate runs would measure the
// drift as much as the code.
//
// The benchmark's time is the measurement's (manual time); the counters
// reference_ns (the reference's time per iteration) and ratio (measurement
// over reference, summed over all iterations) go beside it, and the CPU
// time of this thread per iteration split into user and system time for
// both (user_ns, sys_ns, reference_user_ns, reference_sys_ns), which shows
// whether a gap is the code's own work or its system calls.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>

namespace ravelnook::bench {

struct CpuSeconds final {
  double user = 0;
  double system = 0;
};

inline CpuSeconds threadCpu() {
  struct rusage usage {};
  ::getrusage(RUSAGE_THREAD, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

template <typename Measured, typename Reference>
void runPaired(benchmark::State& state, Measured&& measured, Reference&& reference) {
  using Clock = std::chrono::steady_clock;
  struct Totals {
    double wall = 0, user = 0, system = 0;
  };
  auto timed = [](auto& run, Totals& totals) {
    const CpuSeconds cpuBefore = threadCpu();
    const auto start = Clock::now();
    run();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const CpuSeconds cpuAfter = threadCpu();
    totals.wall += wall;
    totals.user += cpuAfter.user - cpuBefore.user;
    totals.system += cpuAfter.system - cpuBefore.system;
    return wall;
  };
  Totals measuredTotals;
  Totals referenceTotals;
  bool referenceFirst = true;
  for (auto _ : state) {
    double measuredTime = 0;
    if (referenceFirst) {
      timed(reference, referenceTotals);
      measuredTime = timed(measured, measuredTotals);
    } else {
      measuredTime = timed(measured, measuredTotals);
      timed(reference, referenceTotals);
    }
    referenceFirst = !referenceFirst;
    state.SetIterationTime(measuredTime);
  }
  const auto iterations = static_cast<double>(state.iterations());
  if (iterations == 0 || referenceTotals.wall <= 0) return;
  state.counters["reference_ns"] = referenceTotals.wall * 1e9 / iterations;
  state.counters["ratio"] = measuredTotals.wall / referenceTotals.wall;
  state.counters["user_ns"] = measuredTotals.user * 1e9 / iterations;
  state.counters["sys_ns"] = measuredTotals.system * 1e9 / iterations;
  state.counters["reference_user_ns"] = referenceTotals.user * 1e9 / iterations;
  state.counters["reference_sys_ns"] = referenceTotals.system * 1e9 / iterations;
}

// The same with two references timed in turn beside the measurement: each
// of the three runs first, second and last equally often. The second
// reference's counters are second_reference_ns and second_ratio.
template <typename Measured, typename Reference, typename Second>
void runPaired(benchmark::State& state, Measured&& measured, Reference&& reference,
               Second&& second) {
  using Clock = std::chrono::steady_clock;
  double wall[3] = {0, 0, 0};
  auto timed = [&wall](auto& run, int which) {
    const auto start = Clock::now();
    run();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    wall[which] += seconds;
    return seconds;
  };
  int first = 0;
  for (auto _ : state) {
    double measuredTime = 0;
    for (int k = 0; k < 3; ++k) {
      switch ((first + k) % 3) {
        case 0:
          measuredTime = timed(measured, 0);
          break;
        case 1:
          timed(reference, 1);
          break;
        default:
          timed(second, 2);
          break;
      }
    }
    first = (first + 1) % 3;
    state.SetIterationTime(measuredTime);
  }
  const auto iterations = static_cast<double>(state.iterations());
  if (iterations == 0 || wall[1] <= 0 || wall[2] <= 0) return;
  state.counters["reference_ns"] = wall[1] * 1e9 / iterations;
  state.counters["ratio"] = wall[0] / wall[1];
  state.counters["second_reference_ns"] = wall[2] * 1e9 / iterations;
  state.counters["second_ratio"] = wall[0] / wall[2];
}

}  // namespace ravelnook::bench
