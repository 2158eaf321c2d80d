// The one process-wide registry of the installed platform.
#include "RavelNookFinder/platform/platform.h"

namespace ravelnook::platform {
namespace {

Platform& installed() {
  static Platform platform;
  return platform;
}

}  // namespace

Platform install(const Platform& platform) {
  Platform previous = installed();
  installed() = platform;
  return previous;
}

const Platform& current() { return installed(); }

}  // namespace ravelnook::platform
