// icon: a system symbol as a menu image, tinted for the current appearance
// and rasterised at two pixels per point.
#include <array>

#include "RavelNookFinder/RavelNookFinderSync.h"
#include "RavelNookFinder/platform/platform.h"
#include "RavelNookFinder/text/input_rules.h"

namespace ravelnook {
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
bool appearanceIsDark() {
  static constexpr std::array<std::string_view, 2> kNames = {platform::kAppearanceNameDarkAqua,
                                                             platform::kAppearanceNameAqua};
  const std::optional<std::string> match =
      platform::sharedApplication().effectiveAppearanceBestMatch(kNames);
  if (match == platform::kAppearanceNameDarkAqua) return true;
  auto defaults = platform::userDefaults().standardUserDefaults();
  if (!defaults) return false;
  return defaults->stringForKey(kInterfaceStyleKey) == kDarkInterfaceStyle;
}

// The pixel count for one side: twice the points, truncated toward zero;
// none when the doubled value is not finite or leaves the 64-bit range.
std::optional<std::int64_t> pixelCount(double points) {
  return text::truncatedToInt64(points * kPixelsPerPoint);
}

}  // namespace

std::optional<Image> RavelNookFinderSync::icon(std::string_view symbolName) {
  // Steps 1-3: the tint and the configuration.
  const Color tint = appearanceIsDark() ? kDarkTint : kLightTint;
  const SymbolConfiguration configuration =
      SymbolConfiguration::withPointSize(kSymbolPointSize, platform::FontWeight::kRegular)
          .applying(SymbolConfiguration::withPaletteColors({tint}));

  // Step 4: the symbol with the configuration applied.
  auto& symbols = platform::symbolImages();
  std::optional<Image> symbol = symbols.systemSymbol(symbolName);
  if (!symbol) return std::nullopt;
  std::optional<Image> configured = symbols.applyingConfiguration(*symbol, configuration);
  if (!configured) return std::nullopt;

  // Steps 5-6: a bitmap of twice the point size. Without one (no pixel size,
  // or the platform cannot make it), the configured symbol itself.
  const platform::Size size = configured->size;
  const std::optional<std::int64_t> pixelsWide = pixelCount(size.width);
  const std::optional<std::int64_t> pixelsHigh = pixelCount(size.height);
  if (!pixelsWide || !pixelsHigh) return configured;
  std::optional<platform::BitmapImageRep> bitmap = symbols.makeBitmap(*pixelsWide, *pixelsHigh);
  if (!bitmap) return configured;

  // Steps 7-8: the symbol drawn over the whole bitmap, nothing cleared first.
  bitmap->size = size;
  symbols.draw(*configured, *bitmap, platform::Rect{{0, 0}, size});

  // Step 9: a new image of the point size holding only the bitmap.
  Image image;
  image.size = size;
  image.representations.push_back(std::move(*bitmap));
  image.isTemplate = false;
  return image;
}

}  // namespace ravelnook
