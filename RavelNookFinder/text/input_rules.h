// The rules every reader of outside input applies, each written once: how
// deep JSON may nest, what counts as UTF-8, which bytes a URL may hold, and
// when a double stands for a signed 64-bit integer.
//
// The extension's description reader, the runtime's request parser, the
// host's programs and the tools all use these, so a text that one part
// accepts is never refused by another for a rule written differently. This
// header depends on nothing but the standard library.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ravelnook::text {

// --- JSON nesting --------------------------------------------------------

// The deepest nesting of arrays and objects a JSON text may have: a
// top-level array counts as 1. Deeper texts are refused whole, before any
// recursive walk could exhaust the stack.
inline constexpr std::size_t kMaxNestingDepth = 512;

// The offset of the first "[" or "{" that opens level `limit` + 1, counting
// brackets outside strings (a string runs from an unescaped '"' to the next
// one); none when no bracket goes that deep. Looks only at those four bytes
// and backslashes, so it runs before, and needs nothing of, a parser: a
// stray closing bracket lowers the count like any other.
std::optional<std::size_t> firstTooDeepBracket(std::string_view json,
                                               std::size_t limit = kMaxNestingDepth);

// --- UTF-8 ---------------------------------------------------------------

// The length (1 to 4) of the UTF-8 sequence that starts at `offset`, or 0
// when the bytes there are not one: RFC 3629, so no overlong forms, no
// surrogates, nothing above U+10FFFF, no truncated sequence. `offset` must
// be inside `text`.
std::size_t utf8SequenceLength(std::string_view text, std::size_t offset);

// The offset of the first byte that does not start a valid UTF-8 sequence,
// looking at sequences that start no later than `limit`; none when all of
// those are valid.
std::optional<std::size_t> firstInvalidUtf8(std::string_view text,
                                            std::size_t limit = std::string_view::npos);

inline bool isValidUtf8(std::string_view text) { return !firstInvalidUtf8(text).has_value(); }

// --- URL characters (RFC 3986) -------------------------------------------

constexpr bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The unreserved characters: letters, digits, "-", ".", "_", "~".
constexpr bool isUnreserved(char c) {
  return isAsciiLetter(c) || isAsciiDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// The sub-delimiters: "!$&'()*+,;=".
inline constexpr std::string_view kSubDelimiters = "!$&'()*+,;=";
constexpr bool isSubDelimiter(char c) { return kSubDelimiters.find(c) != std::string_view::npos; }

// The value of one hexadecimal digit (either case), or -1.
constexpr int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A scheme: a letter followed by letters, digits, "+", "-" and ".".
constexpr bool isValidScheme(std::string_view scheme) {
  if (scheme.empty() || !isAsciiLetter(scheme.front())) return false;
  for (char c : scheme) {
    if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// --- Numbers -------------------------------------------------------------

// `value` truncated toward zero as a signed 64-bit integer, or none when it
// is not finite or its truncation lies outside [-2^63, 2^63).
inline std::optional<std::int64_t> truncatedToInt64(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double truncated = std::trunc(value);
  // Both bounds are exact doubles.
  if (truncated < -9223372036854775808.0 || truncated >= 9223372036854775808.0) return std::nullopt;
  return static_cast<std::int64_t>(truncated);
}

}  // namespace ravelnook::text
