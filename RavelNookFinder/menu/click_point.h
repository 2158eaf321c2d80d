// The click position of a background menu as the link carries it.
#pragma once

#include <optional>
#include <string>

#include "RavelNookFinder/platform/geometry.h"

namespace ravelnook::menu {

// "X,Y": X is the mouse's x, Y its distance below the top edge of the first
// screen (maxY − y, in double precision), each truncated toward zero to a
// signed 64-bit integer and written in decimal ("812,816", "-3,-83"). None
// when either value is not finite or its truncation leaves the 64-bit range.
std::optional<std::string> clickPointText(platform::Point mouse, const platform::Rect& firstScreen);

}  // namespace ravelnook::menu
