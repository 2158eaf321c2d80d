// URLComponents with query items, as the link builder uses them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "RavelNookFinder/platform/url.h"

namespace ravelnook::platform {

struct URLQueryItem final {
  std::string name;
  std::string value;
  friend bool operator==(const URLQueryItem&, const URLQueryItem&) = default;
};

struct URLComponents final {
  std::string scheme;
  std::string host;
  std::vector<URLQueryItem> queryItems;

  // The URL "scheme://host?name=value&…". Names and values escape every byte
  // except the unreserved characters and "/", so "&", "=", "#", "%", "+",
  // spaces, controls and non-ASCII bytes are all percent-encoded: splitting
  // the query at "&", each pair at its first "=", and percent-decoding gives
  // back every name and value exactly. None when the scheme or host cannot
  // form a URL.
  std::optional<URL> url() const;
};

}  // namespace ravelnook::platform
