#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <string>
#include <vector>

#include "linux/platform/linux_platform.h"

namespace ravelnook::linuxplatform {
namespace {

constexpr std::int64_t kMaxSide = 32767;

void appendTo(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data),
                                                         length);
}

void flushNothing(png_structp /*png*/) {}

// One row of premultiplied RGBA as the straight RGBA a PNG holds. A colour
// above its alpha is not premultiplied, so it is capped at the alpha first.
void unpremultiply(const std::uint8_t* in, std::int64_t width, std::uint8_t* out) {
  for (std::int64_t column = 0; column < width; ++column, in += 4, out += 4) {
    const unsigned a = in[3];
    for (int c = 0; c < 3; ++c) {
      const unsigned value = std::min<unsigned>(in[c], a);
      out[c] = a == 0 ? 0 : static_cast<std::uint8_t>((value * 255 + a / 2) / a);
    }
    out[3] = static_cast<std::uint8_t>(a);
  }
}

}  // namespace

std::string encodePNG(const platform::BitmapImageRep& bitmap) {
  const std::int64_t width = bitmap.pixelsWide;
  const std::int64_t height = bitmap.pixelsHigh;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
      bitmap.bytesPerRow < width * 4 ||
      static_cast<std::uint64_t>(bitmap.rgba.size()) <
          static_cast<std::uint64_t>(bitmap.bytesPerRow) * static_cast<std::uint64_t>(height)) {
    return {};
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return {};
  png_infop info = png_create_info_struct(png);
  std::string out;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4);
  // libpng reports its errors by longjmp: nothing with a destructor is made
  // between here and the end.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, appendTo, flushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Menu images are a few thousand bytes: the fastest deflate and no row
  // filters cost a few bytes and save most of the encoding's time, and a
  // small window keeps zlib's state off the heap's mapped pages.
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_window_bits(png, 12);
  png_set_compression_mem_level(png, 5);
  png_write_info(png, info);
  for (std::int64_t y = 0; y < height; ++y) {
    unpremultiply(bitmap.rgba.data() + y * bitmap.bytesPerRow, width, row.data());
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace ravelnook::linuxplatform
