// Changing a preference domain's file: read it under the folder's lock,
// change the dictionary, check that it encodes, and replace the file whole.
// The one writer of domains, shared by ravelnook-defaults and the companion.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "RavelNookFinder/platform/status.h"
#include "linux/defaults/property_list_file.h"

namespace ravelnook::defaultstool {

struct DomainFile final {
  std::string name;    // "local.ravelnook"
  std::string folder;  // the defaults folder
  std::string path;    // folder/name.plist
};

// The domain `name` (which must be valid) in `folder`.
DomainFile domainFile(const std::string& folder, const std::string& name);

// Loads the domain to change it: a missing file is an empty XML domain when
// `mayCreate`, else NotFound "domain NAME does not exist". A file that does
// not parse is an IOError ending in "; not changed".
platform::Status loadForChange(const DomainFile& domain, bool mayCreate,
                               linuxplatform::PropertyList* list);

// Encodes `list` in its format and replaces the file, after checking that
// the bytes parse back with each of `keys` holding the same value (a value
// the format cannot carry is refused before the file is touched). `mode`,
// when given, is the new file's mode whatever the old one had; otherwise
// the old file's mode is kept (0600 for a new file).
platform::Status store(const DomainFile& domain, const linuxplatform::PropertyList& list,
                       const std::vector<std::string>& keys,
                       std::optional<mode_t> mode = std::nullopt);

// XML 1.0 cannot carry most control characters, and its readers turn a
// carriage return into a line feed; libplist writes them unescaped.
bool xmlCanCarry(std::string_view text);

// What a change does to the domain's dictionary: it sets or removes keys,
// lists the keys it changed in `changed`, and fails to leave the file as it
// is. It must not keep `list` beyond the call.
using DomainChange = std::function<platform::Status(linuxplatform::PropertyList& list,
                                                    std::vector<std::string>& changed)>;

// Creates the folder when missing, takes its lock, loads the domain (a
// missing one starts empty), applies `change` and stores the result. Nothing
// is written when `change` fails or changes no key.
platform::Status updateDomain(const DomainFile& domain, const DomainChange& change,
                              std::optional<mode_t> mode = std::nullopt);

}  // namespace ravelnook::defaultstool
