// The click position text.
#include "RavelNookFinder/menu/click_point.h"

#include <cmath>
#include <cstdint>

namespace ravelnook::menu {
namespace {

// Checks the range before the cast, because converting a double that does not fit the integer type
// is undefined behaviour.
std::optional<std::int64_t> truncatedToInt64(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double truncated = std::trunc(value);
  // [-2^63, 2^63): both bounds are exact doubles.
  if (truncated < -9223372036854775808.0 || truncated >= 9223372036854775808.0) return std::nullopt;
  return static_cast<std::int64_t>(truncated);
}

}  // namespace

std::optional<std::string> clickPointText(platform::Point mouse,
                                          const platform::Rect& firstScreen) {
  const std::optional<std::int64_t> x = truncatedToInt64(mouse.x);
  // Mouse y grows upward, so subtracting it from the top edge flips it: a maxY of 900 and a y of
  // 83.5 give 816.5, written as 816.
  const std::optional<std::int64_t> y = truncatedToInt64(firstScreen.maxY() - mouse.y);
  if (!x || !y) return std::nullopt;
  return std::to_string(*x) + "," + std::to_string(*y);
}

}  // namespace ravelnook::menu
