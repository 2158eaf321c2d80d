// The full round trip as a file manager makes it: the host client writes
// the request line to the real extension process, which parses it, makes
// the menu on the real platform, encodes it with its PNG images, and writes
// the reply line back, which the client reads and parses. Beside it, the
// same line served inside this process (parse, request, reply; no pipes).
//
// The round trip's counter peak_rss_MiB is the extension process's peak
// resident size (VmHWM) after it has served the benchmark's requests. The
// children's rusage cannot give it: posix_spawn starts the child in this
// process's memory, so its maximum would include this process's.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "bench/real_platform.h"
#include "bench/selection_folder.h"
#include "host/client/extension_connection.h"
#include "linux/extensionkit/request_server.h"
#include "linux/platform/linux_platform.h"

namespace ravelnook::bench {
namespace {

nlohmann::json menuRequest(std::size_t count) {
  SelectionFolder& folder = SelectionFolder::shared();
  nlohmann::json selection = nlohmann::json::array();
  for (const platform::URL& url : folder.urls(count)) selection.push_back(url.absoluteString());
  return {{"op", "menu"},
          {"kind", 0},
          {"selection", std::move(selection)},
          {"target", platform::URL::fileURLWithPath(folder.root(), true).absoluteString()}};
}

// The peak resident size, in MiB, of this process's child running
// `executableName`; none when there is no such child.
std::optional<double> childPeakMiB(const std::string& executableName) {
  const std::string parent = std::to_string(::getpid());
  std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), ::closedir);
  if (!proc) return std::nullopt;
  while (const dirent* entry = ::readdir(proc.get())) {
    const std::string pid = entry->d_name;
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream status("/proc/" + pid + "/status");
    std::string line, name, ppid, peakKiB;
    while (std::getline(status, line)) {
      if (line.starts_with("Name:")) name = line.substr(line.find_first_not_of(" \t", 5));
      if (line.starts_with("PPid:")) ppid = line.substr(line.find_first_not_of(" \t", 5));
      if (line.starts_with("VmHWM:")) peakKiB = line.substr(6);
    }
    // Name holds at most 15 characters of the executable's name.
    if (ppid == parent && executableName.starts_with(name) && !peakKiB.empty()) {
      return std::stod(peakKiB) / 1024.0;
    }
  }
  return std::nullopt;
}

#ifdef RAVELNOOK_EXTENSION_EXECUTABLE
void BM_RoundTrip(benchmark::State& state) {
  SelectionFolder& folder = SelectionFolder::shared();
  folder.publish({});
  const nlohmann::json request = menuRequest(static_cast<std::size_t>(state.range(0)));
  {
    host::ConnectionOptions options;
    options.executable = RAVELNOOK_EXTENSION_EXECUTABLE;
    options.environment = {"XDG_CONFIG_HOME=" + folder.configHome()};
    options.timeout = std::chrono::seconds(60);
    host::ExtensionConnection connection(options);
    // The first exchange also starts the process; it is not timed.
    const host::Exchange first = connection.send(request);
    if (!first.ok() || !first.reply.contains("menu")) {
      state.SkipWithError(("no menu from the extension: " + first.error).c_str());
      return;
    }
    for (auto _ : state) {
      state.PauseTiming();
      nlohmann::json copy = request;  // send() takes its request by value
      state.ResumeTiming();
      const host::Exchange exchange = connection.send(std::move(copy));
      if (!exchange.ok()) {
        state.SkipWithError(("the exchange failed: " + exchange.error).c_str());
        break;
      }
    }
    if (const std::optional<double> peak = childPeakMiB("RavelNookFinder")) {
      state.counters["peak_rss_MiB"] = *peak;
    }
  }
}
#endif

// The same request line served by the runtime's request server in this
// process: what the extension does per line, without the pipes and the
// host's side.
void BM_ServeLine(benchmark::State& state) {
  SelectionFolder& folder = SelectionFolder::shared();
  folder.publish({});
  nlohmann::json request = menuRequest(static_cast<std::size_t>(state.range(0)));
  request["id"] = 1;
  const std::string line = request.dump();
  RealPlatform real(folder.configHome());
  extensionkit::RequestServer server(real.session(), real.principal(), linuxplatform::encodePNG);
  const std::vector<std::string> reply = server.handleLine(line);
  if (reply.empty() || reply.back().find("\"menu\"") == std::string::npos) {
    state.SkipWithError("the line gave no menu");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(server.handleLine(line));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}

const bool registered = [] {
  for (const std::int64_t count : {1, 10'000, 100'000}) {
    benchmark::RegisterBenchmark("serve/builtin", BM_ServeLine)->Arg(count)->UseRealTime();
#ifdef RAVELNOOK_EXTENSION_EXECUTABLE
    benchmark::RegisterBenchmark("roundtrip/builtin", BM_RoundTrip)->Arg(count)->UseRealTime();
#endif
  }
  return true;
}();

}  // namespace
}  // namespace ravelnook::bench
