// The composition root of `explain`: one real menu request in this process,
// on the platform the extension process composes: the Linux machine (file
// kinds, quarantine marks, symbols) and the runtime's host session answering
// what the file manager reports.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RavelNookFinder/config/item.h"
#include "RavelNookFinder/menu/menu_state.h"
#include "RavelNookFinder/platform/menu.h"
#include "RavelNookFinder/platform/preferences.h"

namespace ravelnook::menutool {

// Which menu, as on the ravelnook-host command line.
struct Situation final {
  std::vector<std::string> items;         // the selected items' paths, or
  std::optional<std::string> background;  // the folder whose background is clicked
  bool dark = false;                      // the appearance
};

struct SelectedItem final {
  std::string path;                 // absolute
  std::optional<std::string> kind;  // as the extension classifies it
  bool quarantined = false;
};

struct RequestOutcome final {
  std::vector<SelectedItem> selection;  // empty on a background menu
  menu::MenuState state;                // as the request left it
  std::unique_ptr<platform::Menu> menu;
};

// Runs the extension's menu request for `situation`, with `description` in
// place of the published menu description (none: nothing is published).
// Installs the platform for the duration of the call only.
RequestOutcome runMenuRequest(const Situation& situation,
                              const std::optional<platform::Data>& description);

}  // namespace ravelnook::menutool
