// clicked(_:): the chosen entry becomes a link, which the workspace hands to
// the companion application.
#pragma once

#include <cstdint>
#include <optional>

#include "RavelNookFinder/dispatch/link.h"
#include "RavelNookFinder/menu/menu_state.h"
#include "RavelNookFinder/platform/finder_sync.h"
#include "RavelNookFinder/platform/menu.h"
#include "RavelNookFinder/platform/preferences.h"
#include "RavelNookFinder/platform/workspace.h"

namespace ravelnook::dispatch {

// What a click reads and where its link goes.
struct ClickSources final {
  platform::FinderSyncController& finder;  // the targeted folder and the selection, read anew
  platform::Preferences& preferences;      // the link token, read anew
  platform::Workspace& workspace;          // opens the link
};

// The parts of the link for the item tagged `tag`: its action from the
// table of `state`, with onItems and the click point as the latest served
// request left them, and the targeted folder, the selection (menus of
// selected items only) and the token as they are now. None for a tag
// outside the action table, which then reads nothing.
std::optional<LinkParts> clickedLinkParts(std::int64_t tag, const menu::MenuState& state,
                                          platform::FinderSyncController& finder,
                                          platform::Preferences& preferences);

// Opens the link for `sender`, activating the receiver only for
// "openSettings". Does nothing for a tag outside the action table or when
// no link can be formed. Changes no state and reports nothing.
void click(const platform::MenuItem& sender, const menu::MenuState& state,
           const ClickSources& sources);

}  // namespace ravelnook::dispatch
