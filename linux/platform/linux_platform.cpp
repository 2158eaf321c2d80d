#include "linux/platform/linux_platform.h"

#include "linux/defaults/plist_preferences.h"
#include "linux/files/posix_file_metadata.h"
#include "linux/symbols/icon_theme.h"
#include "linux/symbols/svg_symbol_images.h"
#include "linux/types/gio_type_database.h"

namespace ravelnook::linuxplatform {

std::unique_ptr<platform::Preferences> makePreferences(const Environment& env) {
  return std::make_unique<PlistPreferences>(env.defaultsFolder());
}

std::unique_ptr<platform::TypeDatabase> makeTypeDatabase() {
  return std::make_unique<GioTypeDatabase>();
}

std::unique_ptr<platform::FileMetadata> makeFileMetadata() {
  return std::make_unique<PosixFileMetadata>();
}

std::unique_ptr<platform::SymbolImages> makeSymbolImages(const Environment& env) {
  return std::make_unique<SvgSymbolImages>(env.dataDirs);
}

std::vector<std::string> pathsRead(const Environment& env) {
  std::vector<std::string> paths;
  // The preference domains.
  paths.push_back(env.defaultsFolder());
  // The shared-mime-info database GIO reads (system folders and the user's).
  for (const std::string& dir : env.dataDirs) paths.push_back(dir + "/mime");
  paths.push_back(env.home + "/.local/share/mime");
  // The icon themes.
  for (const std::string& dir : env.dataDirs) paths.push_back(dir + "/icons");
  // GIO's content types, librsvg and cairo need nothing else once their
  // libraries are loaded (tests/linux/paths_read_test.cpp shows it).
  return paths;
}

}  // namespace ravelnook::linuxplatform
