// icon: a system symbol as a menu image, tinted for the current appearance
// and rasterised at two pixels per point.
#pragma once

#include <optional>
#include <string_view>

#include "RavelNookFinder/platform/appearance.h"
#include "RavelNookFinder/platform/image.h"
#include "RavelNookFinder/platform/preferences.h"
#include "RavelNookFinder/platform/symbol_images.h"

namespace ravelnook::menu {

// What an icon is made from.
struct IconSources final {
  platform::SymbolImages& symbols;
  platform::Application& application;  // the effective appearance
  platform::Preferences& preferences;  // "AppleInterfaceStyle" of the standard defaults
};

// The symbol rendered at 13 points, tinted for the appearance (read anew on
// every call) and rasterised at two pixels per point; the configured symbol
// itself when no bitmap can be made; none when there is no such symbol or
// the configuration cannot be applied.
std::optional<platform::Image> icon(std::string_view symbolName, const IconSources& sources);

}  // namespace ravelnook::menu
