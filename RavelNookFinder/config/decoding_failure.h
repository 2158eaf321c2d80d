// Why a menu description did not decode: a value that says precisely what
// went wrong and where. The extension discards it; the menu tools show it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace ravelnook::config {

// A place in the JSON text.
struct TextPosition final {
  std::size_t byteOffset = 0;  // from 0; the text's length when the text ended early
  std::size_t line = 1;        // from 1
  std::size_t column = 1;      // from 1, in characters (UTF-8 sequences) of that line
  friend bool operator==(const TextPosition&, const TextPosition&) = default;
};

// What a value must be.
enum class JsonExpected { kArray, kObject, kString, kBoolean, kInteger };

// What stood where the expected value should have been.
enum class JsonFound {
  kMissing,  // the key is not in the object
  kNull,
  kBoolean,
  kNumber,
  kString,
  kArray,
  kObject,
  kFractionalNumber,  // a number with a fraction, where an integer was expected
  kOutOfRange,        // an integral number outside the signed 64-bit range
};

struct DecodingFailure final {
  enum class Reason {
    kSyntax,       // the bytes are not one JSON text
    kInvalidUTF8,  // a byte sequence that is not UTF-8
    kTooDeep,      // arrays and objects nested deeper than text::kMaxNestingDepth
    kWrongValue,   // well-formed JSON that does not describe a list of Item
  };

  Reason reason = Reason::kWrongValue;

  // The text's failures (kSyntax, kInvalidUTF8, kTooDeep from the reader):
  // where, and for kSyntax what the reader found there.
  std::optional<TextPosition> position;
  std::string detail;  // e.g. "unexpected end of input; expected ']'"

  // kWrongValue, and kTooDeep of a value that did not come from the reader:
  // the JSON path of the element concerned ("" is the top-level value, then
  // "[1]", "[1].children[0]"), the key of that object the failure is about,
  // and for a key holding an array of texts the element within it.
  std::string path;
  std::optional<std::string> key;
  std::optional<std::size_t> index;
  JsonExpected expected = JsonExpected::kArray;
  JsonFound found = JsonFound::kMissing;

  // One line for a person, e.g.
  //   [1]: "onBackground" is missing
  //   [0].children[2]: "minItems" must be an integer, found a string
  //   [0]: "onlyKinds"[2] must be a string, found null
  //   the top-level value must be an array, found an object
  //   JSON syntax error at line 3, column 7 (byte 42): unexpected '}'
  std::string describe() const;

  friend bool operator==(const DecodingFailure&, const DecodingFailure&) = default;
};

// "an array", "an object", "a string", "true or false", "an integer".
std::string describe(JsonExpected expected);
// "missing", "null", "a boolean", "a number", "a string", "an array",
// "an object", "a number with a fraction", "a number outside the signed
// 64-bit range".
std::string describe(JsonFound found);

}  // namespace ravelnook::config
