// The desktop's light or dark preference, as the appearance name the
// extension expects with each menu request.
#pragma once

#include <gio/gio.h>

#include <optional>
#include <string>

namespace ravelnook::host::core {

inline constexpr const char* kDarkAppearance = "NSAppearanceNameDarkAqua";
inline constexpr const char* kLightAppearance = "NSAppearanceNameAqua";

// Where the appearance a menu request carries comes from; a module whose
// desktop keeps it elsewhere gives the host its own.
class AppearanceSource {
 public:
  virtual ~AppearanceSource() = default;
  // The appearance name for the next menu request, read anew on every call;
  // none when the desktop's preference cannot be read (none is sent).
  virtual std::optional<std::string> name() const = 0;
};

// Reads org.gnome.desktop.interface's "color-scheme" when that schema and key
// are installed. The settings object is made once; its value is read on
// every call, so a change on the desktop shows in the next menu.
class DesktopAppearance final : public AppearanceSource {
 public:
  DesktopAppearance();
  ~DesktopAppearance() override;
  DesktopAppearance(const DesktopAppearance&) = delete;
  DesktopAppearance& operator=(const DesktopAppearance&) = delete;

  // "NSAppearanceNameDarkAqua" for "prefer-dark", "NSAppearanceNameAqua" for
  // any other scheme, none when the setting cannot be read.
  std::optional<std::string> name() const override;

 private:
  GSettings* settings_ = nullptr;
};

}  // namespace ravelnook::host::core
