// Where a menu description comes from: a file, standard input, or the
// shared preference domain as the extension reads it.
#pragma once

#include <optional>
#include <string>

#include "RavelNookFinder/platform/preferences.h"

namespace ravelnook::menutool {

struct DescriptionInput final {
  std::string source;                   // how messages name it: "menu.json", "standard input", …
  std::optional<platform::Data> bytes;  // none when there is nothing to check
  std::string problem;                  // why not, one line or more, when bytes is none
  bool unreadable = false;              // the input could not be read at all (not a menu problem)
  std::optional<std::string> storedAsText;  // the value, when it is a string instead of data
};

// The bytes of `path`, or of standard input when `path` is "-".
DescriptionInput readDescriptionFile(const std::string& path);

// "ravelNookMenu" in "local.ravelnook", read through `preferences` exactly
// as the extension reads it (a data value). A text value under the key is
// explained as the mistake it is; `domainFile` names the file it lives in.
DescriptionInput readPublishedDescription(platform::Preferences& preferences,
                                          const std::string& domainFile);

}  // namespace ravelnook::menutool
