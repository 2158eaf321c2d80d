// The input rules that take more than a line: the nesting scan and UTF-8.
#include "RavelNookFinder/text/input_rules.h"

namespace ravelnook::text {

std::optional<std::size_t> firstTooDeepBracket(std::string_view json, std::size_t limit) {
  // Signed: in a text that is not JSON a closing bracket may come first.
  std::ptrdiff_t depth = 0;
  const auto deepest = static_cast<std::ptrdiff_t>(limit);
  bool inString = false, escaped = false;
  for (std::size_t offset = 0; offset < json.size(); ++offset) {
    const char c = json[offset];
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) return offset;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::nullopt;
}

std::size_t utf8SequenceLength(std::string_view text, std::size_t offset) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(offset);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong below U+0800
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong below U+10000
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  if (offset + length > text.size()) return 0;
  if (byte(offset + 1) < low || byte(offset + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(offset + i) < 0x80 || byte(offset + i) > 0xBF) return 0;
  }
  return length;
}

std::optional<std::size_t> firstInvalidUtf8(std::string_view text, std::size_t limit) {
  std::size_t offset = 0;
  while (offset < text.size() && offset <= limit) {
    const std::size_t length = utf8SequenceLength(text, offset);
    if (length == 0) return offset;
    offset += length;
  }
  return std::nullopt;
}

}  // namespace ravelnook::text
