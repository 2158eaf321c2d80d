// Preference domain names and the files that hold them.
#pragma once

#include <string>
#include <string_view>

namespace ravelnook::linuxplatform {

// The domain the standard user defaults read: .GlobalPreferences.plist.
inline constexpr std::string_view kGlobalDomainName = ".GlobalPreferences";

// True when `name` names a file directly inside the defaults folder: not
// empty, not "." or "..", and without "/" or NUL. Any other name could
// reach outside the folder and is never opened.
bool isValidDomainName(std::string_view name);

// folder + "/" + name + ".plist". `name` must be valid.
std::string domainFilePath(std::string_view folder, std::string_view name);

}  // namespace ravelnook::linuxplatform
