// The host's side of the platform inside the extension process: the Finder
// controller, the window system, the appearance and the workspace, all
// answering from the request being served. The request server sets the
// context before it calls the principal object and clears it afterwards;
// links the workspace is asked to open become `open` lines that go out
// before the request's reply.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "RavelNookFinder/platform/platform.h"
#include "linux/extensionkit/request.h"

namespace ravelnook::extensionkit {

// bestMatchFromAppearancesWithNames: for the appearance named `current`:
// the name itself when `names` holds it, else the first of `names` in the
// same family (the dark family gives darkAqua, the light family aqua); none
// when `current` is absent or of no known family, or nothing fits.
std::optional<std::string> bestAppearanceMatch(const std::optional<std::string>& current,
                                               std::span<const std::string_view> names);

class HostSession final {
 public:
  HostSession();
  ~HostSession();
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  // `machine` with this session's four host-side seams (finder, windows,
  // application, workspace) in place of its own.
  platform::Platform compose(platform::Platform machine);

  // The context of the request being served; none is in force outside a
  // request (no selection, no target, no screen, no appearance).
  void begin(HostContext context);
  void end();
  const HostContext& context() const { return context_; }

  // The `open` lines written since the last call, in order.
  std::vector<std::string> takeOpenLines();
  void addOpenLine(std::string line) { openLines_.push_back(std::move(line)); }

  // What init set as the monitored directories; kept across requests.
  std::set<platform::URL>& directoryURLs() { return directoryURLs_; }

 private:
  class Controller;
  class Windows;
  class Appearance;
  class HostWorkspace;

  HostContext context_;
  std::vector<std::string> openLines_;
  std::set<platform::URL> directoryURLs_;
  std::unique_ptr<Controller> controller_;
  std::unique_ptr<Windows> windows_;
  std::unique_ptr<Appearance> appearance_;
  std::unique_ptr<HostWorkspace> workspace_;
};

}  // namespace ravelnook::extensionkit
