// The Finder host's controller: what the host reports about the window the
// menu is for, and the directories the extension monitors.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "RavelNookFinder/platform/menu.h"
#include "RavelNookFinder/platform/url.h"

namespace ravelnook::platform {

// FIMenuKind. Any unsigned 64-bit value may arrive; only 0 and 1 are served.
using MenuKind = std::uint64_t;
inline constexpr MenuKind kContextualMenuForItems = 0;
inline constexpr MenuKind kContextualMenuForContainer = 1;
inline constexpr MenuKind kContextualMenuForSidebar = 2;
inline constexpr MenuKind kToolbarItemMenu = 3;

class FinderSyncController {
 public:
  virtual ~FinderSyncController() = default;

  // directoryURLs: the monitored directories. The host asks for menus only
  // in folders at or below them.
  virtual void setDirectoryURLs(std::set<URL> urls) = 0;
  virtual std::set<URL> directoryURLs() const = 0;

  // The selected items' file URLs in the host's order, or null when the host
  // reports none. Folders end with "/". Answered from the request the host
  // is making right now: the list is the host's and stays as it is until
  // that request ends. It is lent, not copied, since a selection can hold
  // 100,000 URLs.
  virtual const std::vector<URL>* selectedItemURLs() = 0;
  // The folder the window shows, or none.
  virtual std::optional<URL> targetedURL() = 0;
};

// FIFinderSync: the base of the principal class. The host creates one
// object, asks it for a menu before it shows a context menu, and sends it
// the chosen item when the user picks an entry that carries kClickedSelector.
// Calls arrive one at a time, on one thread.
class FinderSync {
 public:
  virtual ~FinderSync() = default;
  // menuForMenuKind:: a menu for every kind, never none; it belongs to the
  // host afterwards.
  virtual std::unique_ptr<Menu> menuForMenuKind(MenuKind kind) = 0;
  // clicked:: `sender` is the chosen item of the latest menu.
  virtual void clicked(const MenuItem& sender) = 0;
};

}  // namespace ravelnook::platform
