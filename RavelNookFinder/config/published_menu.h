// published: the menu description the companion application publishes in
// its preference domain, or the built-in list when there is none to use.
#pragma once

#include <vector>

#include "RavelNookFinder/config/item.h"
#include "RavelNookFinder/platform/preferences.h"

namespace ravelnook::config {

// The one-entry list shown when nothing usable is published: "RavelNook
// Settings…" with action "openSettings", on backgrounds too.
const std::vector<Item>& builtInList();

// The list published in kSharedDomain under kMenuKey when it is a data value
// that reads and decodes whole; the built-in list otherwise. Opens the
// domain and reads it afresh on every call.
std::vector<Item> published(platform::Preferences& preferences);

}  // namespace ravelnook::config
