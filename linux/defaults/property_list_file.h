// Reading one property-list file, XML or binary, as the preference domains
// store them. Shared by the preference stand-in and the defaults tool; this
// file only reads.
#pragma once

#include <plist/plist.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "RavelNookFinder/platform/status.h"

namespace ravelnook::linuxplatform {

enum class PropertyListFormat { kXML, kBinary };

struct PlistFree final {
  void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
// Owns a whole plist node tree (plist_t is a void pointer).
using PlistPtr = std::unique_ptr<void, PlistFree>;

// A preference file is small; a larger one is not read (libplist also takes
// 32-bit lengths).
inline constexpr std::size_t kMaxPropertyListBytes = std::size_t{16} << 20;

struct PropertyList final {
  PlistPtr root;  // always a dictionary
  PropertyListFormat format = PropertyListFormat::kXML;
};

// Parses `bytes` as a binary ("bplist00") or XML property list whose top
// level is a dictionary. IOError when it is neither, when the top level is
// another type, or when it is outside kPropertyListBounds (too deeply
// nested, or a tree too large once shared references are copied).
platform::Status parsePropertyList(std::string_view bytes, PropertyList* out);

// Opens and parses the regular file at `path` afresh. NotFound when there is
// no such file; IOError when it cannot be read, is not a regular file, is
// larger than kMaxPropertyListBytes, or does not parse as above.
platform::Status readPropertyList(const std::string& path, PropertyList* out);

// Reads the regular file at `path` into `bytes`, at most `limit` bytes
// (IOError beyond). NotFound when there is no such file.
platform::Status readRegularFile(const std::string& path, std::size_t limit, std::string* bytes);

}  // namespace ravelnook::linuxplatform
