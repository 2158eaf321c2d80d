// Property lists written and read by an independent implementation:
// Python's plistlib.
#pragma once

#include <string>

namespace ravelnook::linuxtest {

enum class PlistFormat { kXML, kBinary };

// Writes `pythonLiteral` (a Python expression giving a dict, such as
// {"a": b"\x00", "b": "text"}) to `path` with plistlib in `format`. False
// when python3 fails.
bool writePlistWithPython(const std::string& path, const std::string& pythonLiteral,
                          PlistFormat format);

// Reads the plist at `path` with plistlib and prints it as Python's repr of
// sorted items, or gives "" when it fails. For checking a file we wrote.
std::string describePlistWithPython(const std::string& path);

}  // namespace ravelnook::linuxtest
