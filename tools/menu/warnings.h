// Warnings about a menu description that decodes but almost certainly does
// not do what its author meant: misspelt keys and kind names, entries that
// can never be shown, keys that have no effect, symbols without artwork.
//
// Only the menu tools show these. The extension never warns: it decodes the
// description by the same rules and shows what they give.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "RavelNookFinder/config/item.h"
#include "RavelNookFinder/config/json_reader.h"
#include "RavelNookFinder/platform/symbol_images.h"

namespace ravelnook::menutool {

struct Warning final {
  std::string path;     // the entry, as in a decoding failure: "[2]", "[0].children[1]"
  std::string message;  // one sentence or two, saying what happens and what to do
  friend bool operator==(const Warning&, const Warning&) = default;
};

// The warnings for a description whose top-level value is `value` and which
// decoded to `items` (the two describe the same list), in the order of the
// entries, depth first. `text` is the JSON text they were read from, for
// keys written twice. `symbols`, when given, is asked for every symbol
// name; none skips the artwork check.
std::vector<Warning> warningsFor(std::span<const std::uint8_t> text, const config::JsonValue& value,
                                 const std::vector<config::Item>& items,
                                 platform::SymbolImages* symbols);

}  // namespace ravelnook::menutool
