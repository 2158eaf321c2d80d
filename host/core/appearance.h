// The desktop's light or dark preference, as the appearance name the
// extension expects with each menu request.
#pragma once

#include <gio/gio.h>

#include <optional>
#include <string>

namespace ravelnook::host::core {

inline constexpr const char* kDarkAppearance = "NSAppearanceNameDarkAqua";
inline constexpr const char* kLightAppearance = "NSAppearanceNameAqua";

// Reads org.gnome.desktop.interface's "color-scheme" when that schema and key
// are installed. The settings object is made once; its value is read on
// every call, so a change on the desktop shows in the next menu.
class DesktopAppearance final {
 public:
  DesktopAppearance();
  ~DesktopAppearance();
  DesktopAppearance(const DesktopAppearance&) = delete;
  DesktopAppearance& operator=(const DesktopAppearance&) = delete;

  // "NSAppearanceNameDarkAqua" for "prefer-dark", "NSAppearanceNameAqua" for
  // any other scheme, none when the setting cannot be read.
  std::optional<std::string> name() const;

 private:
  GSettings* settings_ = nullptr;
};

}  // namespace ravelnook::host::core
