// The menu of an extension's reply as every file manager shows it: a tree of
// entries ready for the toolkit, with the section tidied. Tidying is
// presentation only: the reply and its tags are kept as the extension sent
// them, and a click still names the tag the extension gave.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravelnook::host::core {

// Where the activation of a shown entry goes: the tag the extension gave it
// and its title as the extension sent it (before mnemonic escaping).
class ClickTarget {
 public:
  virtual ~ClickTarget() = default;
  virtual void clicked(long long tag, const std::string& title) = 0;
};

// A file manager without separator items shows a separator as an
// insensitive row with this label, which is also the name a screen reader
// reads for it (a row of line characters would be read out one by one).
inline constexpr const char* kSeparatorStandInLabel = "separator";

struct DisplayEntry final {
  enum class Kind { kItem, kSeparator, kSubmenu };
  Kind kind = Kind::kItem;
  std::string label;  // for the toolkit: every "_" doubled; empty for a separator
  std::string title;  // as the extension sent it
  // The tag a click sends, for an item that has an action; none otherwise,
  // and such an item is shown insensitive.
  std::optional<long long> tag;
  // A submenu's entries; a submenu with none is shown as an insensitive item.
  std::vector<DisplayEntry> children;
  // The reply's image object ({"width","height","pixelsWide","pixelsHigh",
  // "template","png"} or {"symbol","tint"}); null without one.
  nlohmann::json image;

  bool sensitive() const {
    return kind == Kind::kSubmenu ? !children.empty() : kind == Kind::kItem && tag.has_value();
  }
};

// The entries of `menu`, a reply's {"title","items"} object, in order.
// Entries that are not well-formed objects are left out, submenus nested
// deeper than a menu can usefully show are cut off, and at every level no
// separator starts or ends the list and none follows another.
std::vector<DisplayEntry> layoutMenu(const nlohmann::json& menu);

// The title of the item that carries `tag` in `menu` (a reply's menu), at
// any depth.
std::optional<std::string> titleOfTag(const nlohmann::json& menu, long long tag);

// `title` with every "_" doubled, so that the toolkit shows it as it stands
// instead of reading a mnemonic marker.
std::string escapeMnemonics(std::string_view title);

// One menu as a file manager builds it: its entries, and where their clicks
// go (back to the request that built them).
struct DisplayMenu final {
  std::vector<DisplayEntry> entries;
  std::shared_ptr<ClickTarget> clicks;
};

}  // namespace ravelnook::host::core
