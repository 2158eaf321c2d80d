// What one menu request tells the extension about the window: which menu it
// is, the selected items and the folder they are in, as file URLs. Built
// from the URIs every file manager gives its menu providers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravelnook::host::core {

inline constexpr std::uint64_t kMenuForItems = 0;
inline constexpr std::uint64_t kMenuForContainer = 1;

struct MenuContext final {
  std::uint64_t kind = kMenuForItems;
  std::vector<std::string> selection;  // file URLs, folders ending in "/"
  std::optional<std::string> target;   // the folder's file URL, ending in "/"

  bool operator==(const MenuContext&) const = default;
};

// Gathers the context of the menu of selected items, one item at a time, in
// the order the file manager gives them. The target is the folder that holds
// the items, taken from their URIs; none when they come from several folders
// (search results).
class SelectionBuilder final {
 public:
  explicit SelectionBuilder(std::size_t expected = 0);

  // Adds one selected item by the URI its file manager gives (a folder's may
  // or may not end in "/"). False when it is not a local file (trash,
  // network, recent…): the extension only knows file-system items, so such
  // a selection has no menu, and every later add() is refused too.
  bool add(std::string uri, bool isDirectory);

  // The context; none when nothing was added or an item was refused.
  std::optional<MenuContext> finish() &&;

 private:
  MenuContext context_;
  bool refused_ = false;
  bool oneFolder_ = true;
};

// The context of a folder's background menu; none for a folder that is not a
// local one.
std::optional<MenuContext> backgroundContext(std::string_view folderUri);

// Whether every folder the request is about lies at or below one of
// `directories` (file-system paths). A request for items is about the
// folders that hold them.
bool isMonitored(const MenuContext& context, const std::vector<std::string>& directories);

// The file-system path of a file URL without a trailing "/" (except for "/"
// itself); none for anything else.
std::optional<std::string> pathOfFileUrl(std::string_view url);

}  // namespace ravelnook::host::core
