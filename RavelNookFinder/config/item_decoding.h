// Decoding the menu description: JSON values into Item records.
//
// All or nothing: the first failure at any depth fails the whole decoding,
// and no partly filled Item or list is ever returned. Keys match the
// CodingKeys texts exactly (case-sensitive); other keys are ignored. A
// required key ("title", "onBackground") must be present and not null; an
// optional key that is missing or null makes its field absent; a value of
// another type is a failure, never an absent field.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "RavelNookFinder/config/decoding_failure.h"
#include "RavelNookFinder/config/expected.h"
#include "RavelNookFinder/config/item.h"
#include "RavelNookFinder/config/json_reader.h"

namespace ravelnook::config {

// JSONDecoder().decode([Item].self, from: data): reads the text with
// readJson and decodes its top-level value as a list of Item.
Expected<std::vector<Item>, DecodingFailure> decodeItemList(std::span<const std::uint8_t> data);

// A list of Item from a value that must be an array; elements in order.
Expected<std::vector<Item>, DecodingFailure> decodeItemListFromJson(const JsonValue& value);

// One Item (init(from:)) from a value that must be an object. Failure paths
// are relative to `value` ("" for the value itself, "children[0]" below it).
Expected<Item, DecodingFailure> decodeItemFromJson(const JsonValue& value);

// The integer a JSON number stands for when decoded into a signed 64-bit
// field: an integral value of any number form (2, 2.0 and 1e2 are integers);
// JsonFound::kFractionalNumber or kOutOfRange (non-finite included)
// otherwise, and the value's own type when it is not a number.
Expected<std::int64_t, JsonFound> integerValue(const JsonValue& value);

// The type of a JSON value as a failure names it.
JsonFound foundType(const JsonValue& value);

}  // namespace ravelnook::config
