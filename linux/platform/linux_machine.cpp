#include "linux/platform/linux_machine.h"

#include <utility>

namespace ravelnook::linuxplatform {

// The factories read the member, since the parameter has been moved from; environment_ must
// therefore stay declared first.
LinuxMachine::LinuxMachine(Environment environment)
    : environment_(std::move(environment)),
      preferences_(makePreferences(environment_)),
      files_(makeFileMetadata()),
      types_(makeTypeDatabase()),
      symbols_(makeSymbolImages(environment_)) {}

LinuxMachine::~LinuxMachine() = default;

platform::Platform LinuxMachine::platform() const {
  platform::Platform machine;
  machine.preferences = preferences_.get();
  machine.files = files_.get();
  machine.types = types_.get();
  machine.symbols = symbols_.get();
  return machine;
}

}  // namespace ravelnook::linuxplatform
