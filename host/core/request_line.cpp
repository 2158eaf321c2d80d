/*
 * Encodes menu and click requests as runs of JSON members without the enclosing braces. Both
 * builders reserve space from the selection's size, write "op" and their own members, and let
 * appendCommon add what the two share. Strings go through appendJsonString, which copies a plain
 * one whole after a single scan and hands any other to appendValid as valid UTF-8.
 */
#include "host/core/request_line.h"

#include <glib.h>

namespace ravelnook::host::core {
namespace {

// The bytes a JSON string cannot hold as they are, and those that may start
// an invalid UTF-8 sequence, which need a closer look.
struct ByteClasses final {
  // Indexed by unsigned byte value. A true entry only sends the string down the slower path, where
  // a valid "é" still passes unescaped.
  bool special[256] = {};
  constexpr ByteClasses() {
    for (int c = 0; c < 0x20; ++c) special[c] = true;
    special[static_cast<unsigned char>('"')] = special[static_cast<unsigned char>('\\')] = true;
    for (int c = 0x80; c < 0x100; ++c) special[c] = true;
  }
};
constexpr ByteClasses kClasses;

// Appends valid UTF-8 `text`, escaping what JSON requires.
void appendValid(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;  // UTF-8 bytes pass as they are
    // Copies the plain run before this byte in one go; start then marks the next run, so the
    // append after the loop takes the tail.
    out.append(text, start, i - start);
    start = i + 1;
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
      default:
        out += "\\u00";
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0xf]);
    }
  }
  out.append(text, start);
}

void appendCommon(std::string& out, const MenuContext& context) {
  // Only a menu for items carries a selection, written as an array even when it is empty.
  if (context.kind == kMenuForItems) {
    out += ",\"selection\":[";
    bool first = true;
    for (const std::string& url : context.selection) {
      if (!first) out.push_back(',');
      first = false;
      appendJsonString(out, url);
    }
    out.push_back(']');
  }
  if (context.target) {
    out += ",\"target\":";
    appendJsonString(out, *context.target);
  }
}

std::size_t estimatedSize(const MenuContext& context) {
  // A reservation, not a limit: the 3 covers a URL's quotes and comma, so two URLs of 20 bytes
  // give 128 + 23 + 23 = 174.
  std::size_t size = 128;
  for (const std::string& url : context.selection) size += url.size() + 3;
  return size;
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
  out.push_back('"');
  // File URLs are plain ASCII (GIO escapes everything else): one pass finds
  // that nothing needs escaping.
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t i = 0;
  while (i < text.size() && !kClasses.special[bytes[i]]) ++i;
  if (i == text.size()) {
    out.append(text);
  } else if (g_utf8_validate_len(text.data(), text.size(), nullptr)) {
    appendValid(out, text);
  } else {
    g_autofree char* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    appendValid(out, valid);
  }
  out.push_back('"');
}

std::string menuRequestMembers(const MenuContext& context,
                               const std::optional<std::string>& appearance) {
  std::string out;
  out.reserve(estimatedSize(context));
  out += "\"op\":\"menu\",\"kind\":";
  out += std::to_string(context.kind);
  appendCommon(out, context);
  if (appearance) {
    out += ",\"appearance\":";
    appendJsonString(out, *appearance);
  }
  return out;
}

std::string clickRequestMembers(const MenuContext& context, long long tag) {
  std::string out;
  out.reserve(estimatedSize(context));
  out += "\"op\":\"click\",\"tag\":";
  out += std::to_string(tag);
  appendCommon(out, context);
  return out;
}

}  // namespace ravelnook::host::core
