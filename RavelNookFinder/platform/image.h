// Images as the menu toolkit holds them: a size in points, a template flag,
// and either bitmap representations or an unrasterised configured symbol.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RavelNookFinder/platform/geometry.h"

namespace ravelnook::platform {

// colorWithWhite:alpha:, a grey in the device grey space.
struct Color final {
  double white = 0;
  double alpha = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

enum class FontWeight {
  kUltraLight,
  kThin,
  kLight,
  kRegular,
  kMedium,
  kSemibold,
  kBold,
  kHeavy,
  kBlack
};

// NSImageSymbolConfiguration. Each part is either set or left to the symbol.
struct SymbolConfiguration final {
  std::optional<double> pointSize;
  std::optional<FontWeight> weight;
  std::optional<std::vector<Color>> paletteColors;

  static SymbolConfiguration withPointSize(double pointSize, FontWeight weight) {
    return {pointSize, weight, std::nullopt};
  }
  static SymbolConfiguration withPaletteColors(std::vector<Color> colors) {
    return {std::nullopt, std::nullopt, std::move(colors)};
  }
  // configurationByApplyingConfiguration:: the parts `other` sets win.
  SymbolConfiguration applying(const SymbolConfiguration& other) const {
    SymbolConfiguration combined = *this;
    if (other.pointSize) combined.pointSize = other.pointSize;
    if (other.weight) combined.weight = other.weight;
    if (other.paletteColors) combined.paletteColors = other.paletteColors;
    return combined;
  }
  friend bool operator==(const SymbolConfiguration&, const SymbolConfiguration&) = default;
};

// A platform's parsed artwork for one symbol. Opaque to the extension: only
// the symbol implementation that made it looks inside.
class SymbolArtwork {
 public:
  virtual ~SymbolArtwork() = default;
};

// NSBitmapImageRep with 8 bits per sample, 4 samples per pixel (RGBA, alpha
// premultiplied), interleaved, device RGB, rows top to bottom.
struct BitmapImageRep final {
  std::int64_t pixelsWide = 0;
  std::int64_t pixelsHigh = 0;
  std::int64_t bytesPerRow = 0;
  Size size;  // in points; setSize:
  std::vector<std::uint8_t> rgba;

  static constexpr int kSamplesPerPixel = 4;
};

// A system symbol, unrasterised: what imageWithSystemSymbolName: and
// imageWithSymbolConfiguration: give.
struct SymbolRepresentation final {
  std::string name;
  std::optional<SymbolConfiguration> configuration;
  std::shared_ptr<const SymbolArtwork> artwork;
};

struct Image final {
  Size size;  // in points
  bool isTemplate = false;
  std::vector<BitmapImageRep> representations;  // addRepresentation:
  std::optional<SymbolRepresentation> symbol;   // set for symbol images

  bool isBitmap() const { return !representations.empty(); }
};

}  // namespace ravelnook::platform
