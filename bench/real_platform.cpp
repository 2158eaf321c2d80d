#include "bench/real_platform.h"

#include "linux/platform/linux_platform.h"

namespace ravelnook::bench {

RealPlatform::RealPlatform(const std::string& configHome) {
  linuxplatform::Environment environment = linuxplatform::Environment::fromProcess();
  environment.configHome = configHome;
  preferences_ = linuxplatform::makePreferences(environment);
  files_ = linuxplatform::makeFileMetadata();
  types_ = linuxplatform::makeTypeDatabase();
  symbols_ = linuxplatform::makeSymbolImages(environment);

  platform::Platform machine;
  machine.preferences = preferences_.get();
  machine.files = files_.get();
  machine.types = types_.get();
  machine.symbols = symbols_.get();
  composed_ = session_.compose(machine);
  installed_ = std::make_unique<platform::ScopedPlatform>(composed_);
  principal_ = std::make_unique<RavelNookFinderSync>();
}

RealPlatform::~RealPlatform() {
  session_.end();
  principal_.reset();
  installed_.reset();
}

void RealPlatform::report(std::vector<platform::URL> selection, platform::URL target,
                          std::optional<std::string> appearance) {
  extensionkit::HostContext context;
  context.selection = std::move(selection);
  context.target = std::move(target);
  context.appearance = std::move(appearance);
  session_.begin(std::move(context));
}

}  // namespace ravelnook::bench
