// URLComponents: the link text from a scheme, a host and query items.
#include "RavelNookFinder/platform/url_components.h"

namespace ravelnook::platform {
namespace {

bool isAsciiAlnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool isValidScheme(std::string_view scheme) {
  const bool startsWithLetter = !scheme.empty() && isAsciiAlnum(scheme.front()) &&
                                !(scheme.front() >= '0' && scheme.front() <= '9');
  if (!startsWithLetter) return false;
  for (char c : scheme) {
    if (!isAsciiAlnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// A registered name: unreserved characters and sub-delimiters only. A host
// that would need escapes cannot form the link.
bool isValidHost(std::string_view host) {
  constexpr std::string_view kSubDelimiters = "!$&'()*+,;=";
  for (char c : host) {
    const bool unreserved = isAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
    if (!unreserved && kSubDelimiters.find(c) == std::string_view::npos) return false;
  }
  return true;
}

// Names and values keep only the unreserved characters and "/": everything
// that could end a pair or be read as a space is escaped.
std::string encodeQueryPart(std::string_view part) { return percentEncode(part, "/"); }

}  // namespace

std::optional<URL> URLComponents::url() const {
  if (!isValidScheme(scheme) || !isValidHost(host)) return std::nullopt;
  std::string text = scheme + "://" + host;
  for (std::size_t i = 0; i < queryItems.size(); ++i) {
    text += i == 0 ? '?' : '&';
    text += encodeQueryPart(queryItems[i].name);
    text += '=';
    text += encodeQueryPart(queryItems[i].value);
  }
  return URL::fromString(text);
}

}  // namespace ravelnook::platform
