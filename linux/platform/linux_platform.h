// The Linux stand-ins for the platform seams that read the machine:
// preference domains, the type database, file metadata and symbol images.
// The runtime composes them with its own host-side seams and installs the
// whole set into the registry.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "RavelNookFinder/platform/file_metadata.h"
#include "RavelNookFinder/platform/image.h"
#include "RavelNookFinder/platform/preferences.h"
#include "RavelNookFinder/platform/symbol_images.h"
#include "RavelNookFinder/platform/type_database.h"

namespace ravelnook::linuxplatform {

// Where the stand-ins look, taken once from the process environment.
struct Environment final {
  std::string home;                   // $HOME
  std::string configHome;             // ${XDG_CONFIG_HOME:-$HOME/.config}
  std::vector<std::string> dataDirs;  // ${XDG_DATA_DIRS:-/usr/local/share:/usr/share}

  static Environment fromProcess();
  // The folder that holds one property-list file per preference domain.
  std::string defaultsFolder() const { return configHome + "/defaults"; }
};

// Preference domains as property-list files in env.defaultsFolder().
std::unique_ptr<platform::Preferences> makePreferences(const Environment& env);
// The freedesktop shared-mime-info database, through GIO.
std::unique_ptr<platform::TypeDatabase> makeTypeDatabase();
// stat and getxattr.
std::unique_ptr<platform::FileMetadata> makeFileMetadata();
// Symbolic icons of the installed icon themes, rendered with librsvg/cairo.
std::unique_ptr<platform::SymbolImages> makeSymbolImages(const Environment& env);

// The folders and files these stand-ins read, so a sandbox can allow exactly
// them (the type database, the icon themes, the defaults folder).
std::vector<std::string> pathsRead(const Environment& env);

// A bitmap as PNG bytes (un-premultiplied RGBA); empty when it cannot be
// encoded.
std::string encodePNG(const platform::BitmapImageRep& bitmap);

}  // namespace ravelnook::linuxplatform
