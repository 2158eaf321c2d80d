// System symbols as symbolic SVG icons of the installed icon themes
// (Adwaita, then hicolor), rendered with librsvg and cairo. Artwork is
// looked up and parsed anew for every systemSymbol call; nothing is cached.
#pragma once

#include <string>
#include <vector>

#include "RavelNookFinder/platform/symbol_images.h"

namespace ravelnook::linuxplatform {

class SvgSymbolImages final : public platform::SymbolImages {
 public:
  // `dataDirs`: the XDG data folders whose "icons" folders hold the themes.
  explicit SvgSymbolImages(std::vector<std::string> dataDirs) : dataDirs_(std::move(dataDirs)) {}

  // The best icon of iconNamesForSymbol(name) that a theme has as SVG (see
  // findIconFile; artwork that does not parse is passed over): an image of the artwork's natural
  // size, a template, whose symbol representation holds the parsed artwork. None when no icon is
  // found.
  std::optional<platform::Image> systemSymbol(std::string_view name) override;

  // The same artwork with the configuration applied to the symbol's own: a
  // point size makes the image that many points high, its width from the
  // artwork's aspect ratio; a palette makes it a non-template image. None
  // when the image is not one of ours, or the point size is not positive
  // and finite. Weights are not distinguished: the themes draw one weight.
  std::optional<platform::Image> applyingConfiguration(
      const platform::Image& symbol, const platform::SymbolConfiguration& configuration) override;

  // A transparent RGBA bitmap, rows of pixelsWide × 4 bytes, whose size in
  // points equals its pixel size until it is set. None when a side is not
  // positive, exceeds what cairo can draw into (32767), or the buffer would
  // exceed 256 MiB.
  std::optional<platform::BitmapImageRep> makeBitmap(std::int64_t pixelsWide,
                                                     std::int64_t pixelsHigh) override;

  // Draws a symbol image of ours with drawTinted, in the first colour of its
  // palette (opaque black without one). Any other image draws nothing.
  void draw(const platform::Image& image, platform::BitmapImageRep& bitmap,
            const platform::Rect& rect) override;

 private:
  std::vector<std::string> dataDirs_;
};

}  // namespace ravelnook::linuxplatform
