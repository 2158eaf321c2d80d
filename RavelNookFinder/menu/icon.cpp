// icon: the tint for the appearance, the configured symbol, and its bitmap.
#include "RavelNookFinder/menu/icon.h"

#include <array>
#include <cstdint>
#include <string>

#include "RavelNookFinder/text/input_rules.h"

namespace ravelnook::menu {
namespace {

using platform::Color;
using platform::Image;
using platform::SymbolConfiguration;

constexpr double kSymbolPointSize = 13;
constexpr double kPixelsPerPoint = 2;
constexpr std::string_view kInterfaceStyleKey = "AppleInterfaceStyle";
constexpr std::string_view kDarkInterfaceStyle = "Dark";
constexpr Color kDarkTint{1.0, 0.9};    // white, 90 % opaque
constexpr Color kLightTint{0.0, 0.85};  // black, 85 % opaque

// The best match decides when it is dark; otherwise the preference may still
// say dark. The preference never turns a dark match light.
bool appearanceIsDark(const IconSources& sources) {
  static constexpr std::array<std::string_view, 2> kNames = {platform::kAppearanceNameDarkAqua,
                                                             platform::kAppearanceNameAqua};
  const std::optional<std::string> match = sources.application.effectiveAppearanceBestMatch(kNames);
  if (match == platform::kAppearanceNameDarkAqua) return true;
  auto defaults = sources.preferences.standardUserDefaults();
  if (!defaults) return false;
  return defaults->stringForKey(kInterfaceStyleKey) == kDarkInterfaceStyle;
}

// The pixel count for one side: twice the points, truncated toward zero;
// none when the doubled value is not finite or leaves the 64-bit range.
std::optional<std::int64_t> pixelCount(double points) {
  return text::truncatedToInt64(points * kPixelsPerPoint);
}

}  // namespace

std::optional<Image> icon(std::string_view symbolName, const IconSources& sources) {
  // One flat colour for the appearance, over the regular weight at 13 points.
  const Color tint = appearanceIsDark(sources) ? kDarkTint : kLightTint;
  const SymbolConfiguration configuration =
      SymbolConfiguration::withPointSize(kSymbolPointSize, platform::FontWeight::kRegular)
          .applying(SymbolConfiguration::withPaletteColors({tint}));

  // The symbol with that configuration applied; nothing to show without it.
  platform::SymbolImages& symbols = sources.symbols;
  std::optional<Image> symbol = symbols.systemSymbol(symbolName);
  if (!symbol) return std::nullopt;
  std::optional<Image> configured = symbols.applyingConfiguration(*symbol, configuration);
  if (!configured) return std::nullopt;

  // A bitmap of twice the point size. Without one (no pixel size, or the
  // platform cannot make it), the configured symbol itself.
  const platform::Size size = configured->size;
  const std::optional<std::int64_t> pixelsWide = pixelCount(size.width);
  const std::optional<std::int64_t> pixelsHigh = pixelCount(size.height);
  if (!pixelsWide || !pixelsHigh) return configured;
  std::optional<platform::BitmapImageRep> bitmap = symbols.makeBitmap(*pixelsWide, *pixelsHigh);
  if (!bitmap) return configured;

  // The symbol drawn over the whole bitmap, nothing cleared first.
  bitmap->size = size;
  symbols.draw(*configured, *bitmap, platform::Rect{{0, 0}, size});

  // A fixed image of the point size holding only the bitmap: the tint is in
  // its pixels, so it must not be drawn as a template.
  Image image;
  image.size = size;
  image.representations.push_back(std::move(*bitmap));
  image.isTemplate = false;
  return image;
}

}  // namespace ravelnook::menu
