/*
 * Turns property-list nodes into what reading a domain prints. Small readers each pull one
 * libplist type out as a std::string, and two public printers choose among them by node type:
 * valueAlone gives the bare value, keyLine the same value on one line with its key and type.
 * Nothing here changes a node or keeps state between calls.
 */
#include "tools/defaults/value_text.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace ravelnook::defaultstool {
namespace {

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
constexpr std::int64_t kAppleEpochOffset = 978307200;

// The buffer stays the node's, so the text is copied and nothing is freed here. A null pointer
// becomes an empty string.
std::string stringOf(plist_t value) {
  uint64_t length = 0;
  const char* text = plist_get_string_ptr(value, &length);
  return text ? std::string(text, length) : std::string();
}

// Built from pointer and length, so zero bytes inside the data survive.
std::string dataOf(plist_t value) {
  uint64_t length = 0;
  const char* bytes = plist_get_data_ptr(value, &length);
  return bytes ? std::string(bytes, length) : std::string();
}

std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  // Bytes are read as unsigned because a negative char would index before the table. For 0x4f the
  // shift picks '4' and the mask picks 'f'.
  for (unsigned char byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

std::string integerText(plist_t value) {
  uint64_t bits = 0;
  plist_get_uint_val(value, &bits);
  // libplist keeps negative integers in two's complement.
  return std::to_string(static_cast<std::int64_t>(bits));
}

std::string realText(plist_t value) {
  double real = 0;
  plist_get_real_val(value, &real);
  char buffer[64];
  // Seventeen significant digits are enough to read the same double back, at the price of output
  // such as 0.10000000000000001 for 0.1.
  std::snprintf(buffer, sizeof buffer, "%.17g", real);
  return buffer;
}

std::string dateText(plist_t value) {
  int32_t seconds = 0;
  int32_t microseconds = 0;
  plist_get_date_val(value, &seconds, &microseconds);
  // The offset is 64 bits wide, so the sum cannot overflow the 32-bit seconds. A stored 0 becomes
  // 978307200 and prints as 2001-01-01T00:00:00Z; microseconds are dropped.
  const std::time_t unixTime = static_cast<std::time_t>(seconds + kAppleEpochOffset);
  std::tm utc{};
  gmtime_r(&unixTime, &utc);
  char buffer[64];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return buffer;
}

// libplist allocates the XML, so it is copied into the string before being handed back to
// libplist's own free function.
std::string xmlOf(plist_t value) {
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(value, &xml, &length);
  std::string text = xml ? std::string(xml, length) : std::string();
  if (xml) plist_to_xml_free(xml);
  return text;
}

// Compares ASCII ranges directly, so the locale has no say. An empty key is not plain and
// therefore prints as a visible pair of quotes.
bool isPlainWord(std::string_view text) {
  if (text.empty()) return false;
  for (unsigned char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '_' || c == '-';
    if (!plain) return false;
  }
  return true;
}

}  // namespace

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        // Bytes from 0x80 up fall through unchanged, which keeps UTF-8 text readable. Escape
        // (0x1b) becomes the four characters \x1b, which fit the buffer with their terminator.
        if (c < 0x20 || c == 0x7f) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
          out += buffer;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string valueAlone(plist_t value) {
  switch (plist_get_node_type(value)) {
    case PLIST_STRING:
      return stringOf(value) + "\n";
    case PLIST_DATA:
      // No newline is added, so redirected output holds exactly the stored bytes.
      return dataOf(value);
    case PLIST_UINT:
      return integerText(value) + "\n";
    case PLIST_REAL:
      return realText(value) + "\n";
    case PLIST_BOOLEAN:
      return std::string(plist_bool_val_is_true(value) ? "1" : "0") + "\n";
    case PLIST_DATE:
      return dateText(value) + "\n";
    default:
      return xmlOf(value);
  }
}

// Everything that could break the line is escaped or summarised: containers show only their size.
// Data holding "Hello" prints as data {length = 5, bytes = 0x48656c6c6f}.
std::string keyLine(std::string_view key, plist_t value) {
  std::string line = (isPlainWord(key) ? std::string(key) : quoted(key)) + " = ";
  switch (plist_get_node_type(value)) {
    case PLIST_STRING:
      line += "string " + quoted(stringOf(value));
      break;
    case PLIST_DATA: {
      const std::string bytes = dataOf(value);
      line += "data {length = " + std::to_string(bytes.size()) + ", bytes = 0x" + hex(bytes) + "}";
      break;
    }
    case PLIST_UINT:
      line += "integer " + integerText(value);
      break;
    case PLIST_REAL:
      line += "real " + realText(value);
      break;
    case PLIST_BOOLEAN:
      line += plist_bool_val_is_true(value) ? "boolean 1" : "boolean 0";
      break;
    case PLIST_DATE:
      line += "date " + dateText(value);
      break;
    case PLIST_ARRAY:
      line += "array (" + std::to_string(plist_array_get_size(value)) + " items)";
      break;
    case PLIST_DICT:
      line += "dictionary (" + std::to_string(plist_dict_get_size(value)) + " keys)";
      break;
    default:
      line += "other";
      break;
  }
  return line + "\n";
}

}  // namespace ravelnook::defaultstool
