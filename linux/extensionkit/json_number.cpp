#include "linux/extensionkit/json_number.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <string>

namespace ravelnook::extensionkit {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The length of the number at the start of `text` by JSON's grammar
// (-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?), or 0 when there is none;
// `integral` tells whether it has neither fraction nor exponent.
std::size_t numberLength(std::string_view text, bool& integral) {
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    return i > start;
  };
  if (i < text.size() && text[i] == '-') ++i;
  if (i < text.size() && text[i] == '0') {
    ++i;
  } else if (!digits()) {
    return 0;
  }
  integral = true;
  if (i < text.size() && text[i] == '.') {
    integral = false;
    ++i;
    if (!digits()) return 0;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    integral = false;
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digits()) return 0;
  }
  return i;
}

// strtod in the C locale: correctly rounded, whatever locale the process
// has, and giving the nearest double (zero or subnormal) for a tiny value.
double toDouble(std::string_view number) {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  const std::string text(number);
  return strtod_l(text.c_str(), nullptr, c);
}

}  // namespace

double JsonNumber::asDouble() const {
  switch (type) {
    case Type::kSigned:
      return static_cast<double>(signedValue);
    case Type::kUnsigned:
      return static_cast<double>(unsignedValue);
    case Type::kDouble:
      break;
  }
  return doubleValue;
}

std::optional<JsonNumber> readJsonNumber(std::string_view token) {
  bool integral = false;
  const std::size_t length = numberLength(token, integral);
  if (length == 0) return std::nullopt;
  for (const char c : token.substr(length)) {
    if (!isWhitespace(c)) return std::nullopt;
  }
  const std::string_view number = token.substr(0, length);
  const char* const end = number.data() + number.size();
  JsonNumber result;
  if (integral && number.front() == '-') {
    const auto [rest, error] = std::from_chars(number.data(), end, result.signedValue);
    if (error == std::errc() && rest == end) {
      result.type = JsonNumber::Type::kSigned;
      return result;
    }
  } else if (integral) {
    const auto [rest, error] = std::from_chars(number.data(), end, result.unsignedValue);
    if (error == std::errc() && rest == end) {
      result.type = JsonNumber::Type::kUnsigned;
      return result;
    }
  }
  // A fraction, an exponent, or an integer too large for 64 bits.
  result.doubleValue = toDouble(number);
  if (!std::isfinite(result.doubleValue)) return std::nullopt;
  return result;
}

}  // namespace ravelnook::extensionkit
