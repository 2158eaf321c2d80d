// The application's effective appearance.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ravelnook::platform {

inline constexpr std::string_view kAppearanceNameAqua = "NSAppearanceNameAqua";
inline constexpr std::string_view kAppearanceNameDarkAqua = "NSAppearanceNameDarkAqua";
inline constexpr std::string_view kAppearanceNameVibrantLight = "NSAppearanceNameVibrantLight";
inline constexpr std::string_view kAppearanceNameVibrantDark = "NSAppearanceNameVibrantDark";

class Application {
 public:
  virtual ~Application() = default;
  // NSApp.effectiveAppearance bestMatchFromAppearancesWithNames:: the name
  // among `names` that best fits the appearance in force, or none when none
  // fits (or no appearance is known).
  virtual std::optional<std::string> effectiveAppearanceBestMatch(
      std::span<const std::string_view> names) = 0;
};

}  // namespace ravelnook::platform
