/*
 * Turns symbol names into images backed by parsed SVG artwork and draws them into bitmaps. A
 * lookup attaches the artwork to the image, configuring copies that image with a new size or
 * palette, and drawing renders the same artwork in the chosen tint. Pixels are produced only when
 * drawing.
 */
#include "linux/symbols/svg_symbol_images.h"

#include <cmath>
#include <new>

#include "linux/symbols/icon_theme.h"
#include "linux/symbols/svg_artwork.h"
#include "linux/symbols/symbol_names.h"
#include "linux/symbols/tinted_drawing.h"

namespace ravelnook::linuxplatform {
namespace {

using platform::BitmapImageRep;
using platform::Image;

constexpr std::int64_t kMaxBitmapSide = 32767;
constexpr std::int64_t kMaxBitmapBytes = std::int64_t{256} << 20;

// Null for an image without a symbol or with artwork of another kind. Callers may dereference
// image.symbol once this returns non-null.
const SvgArtwork* artworkOf(const Image& image) {
  if (!image.symbol) return nullptr;
  return dynamic_cast<const SvgArtwork*>(image.symbol->artwork.get());
}

}  // namespace

std::optional<Image> SvgSymbolImages::systemSymbol(std::string_view name) {
  std::shared_ptr<const SvgArtwork> artwork;
  // The result is ignored because artwork is non-null exactly when a file was accepted.
  findIconFile(dataDirs_, iconNamesForSymbol(name), [&](const std::string& path) {
    artwork = SvgArtwork::load(path);
    return artwork != nullptr;  // artwork that does not parse: try the next
  });
  if (!artwork) return std::nullopt;
  Image image;
  image.size = artwork->naturalSize();
  image.isTemplate = true;
  image.symbol = platform::SymbolRepresentation{std::string(name), std::nullopt, artwork};
  return image;
}

std::optional<Image> SvgSymbolImages::applyingConfiguration(
    const Image& symbol, const platform::SymbolConfiguration& configuration) {
  const SvgArtwork* artwork = artworkOf(symbol);
  if (artwork == nullptr) return std::nullopt;
  // The symbol's earlier configuration is merged with the new one, so repeated calls build on each
  // other.
  const platform::SymbolConfiguration combined =
      symbol.symbol->configuration ? symbol.symbol->configuration->applying(configuration)
                                   : configuration;
  Image configured = symbol;
  if (combined.pointSize) {
    const double height = *combined.pointSize;
    if (!std::isfinite(height) || height <= 0) return std::nullopt;
    const platform::Size natural = artwork->naturalSize();
    // The point size becomes the height and the width keeps the natural proportions: 24 points for
    // 16 by 32 artwork gives 12 by 24.
    configured.size = {height * natural.width / natural.height, height};
  }
  configured.isTemplate = !combined.paletteColors || combined.paletteColors->empty();
  // Representations copied from the input belong to its earlier configuration, so they are not
  // carried over.
  configured.representations.clear();
  configured.symbol->configuration = combined;
  return configured;
}

std::optional<BitmapImageRep> SvgSymbolImages::makeBitmap(std::int64_t pixelsWide,
                                                          std::int64_t pixelsHigh) {
  if (pixelsWide <= 0 || pixelsHigh <= 0) return std::nullopt;
  if (pixelsWide > kMaxBitmapSide || pixelsHigh > kMaxBitmapSide) return std::nullopt;
  const std::int64_t bytesPerRow = pixelsWide * BitmapImageRep::kSamplesPerPixel;
  // The side limits above keep this product well within 64 bits. At four bytes a pixel, 8192 by
  // 8192 is exactly 256 MiB and still passes.
  if (bytesPerRow * pixelsHigh > kMaxBitmapBytes) return std::nullopt;
  BitmapImageRep bitmap;
  bitmap.pixelsWide = pixelsWide;
  bitmap.pixelsHigh = pixelsHigh;
  bitmap.bytesPerRow = bytesPerRow;
  bitmap.size = {static_cast<double>(pixelsWide), static_cast<double>(pixelsHigh)};
  try {
    bitmap.rgba.assign(static_cast<std::size_t>(bytesPerRow * pixelsHigh), 0);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  return bitmap;
}

void SvgSymbolImages::draw(const Image& image, BitmapImageRep& bitmap, const platform::Rect& rect) {
  const SvgArtwork* artwork = artworkOf(image);
  if (artwork == nullptr) return;
  // This tint stays when there is no palette or an empty one; otherwise only the palette's first
  // colour is used.
  platform::Color tint{0, 1};
  const auto& configuration = image.symbol->configuration;
  if (configuration && configuration->paletteColors && !configuration->paletteColors->empty()) {
    tint = configuration->paletteColors->front();
  }
  drawTinted(*artwork, tint, bitmap, rect);
}

}  // namespace ravelnook::linuxplatform
