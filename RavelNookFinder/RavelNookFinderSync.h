// The principal class of the extension: the host creates it by its plain
// class name, asks it for context menus and sends it the chosen entries.
//
// The class holds the menu state, which is class-level and shared by every
// instance, and hands each operation to the function of its subsystem with
// the parts of the installed platform it needs: published (config/), kind
// and anyQuarantined (selection/), icon, make and menu (menu/), click
// (dispatch/). Those functions take their inputs as parameters, so tests and
// tools call them directly with inputs of their own.
//
// Calls arrive one at a time on the host's thread; nothing here locks.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "RavelNookFinder/config/item.h"
#include "RavelNookFinder/menu/menu_state.h"
#include "RavelNookFinder/platform/finder_sync.h"
#include "RavelNookFinder/platform/image.h"
#include "RavelNookFinder/platform/menu.h"
#include "RavelNookFinder/platform/url.h"
#include "RavelNookFinder/selection/kind.h"

namespace ravelnook {

class RavelNookFinderSync final : public platform::FinderSync {
 public:
  using Item = config::Item;
  using CodingKeys = config::Item::CodingKeys;
  using MenuState = menu::MenuState;

  // The plain name the class is registered under.
  static constexpr std::string_view kClassName = "RavelNookFinderSync";

  // The archive name endings that kind() tests, in order.
  static constexpr const auto& archiveSuffixes = selection::archiveSuffixes;

  // init: initialises the base, then makes "/" the one monitored directory
  // (the controller's directoryURLs is set to {file:///} on every init).
  RavelNookFinderSync();
  ~RavelNookFinderSync() override = default;

  // --- Host-facing operations (the host's menuForMenuKind: and clicked:) ---
  // They hand on to menu() and click().

  std::unique_ptr<platform::Menu> menuForMenuKind(platform::MenuKind kind) override;
  void clicked(const platform::MenuItem& sender) override;

  // --- The class's own operations, on the installed platform ---
  // Public so that the menu tools drive them directly; the host reaches only
  // the two operations above. Each one's contract is its function's.

  // menu(for:), menu::menuFor: the one writer of the menu state.
  std::unique_ptr<platform::Menu> menu(platform::MenuKind menuKind);
  // clicked(_:), dispatch::click: reads the menu state only.
  void click(const platform::MenuItem& sender);
  // menu::make: appends to the menu state's actions.
  std::unique_ptr<platform::MenuItem> make(const Item& item);

  // config::published and config::builtInList.
  static std::vector<Item> published();
  static const std::vector<Item>& builtInList();
  // selection::kind and selection::anyQuarantined.
  static std::optional<std::string> kind(const platform::URL& url);
  static bool anyQuarantined(const std::vector<platform::URL>& urls);
  // menu::icon.
  static std::optional<platform::Image> icon(std::string_view symbolName);

  // --- Class-level state ---

  // The menu state as the latest served request left it, with its
  // process-start values before the first one.
  static const MenuState& menuState() { return state(); }

 private:
  // The seven class-level variables. Created on first use, so the state
  // exists, with its start values, before any instance and before any other
  // static initialiser could look at it.
  static MenuState& state();
};

}  // namespace ravelnook
