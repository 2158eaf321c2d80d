#include "linux/symbols/icon_theme.h"

#include <glib.h>
#include <sys/stat.h>

#include <map>
#include <optional>
#include <string_view>

namespace ravelnook::linuxplatform {
namespace {

bool isRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A folder entry of an index.theme that stays inside the theme.
bool isThemeSubfolder(std::string_view folder) {
  return !folder.empty() && folder.front() != '/' && folder.find("..") == std::string_view::npos;
}

bool isAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view withoutLeadingSpace(std::string_view text) {
  while (!text.empty() && isAsciiSpace(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view withoutTrailingSpace(std::string_view text) {
  while (!text.empty() && isAsciiSpace(text.back())) text.remove_suffix(1);
  return text;
}

// A list value split at "," with the key-file escapes undone; an escaped
// "\," stays inside its entry, and an empty last entry is no entry.
std::vector<std::string> splitList(std::string_view value) {
  std::vector<std::string> entries(1);
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == ',') {
      entries.emplace_back();
    } else if (c == '\\' && i + 1 < value.size()) {
      const char next = value[++i];
      switch (next) {
        case 's':
          entries.back() += ' ';
          break;
        case 'n':
          entries.back() += '\n';
          break;
        case 't':
          entries.back() += '\t';
          break;
        case 'r':
          entries.back() += '\r';
          break;
        case '\\':
          entries.back() += '\\';
          break;
        case ',':
          entries.back() += ',';
          break;
        default:
          entries.back() += c;
          entries.back() += next;
          break;
      }
    } else {
      entries.back() += c;
    }
  }
  if (entries.back().empty()) entries.pop_back();
  return entries;
}

// What a lookup needs of an index.theme, read the way GLib's key files are
// read: lines are groups ("[name]"), "key=value" pairs, comments ("#") or
// blank; white space before a line, around a key and before a value is not
// part of it; a group that appears twice is one group and a repeated key's
// last value counts. A file that is not UTF-8 or holds any other line, or a
// pair before the first group, is no index at all (none). Scanning for the
// few keys a lookup uses keeps every lookup, which reads the index anew,
// cheap.
// The types are views into the index's text.
struct ThemeIndex final {
  std::vector<std::string> directories;                // Directories, then ScaledDirectories
  std::map<std::string_view, std::string_view> types;  // folder -> Type
};

std::optional<ThemeIndex> parseThemeIndex(std::string_view text) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::nullopt;
  std::optional<std::string_view> group;
  std::string_view directories, scaledDirectories;
  std::map<std::string_view, std::string_view> types;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = withoutLeadingSpace(line);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      if (close == std::string_view::npos || !withoutLeadingSpace(line.substr(close + 1)).empty()) {
        return std::nullopt;
      }
      group = line.substr(1, close - 1);
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || !group) return std::nullopt;
    const std::string_view key = withoutTrailingSpace(line.substr(0, equals));
    const std::string_view value = withoutLeadingSpace(line.substr(equals + 1));
    if (key.empty()) return std::nullopt;
    if (*group == "Icon Theme" && key == "Directories") directories = value;
    if (*group == "Icon Theme" && key == "ScaledDirectories") scaledDirectories = value;
    if (key == "Type") types[*group] = value;
  }
  ThemeIndex index;
  index.directories = splitList(directories);
  for (std::string& entry : splitList(scaledDirectories))
    index.directories.push_back(std::move(entry));
  index.types = std::move(types);
  return index;
}

// The folders of `theme` as its index.theme lists them, Scalable ones first;
// empty when none of `themeRoots` holds the theme's index.
std::vector<std::string> themeFolders(const std::vector<std::string>& themeRoots) {
  for (const std::string& root : themeRoots) {
    const std::string index = root + "/index.theme";
    if (!isRegularFile(index)) continue;
    g_autofree gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(index.c_str(), &contents, &length, nullptr)) return {};
    const std::optional<ThemeIndex> parsed = parseThemeIndex(std::string_view(contents, length));
    if (!parsed) return {};
    std::vector<std::string> scalable;
    std::vector<std::string> others;
    for (const std::string& entry : parsed->directories) {
      if (!isThemeSubfolder(entry)) continue;
      const auto type = parsed->types.find(entry);
      const bool isScalable = type != parsed->types.end() && type->second == "Scalable";
      (isScalable ? scalable : others).push_back(entry);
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
    // Only the data folders that hold the theme at all are searched: one
    // stat each here spares one for every candidate file below.
    std::vector<std::string> themeRoots;
    for (const std::string& dataDir : dataDirs) {
      std::string root = dataDir + "/icons/" + theme;
      if (isDirectory(root)) themeRoots.push_back(std::move(root));
    }
    const std::vector<std::string> folders = themeFolders(themeRoots);
    for (const std::string& iconName : iconNames) {
      const std::string fileName = iconName + ".svg";
      for (const std::string& folder : folders) {
        for (const std::string& root : themeRoots) {
          const std::string path = root + "/" + folder + "/" + fileName;
          if (isRegularFile(path) && accept(path)) return true;
        }
      }
    }
  }
  return false;
}

}  // namespace ravelnook::linuxplatform
