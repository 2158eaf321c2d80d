// The extension's bundle description and entitlements, read from the
// property lists beside its executable: Info.plist, and
// <executable name>.entitlements.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "RavelNookFinder/platform/status.h"

namespace ravelnook::extensionkit {

struct Entitlements final {
  bool appSandbox = false;                         // com.apple.security.app-sandbox
  std::vector<std::string> sharedPreferencesRead;  // …shared-preference.read-only
  std::vector<std::string> homeRelativePathsRead;  // …files.home-relative-path.read-only
};

struct Bundle final {
  std::string folder;          // where the executable lives
  std::string principalClass;  // NSExtension / NSExtensionPrincipalClass
  std::string extensionPoint;  // NSExtension / NSExtensionPointIdentifier
  Entitlements entitlements;
};

// Reads the bundle of the executable at `executablePath`. NotFound when a
// file is missing; IOError when one cannot be read or lacks the principal
// class, or an entitlement has the wrong type.
platform::Status readBundle(const std::string& executablePath, Bundle& bundle);

// The path of the running executable (/proc/self/exe), or none.
std::optional<std::string> currentExecutablePath();

}  // namespace ravelnook::extensionkit
