// The command line of ravelnook-host.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ravelnook::host::cli {

struct Screen final {
  double x = 0, y = 0, width = 0, height = 0;
};

struct Options final {
  // Exactly one of the two: the selected items, or the folder whose
  // background the menu is for.
  std::vector<std::string> items;
  std::optional<std::string> background;
  std::optional<std::string> target;  // the folder the window shows
  std::optional<std::pair<double, double>> mouse;
  std::vector<Screen> screens;
  std::optional<std::string> appearance;  // "dark" or "light"
  std::optional<long long> click;         // the tag to click
  bool open = false;
  bool json = false;
  std::optional<std::string> extension;
  int timeoutMs = 5000;
  bool help = false;
  bool version = false;
};

// Parses argv[1…]. Gives none and sets `error` to one line saying what is
// wrong.
std::optional<Options> parseOptions(const std::vector<std::string>& arguments, std::string& error);

extern const char* const kUsage;

}  // namespace ravelnook::host::cli
