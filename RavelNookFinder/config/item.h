// One entry of the menu description, and the JSON keys it is decoded from.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravelnook::config {

// A plain value record. Absent and present-but-empty stay different for every
// optional field: `children` empty is a submenu with no entries, `children`
// absent is a plain entry. Nothing changes an Item after decoding.
struct Item final {
  // The JSON keys of Item, one per field, in field order. The key text of
  // each case is the field's name exactly.
  enum class CodingKeys : std::uint8_t {
    title,
    action,
    symbol,
    onBackground,
    onlyKind,
    onlyFolders,
    onlyKinds,
    minItems,
    children,
  };

  std::string title;                                  // "-" makes a separator
  std::optional<std::string> action;                  // sent in the link on click
  std::optional<std::string> symbol;                  // system symbol name
  bool onBackground = false;                          // also on folder backgrounds
  std::optional<std::string> onlyKind;                // the selection's single kind
  std::optional<bool> onlyFolders;                    // true: only for folders
  std::optional<std::vector<std::string>> onlyKinds;  // every kind must be listed
  std::optional<std::int64_t> minItems;               // fewest selected items
  std::optional<std::vector<Item>> children;          // a submenu's entries

  friend bool operator==(const Item&, const Item&) = default;
};

using CodingKeys = Item::CodingKeys;

// The nine keys in field order.
inline constexpr std::array<CodingKeys, 9> kAllCodingKeys = {
    CodingKeys::title,        CodingKeys::action,   CodingKeys::symbol,
    CodingKeys::onBackground, CodingKeys::onlyKind, CodingKeys::onlyFolders,
    CodingKeys::onlyKinds,    CodingKeys::minItems, CodingKeys::children,
};

// stringValue: the key text, "title" … "children".
std::string_view stringValue(CodingKeys key);
// init(stringValue:): the key whose text equals `text` exactly (case and all),
// or none. Keys have no integer form.
std::optional<CodingKeys> codingKey(std::string_view text);

}  // namespace ravelnook::config
