// The principal class of the extension: the host creates it by its plain
// class name, asks it for context menus and sends it the chosen entries.
//
// Every operation lives here, implemented beside its subsystem: published
// (config/), kind and anyQuarantined (selection/), icon, make and menu
// (menu/), click (dispatch/). All state is class-level and shared by every
// instance; an instance carries nothing of its own.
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

namespace ravelnook {

class RavelNookFinderSync final : public platform::FinderSync {
 public:
  using Item = config::Item;
  using CodingKeys = config::Item::CodingKeys;
  using MenuState = menu::MenuState;

  // The plain name the class is registered under.
  static constexpr std::string_view kClassName = "RavelNookFinderSync";

  // The archive name endings, tested in this order. None is a suffix of
  // another, so the order never changes the answer.
  static constexpr std::array<std::string_view, 9> archiveSuffixes = {
      ".zip", ".tar", ".tgz", ".tbz", ".tbz2", ".txz", ".gz", ".bz2", ".tar.xz"};

  // init: initialises the base, then makes "/" the one monitored directory
  // (the controller's directoryURLs is set to {file:///} on every init).
  RavelNookFinderSync();
  ~RavelNookFinderSync() override = default;

  // --- Host-facing operations (the host's menuForMenuKind: and clicked:) ---

  // menuForMenuKind:: forwards the kind unchanged to menu() and hands its
  // menu to the host.
  std::unique_ptr<platform::Menu> menuForMenuKind(platform::MenuKind kind) override;
  // clicked:: forwards the sender to click().
  void clicked(const platform::MenuItem& sender) override;

  // --- The class's own operations ---
  // Public so that tests and the menu tools drive them directly; the host
  // reaches only the two operations above.

  // menu(for:): the menu for one request. Kinds 0 (selected items) and 1
  // (background) snapshot the menu state, read the published description
  // and build its entries; every other kind gets an empty menu titled "" and
  // touches nothing. Never none.
  std::unique_ptr<platform::Menu> menu(platform::MenuKind menuKind);

  // clicked(_:): opens the link for the chosen item, whose tag indexes the
  // actions of the latest served request. A tag outside that table does
  // nothing. Changes no state.
  void click(const platform::MenuItem& sender);

  // make: the menu item for one entry under the current menu state, or none
  // when the entry is left out. May append to actions (depth first).
  std::unique_ptr<platform::MenuItem> make(const Item& item);

  // published: the menu description to use now: the list published in
  // "local.ravelnook" under "ravelNookMenu" when it reads and decodes,
  // otherwise the built-in list. Read afresh on every call.
  static std::vector<Item> published();

  // The one-entry list shown when nothing usable is published.
  static const std::vector<Item>& builtInList();

  // kind: the kind name of one selected item ("folder", "archive", "pdf",
  // "image", "video", "audio"), or none. Never "other".
  static std::optional<std::string> kind(const platform::URL& url);

  // anyQuarantined: whether any of the items carries the quarantine mark.
  // Stops at the first marked item.
  static bool anyQuarantined(const std::vector<platform::URL>& urls);

  // icon: the symbol rendered at 13 points, tinted for the appearance and
  // rasterised at two pixels per point; the configured symbol itself when no
  // bitmap can be made; none when there is no such symbol.
  static std::optional<platform::Image> icon(std::string_view symbolName);

  // --- Class-level state ---

  // The menu state as the latest served request left it.
  static const MenuState& menuState() { return state(); }

  // For test fixtures and tools only: the state, writable, so a test can set
  // up a situation for make() or click() without a menu request, and put it
  // back to the process-start values between tests. The extension itself
  // assigns it only through menu() and make().
  static MenuState& menuStateForTesting() { return state(); }
  static void resetMenuStateForTesting() { state() = MenuState(); }

 private:
  // make() one level down; `depth` bounds the recursion over children.
  std::unique_ptr<platform::MenuItem> make(const Item& item, std::size_t depth);

  // The seven class-level variables. Created on first use, so the state
  // exists, with its start values, before any instance and before any other
  // static initialiser could look at it.
  static MenuState& state();
};

}  // namespace ravelnook
