// NSExtensionMain: the extension host's side inside the extension process.
// It reads the bundle beside the executable, finds the principal class by
// its plain name, enters the sandbox the entitlements declare, installs the
// platform, creates the principal object through its init, and serves the
// host connection on standard input and output until the host closes it.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "RavelNookFinder/platform/class_registry.h"
#include "RavelNookFinder/platform/platform.h"
#include "linux/extensionkit/bundle.h"
#include "linux/extensionkit/connection.h"
#include "linux/extensionkit/host_session.h"
#include "linux/extensionkit/request_server.h"
#include "linux/extensionkit/sandbox.h"
#include "linux/platform/linux_machine.h"

namespace ravelnook::extensionkit {
namespace {

constexpr int kStartFailed = 1;
constexpr int kConnectionBroken = 2;

int fail(const std::string& message) {
  std::fprintf(stderr, "RavelNookExtensionKit: %s\n", message.c_str());
  return kStartFailed;
}

int run() {
  // A host that goes away must end the connection with a write error, not
  // a signal.
  signal(SIGPIPE, SIG_IGN);

  const auto executable = currentExecutablePath();
  if (!executable) return fail("cannot find the executable's path");
  Bundle bundle;
  if (platform::Status status = readBundle(*executable, bundle); !status.ok()) {
    return fail(status.message());
  }
  platform::ClassFactory factory = platform::lookUpClass(bundle.principalClass);
  if (!factory) return fail("no class named " + bundle.principalClass + " is registered");

  const linuxplatform::Environment environment = linuxplatform::Environment::fromProcess();
  if (bundle.entitlements.appSandbox) {
    SandboxInputs inputs{environment.home, environment.defaultsFolder(),
                         linuxplatform::pathsRead(environment), bundle.folder};
    LandlockReport report;
    const platform::Status status = enterSandbox(bundle.entitlements, inputs, report);
    if (!status.ok()) return fail(status.message());
    if (!report.applied) {
      std::fputs("RavelNookExtensionKit: the kernel has no Landlock; running without the sandbox\n",
                 stderr);
    }
  }

  const linuxplatform::LinuxMachine machine(environment);
  HostSession session;
  platform::ScopedPlatform installed(session.compose(machine.platform()));

  std::unique_ptr<platform::FinderSync> principal = factory();
  if (!principal) return fail(bundle.principalClass + " could not be created");
  RequestServer server(session, *principal, linuxplatform::encodePNG);
  const ConnectionEnd end = serveConnection(STDIN_FILENO, STDOUT_FILENO, server);
  if (end == ConnectionEnd::kBroken) {
    std::fputs("RavelNookExtensionKit: the host connection broke\n", stderr);
    return kConnectionBroken;
  }
  return 0;
}

}  // namespace
}  // namespace ravelnook::extensionkit

extern "C" __attribute__((visibility("default"))) int NSExtensionMain(int argc, char* argv[]) {
  (void)argc;
  (void)argv;
  return ravelnook::extensionkit::run();
}
