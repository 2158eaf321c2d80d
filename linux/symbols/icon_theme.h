// Finding scalable icon artwork in the installed freedesktop icon themes.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ravelnook::linuxplatform {

// The themes searched, in order: Adwaita, then its fallback hicolor.
const std::vector<std::string>& iconThemeNames();

// Offers `accept` the SVG files of `iconNames`, best first, until it takes
// one (returns true): for each theme of iconThemeNames() in order, each name
// in order, in the theme's folders below "<dataDir>/icons/<theme>" for each
// of `dataDirs` in order. A theme's folders are those its index.theme lists
// (from the first data folder that has the index), Scalable ones first. Only
// ".svg" artwork counts. Reads the file system anew each call. True when a
// file was taken.
bool findIconFile(const std::vector<std::string>& dataDirs,
                  const std::vector<std::string>& iconNames,
                  const std::function<bool(const std::string& path)>& accept);

}  // namespace ravelnook::linuxplatform
