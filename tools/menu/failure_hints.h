// Advice for a description that fails to decode: what the failure means in
// practice and how to fix it, beyond the failure's own one-line account.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "RavelNookFinder/config/decoding_failure.h"
#include "RavelNookFinder/config/json_reader.h"

namespace ravelnook::menutool {

// Lines to show under the failure: for a failure of the text, the line of
// the text it happened in with a caret under the column; for a wrong value,
// the value found and a suggestion for the fix. `value` is the parsed text
// when it parsed. Lines hold no trailing newline.
std::vector<std::string> hintsFor(const config::DecodingFailure& failure,
                                  std::span<const std::uint8_t> bytes,
                                  const std::optional<config::JsonValue>& value);

// The element at a failure's path ("" the top-level value, "[1]",
// "[1].children[0]") within `root`, or null when the path leads nowhere.
const config::JsonValue* elementAt(const config::JsonValue& root, std::string_view path);

}  // namespace ravelnook::menutool
