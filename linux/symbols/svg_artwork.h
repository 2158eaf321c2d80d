// One symbol's artwork: a parsed SVG document (librsvg) and its natural size.
#pragma once

#include <librsvg/rsvg.h>

#include <memory>
#include <string>

#include "RavelNookFinder/platform/geometry.h"
#include "RavelNookFinder/platform/image.h"

namespace ravelnook::linuxplatform {

class SvgArtwork final : public platform::SymbolArtwork {
 public:
  // Parses the SVG file at `path`. None when it cannot be read or parsed, or
  // has no positive finite size (its width and height, or else its viewBox).
  static std::shared_ptr<const SvgArtwork> load(const std::string& path);

  ~SvgArtwork() override;
  SvgArtwork(const SvgArtwork&) = delete;
  SvgArtwork& operator=(const SvgArtwork&) = delete;

  // The document's own size, in pixels at 96 dpi, taken as points.
  platform::Size naturalSize() const { return natural_; }

  // Renders the whole document scaled to the rectangle (x, y, width, height)
  // of `cairo`'s user space, y downwards. False when librsvg fails.
  bool render(cairo_t* cairo, double x, double y, double width, double height) const;

 private:
  SvgArtwork(RsvgHandle* handle, platform::Size natural) : handle_(handle), natural_(natural) {}

  RsvgHandle* handle_;  // owned
  platform::Size natural_;
};

}  // namespace ravelnook::linuxplatform
