// The JSON reader that the menu description is parsed with, standing in for
// the platform's JSONDecoder with its default settings.
//
// Its rules, where JSON itself leaves them open:
// - the text is UTF-8 (a leading byte-order mark is skipped); any byte
//   sequence that is not UTF-8 fails the whole text;
// - arrays and objects nested deeper than text::kMaxNestingDepth fail the whole
//   text; nothing recurses, so no input can exhaust the stack;
// - in an object with a repeated key the first occurrence counts and the
//   later ones are dropped;
// - exactly one value, with nothing but white space after it;
// - numbers keep the parser's form: a signed integer, an unsigned integer,
//   or a double. An integer literal beyond both 64-bit ranges is kept as an
//   infinite double, so it can never pass for an integer.
// Object keys keep the order of the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string_view>

#include "RavelNookFinder/config/decoding_failure.h"
#include "RavelNookFinder/config/expected.h"
#include "RavelNookFinder/text/input_rules.h"

namespace ravelnook::config {

using JsonValue = nlohmann::ordered_json;

// Parses one JSON text. A failure has reason kSyntax, kInvalidUTF8 or kTooDeep
// and the position of the offending byte.
Expected<JsonValue, DecodingFailure> readJson(std::span<const std::uint8_t> bytes);
Expected<JsonValue, DecodingFailure> readJson(std::string_view text);

// The line and column of `byteOffset` in `bytes`.
TextPosition positionOf(std::span<const std::uint8_t> bytes, std::size_t byteOffset);

}  // namespace ravelnook::config
