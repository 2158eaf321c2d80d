/*
 * Sets the extension up on the composed platform, takes it down again in the destructor, and in
 * between hands each reported selection to the host session that platform was composed from.
 */
#include "bench/real_platform.h"

namespace ravelnook::bench {
namespace {

linuxplatform::Environment environmentWithConfigHome(const std::string& configHome) {
  // Everything but the configuration folder stays as the process has it.
  linuxplatform::Environment environment = linuxplatform::Environment::fromProcess();
  environment.configHome = configHome;
  return environment;
}

}  // namespace

RealPlatform::RealPlatform(const std::string& configHome)
    : machine_(environmentWithConfigHome(configHome)) {
  composed_ = session_.compose(machine_.platform());
  installed_ = std::make_unique<platform::ScopedPlatform>(composed_);
  principal_ = std::make_unique<RavelNookFinderSync>();
}

RealPlatform::~RealPlatform() {
  session_.end();
  // The principal goes while the platform is still installed, the reverse of the constructor's
  // order.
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
