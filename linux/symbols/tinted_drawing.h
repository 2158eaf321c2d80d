// Drawing symbol artwork into a bitmap in one flat tint.
#pragma once

#include "RavelNookFinder/platform/geometry.h"
#include "RavelNookFinder/platform/image.h"
#include "linux/symbols/svg_artwork.h"

namespace ravelnook::linuxplatform {

// Renders `artwork` scaled to `rect` (points, origin bottom-left; the
// bitmap's pixelsWide / size.width pixels per point, 1 when the size is not
// set) through a cairo ARGB32 surface, and paints every pixel it covers in
// `tint`: a pixel covered to the fraction c gets alpha tint.alpha × c and
// the tint's grey, premultiplied, composited over what the bitmap already
// holds. Nothing is cleared first. Does nothing when the bitmap's fields do
// not describe its buffer, the rectangle is empty or not finite, or librsvg
// fails.
void drawTinted(const SvgArtwork& artwork, platform::Color tint, platform::BitmapImageRep& bitmap,
                const platform::Rect& rect);

}  // namespace ravelnook::linuxplatform
