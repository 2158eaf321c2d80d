// What one menu request tells the extension about the window: which menu it
// is, the selected items and the folder they are in, as file URLs.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>
extern "C" {
#include <nautilus-extension.h>
}

namespace ravelnook::nautilus {

inline constexpr std::uint64_t kMenuForItems = 0;
inline constexpr std::uint64_t kMenuForContainer = 1;

struct MenuContext final {
  std::uint64_t kind = kMenuForItems;
  std::vector<std::string> selection;  // file URLs, folders ending in "/"
  std::optional<std::string> target;   // the folder's file URL, ending in "/"

  bool operator==(const MenuContext&) const = default;
};

// The context of the menu of selected items. None when nothing is selected or
// an item is not a local file (trash, network, recent…): the extension only
// knows file-system items. The target is the folder that holds the items,
// absent when they come from several folders (search results).
std::optional<MenuContext> itemsContext(GList* files);

// The context of a folder's background menu; none for a folder that is not
// a local one.
std::optional<MenuContext> backgroundContext(NautilusFileInfo* folder);

// Whether every folder the request is about lies at or below one of
// `directories` (file-system paths). A request for items is about the
// folders that hold them.
bool isMonitored(const MenuContext& context, const std::vector<std::string>& directories);

// The file-system path of a file URL without a trailing "/" (except for "/"
// itself); none for anything else.
std::optional<std::string> pathOfFileUrl(const std::string& url);

}  // namespace ravelnook::nautilus
