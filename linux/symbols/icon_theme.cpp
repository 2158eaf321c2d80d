#include "linux/symbols/icon_theme.h"

#include <glib.h>
#include <sys/stat.h>

#include <memory>

namespace ravelnook::linuxplatform {
namespace {

struct KeyFileFree final {
  void operator()(GKeyFile* file) const { g_key_file_unref(file); }
};
struct StrvFree final {
  void operator()(gchar** list) const { g_strfreev(list); }
};
struct GFree final {
  void operator()(gchar* text) const { g_free(text); }
};

bool isRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A folder entry of an index.theme that stays inside the theme.
bool isThemeSubfolder(std::string_view folder) {
  return !folder.empty() && folder.front() != '/' && folder.find("..") == std::string_view::npos;
}

// The folders of `theme` as its index.theme lists them, Scalable ones first;
// empty when no data folder holds the theme's index.
std::vector<std::string> themeFolders(const std::vector<std::string>& dataDirs,
                                      const std::string& theme) {
  for (const std::string& dataDir : dataDirs) {
    const std::string index = dataDir + "/icons/" + theme + "/index.theme";
    if (!isRegularFile(index)) continue;
    std::unique_ptr<GKeyFile, KeyFileFree> keys(g_key_file_new());
    g_key_file_set_list_separator(keys.get(), ',');  // icon themes list with commas
    if (!g_key_file_load_from_file(keys.get(), index.c_str(), G_KEY_FILE_NONE, nullptr)) {
      return {};
    }
    std::vector<std::string> scalable;
    std::vector<std::string> others;
    for (const char* group : {"Directories", "ScaledDirectories"}) {
      std::unique_ptr<gchar*, StrvFree> listed(
          g_key_file_get_string_list(keys.get(), "Icon Theme", group, nullptr, nullptr));
      for (gchar** entry = listed.get(); entry && *entry; ++entry) {
        if (!isThemeSubfolder(*entry)) continue;
        std::unique_ptr<gchar, GFree> type(
            g_key_file_get_string(keys.get(), *entry, "Type", nullptr));
        const bool isScalable = type && std::string_view(type.get()) == "Scalable";
        (isScalable ? scalable : others).emplace_back(*entry);
      }
    }
    scalable.insert(scalable.end(), others.begin(), others.end());
    return scalable;
  }
  return {};
}

}  // namespace

const std::vector<std::string>& iconThemeNames() {
  static const std::vector<std::string> names = {"Adwaita", "hicolor"};
  return names;
}

bool findIconFile(const std::vector<std::string>& dataDirs,
                  const std::vector<std::string>& iconNames,
                  const std::function<bool(const std::string& path)>& accept) {
  for (const std::string& theme : iconThemeNames()) {
    const std::vector<std::string> folders = themeFolders(dataDirs, theme);
    for (const std::string& iconName : iconNames) {
      const std::string fileName = iconName + ".svg";
      for (const std::string& folder : folders) {
        for (const std::string& dataDir : dataDirs) {
          const std::string path = dataDir + "/icons/" + theme + "/" + folder + "/" + fileName;
          if (isRegularFile(path) && accept(path)) return true;
        }
      }
    }
  }
  return false;
}

}  // namespace ravelnook::linuxplatform
