/*
 * Works out light or dark from GTK's settings each time it is asked, so a theme change shows in
 * the next answer.
 */
#include "host/gtk3/appearance.h"

#include <gtk/gtk.h>

namespace ravelnook::gtk3 {

ThemeAppearance::ThemeAppearance(std::shared_ptr<const host::core::AppearanceSource> fallback)
    : fallback_(std::move(fallback)) {}

// Matches anywhere in the name and in any case, so "Mint-Y-Dark" and "BlackMATE" both count.
bool isDarkThemeName(const std::string& theme) {
  g_autofree char* lower = g_ascii_strdown(theme.c_str(), -1);
  return g_strstr_len(lower, -1, "dark") != nullptr || g_strstr_len(lower, -1, "black") != nullptr;
}

std::optional<std::string> ThemeAppearance::name() const {
  GtkSettings* settings = gtk_settings_get_default();
  if (settings == nullptr) return fallback_ ? fallback_->name() : std::nullopt;
  g_autofree char* theme = nullptr;
  gboolean preferDark = FALSE;
  g_object_get(settings, "gtk-theme-name", &theme, "gtk-application-prefer-dark-theme", &preferDark,
               nullptr);
  // GTK_THEME ("Adwaita:dark") overrides the settings' theme for the process.
  const char* forced = g_getenv("GTK_THEME");
  // A non-empty GTK_THEME decides alone: with "Adwaita" there, the answer is light even if the
  // application prefers dark.
  const bool dark = forced != nullptr && *forced != '\0'
                        ? isDarkThemeName(forced)
                        : preferDark == TRUE || (theme != nullptr && isDarkThemeName(theme));
  return std::string(dark ? host::core::kDarkAppearance : host::core::kLightAppearance);
}

}  // namespace ravelnook::gtk3
