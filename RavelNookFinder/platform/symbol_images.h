// System symbol images and their rasterisation.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "RavelNookFinder/platform/geometry.h"
#include "RavelNookFinder/platform/image.h"

namespace ravelnook::platform {

class SymbolImages {
 public:
  virtual ~SymbolImages() = default;

  // imageWithSystemSymbolName:accessibilityDescription: (no description): a
  // symbol image with its natural size, or none when the platform has no
  // artwork of that name.
  virtual std::optional<Image> systemSymbol(std::string_view name) = 0;

  // imageWithSymbolConfiguration:: the symbol drawn with the configuration's
  // point size, weight and palette; its size is the configured size in
  // points. None when the configuration cannot be applied.
  virtual std::optional<Image> applyingConfiguration(const Image& symbol,
                                                     const SymbolConfiguration& configuration) = 0;

  // NSBitmapImageRep with no planes given (it owns its memory), 8 bits per
  // sample, 4 samples, alpha, interleaved, device RGB, bytes per row and bits
  // per pixel chosen by the platform: a bitmap of only transparent pixels, or
  // none when it cannot be made.
  virtual std::optional<BitmapImageRep> makeBitmap(std::int64_t pixelsWide,
                                                   std::int64_t pixelsHigh) = 0;

  // A graphics context on `bitmap` made current between a save and a restore
  // of the graphics state, and drawInRect: of `image` into `rect` (points,
  // origin bottom-left, scaled by the bitmap's pixels per point). Nothing is
  // cleared first; the previous context is current again afterwards.
  virtual void draw(const Image& image, BitmapImageRep& bitmap, const Rect& rect) = 0;
};

}  // namespace ravelnook::platform
