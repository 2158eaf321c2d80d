// The numbers of a request line, read as the host connection has always
// read them: an integer stays an integer when it fits (a negative one in a
// signed 64-bit integer, any other in an unsigned one), every other number
// is the nearest double, and a number beyond a double's range makes the
// line invalid.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ravelnook::extensionkit {

struct JsonNumber final {
  enum class Type { kSigned, kUnsigned, kDouble };
  Type type = Type::kDouble;
  std::int64_t signedValue = 0;
  std::uint64_t unsignedValue = 0;
  double doubleValue = 0;

  bool isInteger() const { return type != Type::kDouble; }
  // The value as a double, as a coordinate takes it.
  double asDouble() const;
};

// Reads one number token of JSON text (whitespace after it is allowed).
// None when `token` is not a number by JSON's grammar ("01", "1.", "-",
// "+1", ".5") or its value does not fit a double ("1e400").
std::optional<JsonNumber> readJsonNumber(std::string_view token);

}  // namespace ravelnook::extensionkit
