/*
 * Reads a click link into its fields, or refuses it whole at the first thing that does not fit.
 * parseLink() checks length and prefix, cuts the query at each "&", and only then decodes names
 * and values, so an encoded "%26" inside a path does not split it. It judges shape alone: whether
 * the token is right and the action exists is left to the caller.
 */
#include "companion/core/link.h"

#include "RavelNookFinder/text/input_rules.h"

namespace ravelnook::companion {
namespace {

constexpr std::string_view kPrefix = "ravelnook://click?";

// A character that may stand unescaped in a URL query (RFC 3986), other
// than the "&" and "=" that give the query its shape.
bool isQueryCharacter(char c) {
  // A raw "=" inside a value is refused as well: "path=/a=b" fails, and the second "=" has to come
  // as "%3D".
  if (c == '&' || c == '=') return false;
  return text::isUnreserved(c) || text::isSubDelimiter(c) || c == ':' || c == '@' || c == '/' ||
         c == '?';
}

// Percent-decodes one name or value; none when it holds a character that
// may not stand raw, a malformed escape or an encoded NUL.
std::optional<std::string> decode(std::string_view encoded) {
  std::string out;
  out.reserve(encoded.size());
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    const char c = encoded[i];
    if (c == '%') {
      // Both digits must lie inside the text: for "%4" the size is 2 and 0 + 2 reaches it, so the
      // escape is refused; "%41" has size 3 and gives 0x41, "A".
      if (i + 2 >= encoded.size()) return std::nullopt;
      const int high = text::hexDigitValue(encoded[i + 1]);
      const int low = text::hexDigitValue(encoded[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      const char byte = static_cast<char>(high << 4 | low);
      // A NUL would cut the value short wherever it is later used as a C string, so the path
      // checked and the path used could differ.
      if (byte == '\0') return std::nullopt;
      out.push_back(byte);
      i += 2;
    } else if (isQueryCharacter(c)) {
      out.push_back(c);
    } else {
      return std::nullopt;
    }
  }
  return out;
}

LinkRefusal refuse(std::string reason) { return LinkRefusal{std::move(reason)}; }

}  // namespace

std::variant<ClickLink, LinkRefusal> parseLink(std::string_view link) {
  if (link.size() > kMaxLinkBytes) return refuse("the link is too long");
  if (!link.starts_with(kPrefix)) {
    return refuse("the link does not begin with " + std::string(kPrefix));
  }
  std::string_view query = link.substr(kPrefix.size());
  if (query.empty()) return refuse("the link has no query");

  ClickLink parsed;
  bool haveAction = false;
  bool haveToken = false;
  // `start` may equal the size so that a trailing "&" is noticed: in "action=a&" (9 bytes) the
  // second round starts at 9, finds an empty pair and refuses the link.
  for (std::size_t start = 0; start <= query.size();) {
    std::size_t end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    const std::string_view pair = query.substr(start, end - start);
    start = end + 1;

    const std::size_t equals = pair.find('=');
    if (pair.empty() || equals == std::string_view::npos) {
      return refuse("the link's query holds an item without a value");
    }
    // Names are decoded before they are compared, so "%61ction" counts as "action" and cannot slip
    // a second one past the duplicate test.
    const auto name = decode(pair.substr(0, equals));
    const auto value = decode(pair.substr(equals + 1));
    if (!name || !value) return refuse("the link holds a character or escape a link may not hold");

    if (*name == "action") {
      if (haveAction) return refuse("the link names more than one action");
      if (value->empty()) return refuse("the link's action is empty");
      parsed.action = *value;
      haveAction = true;
    } else if (*name == "token") {
      // A flag is needed because "token=" is accepted here: an empty string cannot show whether a
      // token was given.
      if (haveToken) return refuse("the link holds more than one token");
      parsed.token = *value;
      haveToken = true;
    } else if (*name == "target") {
      if (parsed.target) return refuse("the link names more than one target folder");
      if (!value->starts_with('/'))
        return refuse("the link's target folder is not an absolute path");
      parsed.target = *value;
    } else if (*name == "path") {
      if (!value->starts_with('/')) return refuse("a path in the link is not absolute");
      parsed.paths.push_back(*value);
    } else if (*name == "at") {
      // "at=" stores an empty string, which still counts as a click point, so a second one is
      // refused.
      if (parsed.at) return refuse("the link holds more than one click point");
      parsed.at = *value;
    } else {
      return refuse("the link holds an item the menu never sends");
    }
    if (end == query.size()) break;
  }
  if (!haveAction) return refuse("the link names no action");
  if (!haveToken) return refuse("the link carries no token");
  return parsed;
}

}  // namespace ravelnook::companion
