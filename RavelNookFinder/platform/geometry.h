// Points, sizes and rectangles in the window system's global coordinate
// space: origin at the bottom-left of the first screen, y growing upwards.
#pragma once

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
  // CGRectGetMaxY: the y of the top edge.
  double maxY() const { return origin.y + size.height; }
};

}  // namespace ravelnook::platform
