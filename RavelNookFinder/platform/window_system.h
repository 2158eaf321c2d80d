// The window system: screens and the mouse.
#pragma once

#include <vector>

#include "RavelNookFinder/platform/geometry.h"

namespace ravelnook::platform {

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  // NSScreen.screens, as their frames: the first is the screen with the menu
  // bar, whose bottom-left is the origin. Possibly empty.
  virtual std::vector<Rect> screenFrames() = 0;
  // NSEvent.mouseLocation, in the same coordinate space.
  virtual Point mouseLocation() = 0;
};

}  // namespace ravelnook::platform
