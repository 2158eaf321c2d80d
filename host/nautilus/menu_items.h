// Turns the menu in an extension's reply into the file manager's menu items.
#pragma once

#include <gio/gio.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
extern "C" {
#include <nautilus-extension.h>
}

namespace ravelnook::nautilus {

// Where the activation of a built item goes: the tag the extension gave the
// item and its title as shown to the user (before mnemonic escaping).
class ClickTarget {
 public:
  virtual ~ClickTarget() = default;
  virtual void clicked(long long tag, const std::string& title) = 0;
};

// Nautilus 43 has no separator item: a separator is shown as an insensitive
// item whose label is a line.
inline constexpr const char* kSeparatorLabel = "──────────";

// `title` with every "_" doubled, so that the toolkit shows it as it stands
// instead of reading a mnemonic marker.
std::string escapeMnemonics(std::string_view title);

// New NautilusMenuItems (a list the caller owns) for the items of `menu`, a
// reply's {"title","items"} object, in order: submenus nested, separators as
// above, items without an action insensitive; activating an item with a tag
// calls `target`. Entries that are not well-formed objects are left out, and
// submenus nested deeper than a menu can usefully show are cut off.
GList* makeMenuItems(const nlohmann::json& menu, const std::shared_ptr<ClickTarget>& target);

// The title of the item that carries `tag` in `menu`, at any depth.
std::optional<std::string> titleOfTag(const nlohmann::json& menu, long long tag);

}  // namespace ravelnook::nautilus
