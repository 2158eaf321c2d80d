// Keys written more than once in one object. The extension's reader keeps
// the first occurrence and drops the rest, while many editors and
// validators keep the last, so a repeated key is worth a warning even
// though the description decodes.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace ravelnook::menutool {

// For every object of `text` that repeats a key, its JSON path (as a
// decoding failure writes it: "" for the top-level value, "[0]",
// "[0].children[1]") and the repeated keys in the order of their second
// occurrence. `text` must be a JSON text the reader accepted.
std::map<std::string, std::vector<std::string>> repeatedKeys(std::span<const std::uint8_t> text);

}  // namespace ravelnook::menutool
