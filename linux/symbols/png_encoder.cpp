#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "linux/platform/linux_platform.h"

namespace ravelnook::linuxplatform {
namespace {

constexpr std::int64_t kMaxSurfaceSide = 32767;

struct SurfaceFree final {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};

cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length) {
  try {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  } catch (...) {
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string encodePNG(const platform::BitmapImageRep& bitmap) {
  const std::int64_t width = bitmap.pixelsWide;
  const std::int64_t height = bitmap.pixelsHigh;
  if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide ||
      bitmap.bytesPerRow < width * 4 ||
      static_cast<std::uint64_t>(bitmap.rgba.size()) <
          static_cast<std::uint64_t>(bitmap.bytesPerRow) * static_cast<std::uint64_t>(height)) {
    return {};
  }
  std::unique_ptr<cairo_surface_t, SurfaceFree> surface(cairo_image_surface_create(
      CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height)));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return {};
  cairo_surface_flush(surface.get());
  unsigned char* pixels = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (std::int64_t row = 0; row < height; ++row) {
    const std::uint8_t* in = bitmap.rgba.data() + row * bitmap.bytesPerRow;
    auto* out = reinterpret_cast<std::uint32_t*>(pixels + row * stride);
    for (std::int64_t column = 0; column < width; ++column, in += 4) {
      // Both are premultiplied; a colour above its alpha is not, so it is
      // capped (cairo's un-premultiplying would overflow on it).
      const std::uint32_t a = in[3];
      const std::uint32_t r = std::min<std::uint32_t>(in[0], a);
      const std::uint32_t g = std::min<std::uint32_t>(in[1], a);
      const std::uint32_t b = std::min<std::uint32_t>(in[2], a);
      out[column] = a << 24 | r << 16 | g << 8 | b;
    }
  }
  cairo_surface_mark_dirty(surface.get());
  std::string png;
  if (cairo_surface_write_to_png_stream(surface.get(), appendTo, &png) != CAIRO_STATUS_SUCCESS) {
    return {};
  }
  return png;
}

}  // namespace ravelnook::linuxplatform
