// Finding scalable icon artwork in the installed freedesktop icon themes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravelnook::linuxplatform {

// The themes searched, in order: Adwaita, then its fallback hicolor.
const std::vector<std::string>& iconThemeNames();

// The SVG file of `iconName` in the first theme of iconThemeNames() that has
// one, below "<dataDir>/icons/<theme>" for each of `dataDirs` in order. A
// theme's folders are those its index.theme lists (from the first data
// folder that has the index), Scalable ones first. Only ".svg" artwork
// counts. None when no theme has it. Reads the file system anew each call.
std::optional<std::string> findIconFile(const std::vector<std::string>& dataDirs,
                                        std::string_view iconName);

}  // namespace ravelnook::linuxplatform
