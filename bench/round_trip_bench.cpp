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

#include "bench/paired.h"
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

// The in-process request for the first `count` items, as the reference.
struct InProcess final {
  RealPlatform real;
  explicit InProcess(SelectionFolder& folder, std::size_t count) : real(folder.configHome()) {
    real.report(folder.urls(count), platform::URL::fileURLWithPath(folder.root(), true));
  }
  void operator()() { benchmark::DoNotOptimize(real.menu(platform::kContextualMenuForItems)); }
};

#ifdef RAVELNOOK_EXTENSION_EXECUTABLE
void BM_RoundTrip(benchmark::State& state) {
  SelectionFolder& folder = SelectionFolder::shared();
  folder.publish({});
  const auto count = static_cast<std::size_t>(state.range(0));
  const nlohmann::json request = menuRequest(count);
  InProcess inProcess(folder, count);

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
  // send() takes its request by value; the copies are made before the loop.
  std::vector<nlohmann::json> copies;
  bool failed = false;
  runPaired(
      state,
      [&] {
        if (copies.empty()) copies.assign(8, request);
        const host::Exchange exchange = connection.send(std::move(copies.back()));
        copies.pop_back();
        failed = failed || !exchange.ok();
      },
      inProcess);
  if (failed) state.SkipWithError("an exchange failed");
  if (const std::optional<double> peak = childPeakMiB("RavelNookFinder")) {
    state.counters["peak_rss_MiB"] = *peak;
  }
}
#endif

// The same request line served by the runtime's request server in this
// process: what the extension does per line, without the pipes and the
// host's side.
void BM_ServeLine(benchmark::State& state) {
  SelectionFolder& folder = SelectionFolder::shared();
  folder.publish({});
  const auto count = static_cast<std::size_t>(state.range(0));
  nlohmann::json request = menuRequest(count);
  request["id"] = 1;
  const std::string line = request.dump();
  InProcess inProcess(folder, count);
  RealPlatform real(folder.configHome());
  extensionkit::RequestServer server(real.session(), real.principal(), linuxplatform::encodePNG);
  const std::vector<std::string> reply = server.handleLine(line);
  if (reply.empty() || reply.back().find("\"menu\"") == std::string::npos) {
    state.SkipWithError("the line gave no menu");
    return;
  }
  // Each side runs on its own platform (the server's session clears its
  // context after every line).
  runPaired(
      state,
      [&] {
        real.reinstall();
        benchmark::DoNotOptimize(server.handleLine(line));
      },
      [&] {
        inProcess.real.reinstall();
        inProcess();
      });
}

const bool registered = [] {
  for (const std::int64_t count : {1, 10'000, 100'000}) {
    benchmark::RegisterBenchmark("serve/builtin", BM_ServeLine)->Arg(count)->UseManualTime();
#ifdef RAVELNOOK_EXTENSION_EXECUTABLE
    benchmark::RegisterBenchmark("roundtrip/builtin", BM_RoundTrip)->Arg(count)->UseManualTime();
#endif
  }
  return true;
}();

}  // namespace
}  // namespace ravelnook::bench
