// Which freedesktop icons stand for a system symbol name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ravelnook::linuxplatform {

// The icon names to look for, best first. A common symbol name ("gearshape",
// "doc.on.doc") maps to the symbolic icons that draw the same thing; any
// other name is taken as an icon name as it stands, its "-symbolic" form
// first. Empty when `symbol` cannot be an icon name (empty, "." or "..", or
// holding "/", NUL or a control character), so a name never reaches outside
// the theme folders.
std::vector<std::string> iconNamesForSymbol(std::string_view symbol);

// The symbol names the table knows, for tests and documentation.
std::vector<std::string_view> knownSymbolNames();

}  // namespace ravelnook::linuxplatform
