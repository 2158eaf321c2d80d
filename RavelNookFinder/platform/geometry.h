// Points, sizes and rectangles in the window system's global coordinate
// space: origin at the bottom-left of the first screen, y growing upwards.
#pragma once

#include <algorithm>
#include <cmath>

namespace ravelnook::platform {

struct Point final {
  double x = 0;
  double y = 0;
};

struct Size final {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect final {
  Point origin;
  Size size;
  // CGRectGetMaxY: the y of the top edge, the rectangle taken as
  // standardised, so a negative height counts from the other corner. Not a
  // number when either part is not one.
  double maxY() const {
    const double other = origin.y + size.height;
    if (std::isnan(other) || std::isnan(origin.y)) return std::nan("");
    return std::max(origin.y, other);
  }
};

}  // namespace ravelnook::platform
