// The appearance a GTK 3 file manager's window has: Cinnamon, MATE and Xfce
// choose light or dark through the GTK theme (its name, or its dark variant
// asked for by the application), not through GNOME's color-scheme.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/core/appearance.h"

namespace ravelnook::gtk3 {

class ThemeAppearance final : public host::core::AppearanceSource {
 public:
  // `fallback` answers where GTK has no settings (no display yet).
  explicit ThemeAppearance(std::shared_ptr<const host::core::AppearanceSource> fallback);

  // Dark when the window's theme is a dark one ("gtk-application-prefer-dark-theme",
  // or a theme name such as "Adwaita-dark", "Mint-Y-Dark", "BlackMATE", also
  // as GTK_THEME gives it, "Adwaita:dark"), light otherwise.
  std::optional<std::string> name() const override;

 private:
  std::shared_ptr<const host::core::AppearanceSource> fallback_;
};

// Whether a GTK theme name names a dark theme.
bool isDarkThemeName(const std::string& theme);

}  // namespace ravelnook::gtk3
