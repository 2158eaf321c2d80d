/*
 * Paints vector artwork into an RGBA bitmap using only its shape, not its own colours. The artwork
 * is first rendered to a temporary cairo surface as large as the bitmap, then the alpha of each
 * surface pixel decides how much tint is blended into the bitmap pixel at the same position. The
 * bitmap is touched only after its fields, the rectangle and the rendering have all been checked,
 * so a failure leaves it as it was.
 */
#include "linux/symbols/tinted_drawing.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace ravelnook::linuxplatform {
namespace {

// cairo's limit for an image surface's width and height.
constexpr std::int64_t kMaxSurfaceSide = 32767;

struct SurfaceFree final {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoFree final {
  void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};

// std::clamp hands NaN back unchanged, and rounding NaN to an integer has no defined result, so
// NaN becomes 0 first.
double unitInterval(double value) { return std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0); }

// Rounds to nearest, so 0.5 gives 127.5 and then 128. The clamp absorbs sums that floating-point
// error pushes just past 1.
std::uint8_t toByte(double unit) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(unit, 0.0, 1.0) * 255));
}

bool describesBuffer(const platform::BitmapImageRep& bitmap) {
  if (bitmap.pixelsWide <= 0 || bitmap.pixelsHigh <= 0) return false;
  if (bitmap.pixelsWide > kMaxSurfaceSide || bitmap.pixelsHigh > kMaxSurfaceSide) return false;
  // Rows may be longer than their pixels need, but not shorter. This also proves bytesPerRow
  // positive before the unsigned cast below.
  if (bitmap.bytesPerRow < bitmap.pixelsWide * 4) return false;
  return static_cast<std::uint64_t>(bitmap.rgba.size()) >=
         static_cast<std::uint64_t>(bitmap.bytesPerRow) *
             static_cast<std::uint64_t>(bitmap.pixelsHigh);
}

double pixelsPerPoint(std::int64_t pixels, double points) {
  return std::isfinite(points) && points > 0 ? static_cast<double>(pixels) / points : 1.0;
}

// The artwork's coverage: an ARGB32 surface of the bitmap's size with the
// artwork rendered into the pixel rectangle. Null when it cannot be made.
std::unique_ptr<cairo_surface_t, SurfaceFree> renderCoverage(const SvgArtwork& artwork, int width,
                                                             int height, double x, double y,
                                                             double w, double h) {
  // cairo reports failure through a status on a non-null surface, so the status is tested, not the
  // pointer. A new image surface starts fully transparent, so pixels the artwork misses keep alpha
  // 0.
  std::unique_ptr<cairo_surface_t, SurfaceFree> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  std::unique_ptr<cairo_t, CairoFree> cairo(cairo_create(surface.get()));
  if (cairo_status(cairo.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  if (!artwork.render(cairo.get(), x, y, w, h)) return nullptr;
  // The context is finished with before the flush, which completes pending drawing so that the
  // caller can read the pixels directly.
  cairo.reset();
  cairo_surface_flush(surface.get());
  return surface;
}

}  // namespace

void drawTinted(const SvgArtwork& artwork, platform::Color tint, platform::BitmapImageRep& bitmap,
                const platform::Rect& rect) {
  if (!describesBuffer(bitmap)) return;
  const double sx = pixelsPerPoint(bitmap.pixelsWide, bitmap.size.width);
  const double sy = pixelsPerPoint(bitmap.pixelsHigh, bitmap.size.height);
  // Points with y upwards to pixels with y downwards.
  const double x = rect.origin.x * sx;
  // With 32 pixels for 16 points, sy is 2; a rectangle whose maxY is 7 has its top edge at pixel
  // row 32 - 14 = 18.
  const double y = static_cast<double>(bitmap.pixelsHigh) - rect.maxY() * sy;
  const double w = rect.size.width * sx;
  const double h = rect.size.height * sy;
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h) || w <= 0 ||
      h <= 0) {
    return;
  }
  const int width = static_cast<int>(bitmap.pixelsWide);
  const int height = static_cast<int>(bitmap.pixelsHigh);
  auto coverage = renderCoverage(artwork, width, height, x, y, w, h);
  if (!coverage) return;

  const double grey = unitInterval(tint.white);
  const double alpha = unitInterval(tint.alpha);
  const unsigned char* source = cairo_image_surface_get_data(coverage.get());
  const int sourceStride = cairo_image_surface_get_stride(coverage.get());
  for (int row = 0; row < height; ++row) {
    // ARGB32 pixels are native-endian 32-bit words, so reading whole words makes the shift below
    // right on either byte order.
    const auto* in = reinterpret_cast<const std::uint32_t*>(source + row * sourceStride);
    std::uint8_t* out = bitmap.rgba.data() + row * bitmap.bytesPerRow;
    for (int column = 0; column < width; ++column, out += 4) {
      const std::uint32_t covered = in[column] >> 24;  // ARGB32: alpha in the top byte
      if (covered == 0) continue;
      // Source over destination, both premultiplied.
      const double sourceAlpha = alpha * covered / 255.0;
      // White at alpha 0.5, fully covering opaque black, gives keep 0.5 and colour 0.5: each
      // channel becomes 128 and alpha stays 255.
      const double keep = 1.0 - sourceAlpha;
      const double colour = grey * sourceAlpha;
      for (int channel = 0; channel < 3; ++channel) {
        out[channel] = toByte(colour + out[channel] / 255.0 * keep);
      }
      out[3] = toByte(sourceAlpha + out[3] / 255.0 * keep);
    }
  }
}

}  // namespace ravelnook::linuxplatform
