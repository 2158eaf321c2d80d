// The Linux machine as the extension sees it: the four stand-ins that read
// it (preference files, the type database, stat and extended attributes,
// the icon themes), made from one Environment and owned together. Every
// composition root that runs the extension on this machine (the extension
// process, ravelnook-menu explain, the benchmarks, the integration tests)
// makes one of these, so all of them read the machine alike.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "RavelNookFinder/platform/platform.h"
#include "linux/platform/linux_platform.h"

namespace ravelnook::linuxplatform {

class LinuxMachine final {
 public:
  // The stand-ins reading where `environment` points (the defaults folder,
  // the data folders with their mime databases and icon themes).
  explicit LinuxMachine(Environment environment);
  ~LinuxMachine();
  LinuxMachine(const LinuxMachine&) = delete;
  LinuxMachine& operator=(const LinuxMachine&) = delete;

  const Environment& environment() const { return environment_; }

  // The machine's four seams (preferences, files, types, symbols), valid
  // while this object lives. The host-side four (finder, windows,
  // application, workspace) are left empty: the host answers those, so the
  // caller fills them (the runtime's HostSession::compose).
  platform::Platform platform() const;

  // What the stand-ins read, for a sandbox that allows exactly that.
  std::vector<std::string> pathsRead() const { return linuxplatform::pathsRead(environment_); }

 private:
  Environment environment_;
  std::unique_ptr<platform::Preferences> preferences_;
  std::unique_ptr<platform::FileMetadata> files_;
  std::unique_ptr<platform::TypeDatabase> types_;
  std::unique_ptr<platform::SymbolImages> symbols_;
};

}  // namespace ravelnook::linuxplatform
