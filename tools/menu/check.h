// `ravelnook-menu check`: decodes a menu description with the extension's
// own reader and decoder, and reports what the extension would make of it.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "RavelNookFinder/config/decoding_failure.h"
#include "RavelNookFinder/config/item.h"
#include "RavelNookFinder/config/json_reader.h"
#include "RavelNookFinder/platform/symbol_images.h"
#include "tools/menu/warnings.h"

namespace ravelnook::menutool {

struct CheckResult final {
  std::optional<config::JsonValue> value;          // the parsed text, when it parsed
  std::optional<std::vector<config::Item>> items;  // the decoded list, when valid
  std::optional<config::DecodingFailure> failure;  // why not, otherwise
  std::vector<Warning> warnings;                   // only for a valid description

  bool valid() const { return items.has_value(); }
};

// Decodes `bytes` exactly as the extension does and collects the warnings.
// `symbols` answers the artwork check; none skips it.
CheckResult checkDescription(std::span<const std::uint8_t> bytes, platform::SymbolImages* symbols);

// The number of entries at each depth: [0] the top level, [1] their
// submenus' entries, and so on. Empty for an empty list.
std::vector<std::size_t> entriesByDepth(const std::vector<config::Item>& items);

// The report for a person: for a valid description, the count of entries
// at each depth and the warnings; otherwise the failure, where it is, what
// to do about it, and that the extension falls back to its built-in entry.
// `source` names the input ("menu.json", "standard input", …).
// `published` says the description is the one in the preference domain now.
void writeCheckReport(const CheckResult& result, std::span<const std::uint8_t> bytes,
                      std::string_view source, bool published, std::ostream& out);

// What the extension shows instead of a description it cannot use: the one
// published now, or one that would be published as it is.
std::string builtInFallbackSentence(bool published);

}  // namespace ravelnook::menutool
