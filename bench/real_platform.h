// The extension in this process on the machine's real platform: the Linux
// stand-ins (preference files, the mime database, stat/getxattr, the icon
// theme) with the runtime's host session in place of the file manager, as
// the extension process composes them. Installed for the object's lifetime.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "RavelNookFinder/RavelNookFinderSync.h"
#include "RavelNookFinder/platform/platform.h"
#include "linux/extensionkit/host_session.h"
#include "linux/platform/linux_machine.h"

namespace ravelnook::bench {

class RealPlatform final {
 public:
  // Preferences are read from `configHome`/defaults.
  explicit RealPlatform(const std::string& configHome);
  ~RealPlatform();
  RealPlatform(const RealPlatform&) = delete;
  RealPlatform& operator=(const RealPlatform&) = delete;

  // What the host reports from now on: `selection` selected in `target`,
  // in the appearance named `appearance` (none: no appearance). Set once,
  // outside the timed loop, as the runtime sets it once per request.
  void report(std::vector<platform::URL> selection, platform::URL target,
              std::optional<std::string> appearance = std::nullopt);

  // menu(for:) as the host asks for it.
  std::unique_ptr<platform::Menu> menu(platform::MenuKind kind) { return principal_->menu(kind); }

  // Makes this object's platform the installed one again, for a benchmark
  // that alternates between two of them.
  void reinstall() const { platform::install(composed_); }

  extensionkit::HostSession& session() { return session_; }
  RavelNookFinderSync& principal() { return *principal_; }

 private:
  linuxplatform::LinuxMachine machine_;
  extensionkit::HostSession session_;
  platform::Platform composed_;
  std::unique_ptr<platform::ScopedPlatform> installed_;
  std::unique_ptr<RavelNookFinderSync> principal_;
};

}  // namespace ravelnook::bench
