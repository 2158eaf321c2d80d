// The user's file, ${XDG_CONFIG_HOME:-$HOME/.config}/ravelnook/menu.json:
//
//   {"menu": [Item…],
//    "actions": {"name": {"run": ["program", "arg", "{path}"], "terminal": false}}}
//
// "menu" is the description the extension decodes, checked by the very
// decoder and check that ravelnook-menu uses; "actions" says what each
// action name runs. The companion reads the file anew for every click.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "RavelNookFinder/dispatch/link.h"
#include "RavelNookFinder/menu/visibility.h"
#include "RavelNookFinder/platform/symbol_images.h"
#include "tools/menu/check.h"

namespace ravelnook::companion {

// The actions the companion does itself; they need no command. Their names
// are the ones the extension gives meaning to.
inline constexpr std::string_view kOpenSettings = dispatch::kOpenSettingsAction;
inline constexpr std::string_view kRemoveQuarantine = menu::kRemoveQuarantineAction;
bool isBuiltInAction(std::string_view action);

struct ActionCommand final {
  std::vector<std::string> run;  // the argument vector, placeholders unfilled
  bool terminal = false;         // run in the desktop's terminal
  friend bool operator==(const ActionCommand&, const ActionCommand&) = default;
};

struct UserFile final {
  std::vector<config::Item> menu;
  std::string menuBytes;  // the JSON text to publish as ravelNookMenu
  std::map<std::string, ActionCommand, std::less<>> actions;
};

struct UserFileCheck final {
  // The menu as `ravelnook-menu check` judges it: of the whole text when it
  // is not JSON, else of the value under "menu".
  menutool::CheckResult menu;
  bool menuChecked = false;           // false: the file's shape failed first
  std::vector<std::string> errors;    // of the file's shape and its actions
  std::vector<std::string> warnings;  // actions nobody uses, and the like
  std::optional<UserFile> file;       // when there is no error at all

  bool valid() const { return file.has_value(); }
};

// Whether `bytes` look like a user's file rather than a bare description:
// JSON whose top-level value is an object.
bool isUserFileText(std::span<const std::uint8_t> bytes);

// Checks the user's file: the JSON text, the shape {"menu", "actions"},
// the menu with the extension's decoder, and the actions: every action the
// menu can send is built in or has a "run"; each run has no problem (see
// commandProblems). `symbols`, when given, answers the artwork check.
UserFileCheck checkUserFile(std::span<const std::uint8_t> bytes, platform::SymbolImages* symbols);

// The report for a person, with the menu's part worded as `ravelnook-menu
// check` words it. `source` names the file.
void writeUserFileReport(const UserFileCheck& check, std::span<const std::uint8_t> bytes,
                         std::string_view source, std::ostream& out);

// ${XDG_CONFIG_HOME:-$HOME/.config}/ravelnook/menu.json, from `configHome`.
std::string userFilePath(const std::string& configHome);

}  // namespace ravelnook::companion

namespace ravelnook::companion {

// A first file for a person who has none: a few entries and their commands.
std::string_view starterUserFile();

}  // namespace ravelnook::companion
