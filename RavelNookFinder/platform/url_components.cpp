// URLComponents: the link text from a scheme, a host and query items.
#include "RavelNookFinder/platform/url_components.h"

#include "RavelNookFinder/text/input_rules.h"

namespace ravelnook::platform {
namespace {

// A registered name: unreserved characters and sub-delimiters only. A host
// that would need escapes cannot form the link.
bool isValidHost(std::string_view host) {
  for (char c : host) {
    if (!text::isUnreserved(c) && !text::isSubDelimiter(c)) return false;
  }
  return true;
}

// Names and values keep only the unreserved characters and "/": everything
// that could end a pair or be read as a space is escaped.
std::string encodeQueryPart(std::string_view part) { return percentEncode(part, "/"); }

}  // namespace

std::optional<URL> URLComponents::url() const {
  if (!text::isValidScheme(scheme) || !isValidHost(host)) return std::nullopt;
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
