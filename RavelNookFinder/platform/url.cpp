// URL with Foundation's rules for file URLs and their path components.
//
// A URL is kept as its absolute text. Everything the extension asks of it
// (path, last component, extension, directory form) is derived from the
// percent-encoded path part of that text, so a URL built from any path, or
// received from the host, answers the same way.
#include "RavelNookFinder/platform/url.h"

#include <algorithm>
#include <cstdint>

#include "RavelNookFinder/text/input_rules.h"

namespace ravelnook::platform {
namespace {

// The bytes Foundation leaves unescaped in a URL path besides the
// unreserved characters: "/", the sub-delimiters, ":" and "@".
constexpr std::string_view kPathAllowed = "/!$&'()*+,;=:@";

using text::hexDigitValue;
using text::isUnreserved;

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Every byte printable ASCII other than space, and every "%" the start of a
// two-digit escape.
bool hasValidUrlBytes(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte <= 0x20 || byte >= 0x7F) return false;
    if (text[i] == '%') {
      if (i + 2 >= text.size()) return false;
      if (hexDigitValue(text[i + 1]) < 0 || hexDigitValue(text[i + 2]) < 0) return false;
    }
  }
  return true;
}

// The text after "scheme:" split into authority (when "//" starts it) and
// path; the query and fragment are not part of either.
struct Parts {
  bool hasAuthority = false;
  std::string_view authority;
  std::string_view path;
};

// The position of the first byte of `text` that `stop` accepts, or its size.
// Used for the authority, which ends at the first of three bytes: a plain
// scan with an inlined test, where find_first_of would search the set for
// every byte.
template <typename Stop>
std::size_t scanUntil(std::string_view text, Stop stop) {
  std::size_t i = 0;
  while (i < text.size() && !stop(text[i])) ++i;
  return i;
}

Parts splitAfterScheme(std::string_view rest) {
  Parts parts;
  if (rest.starts_with("//")) {
    parts.hasAuthority = true;
    rest.remove_prefix(2);
    const std::size_t end =
        scanUntil(rest, [](char c) { return c == '/' || c == '?' || c == '#'; });
    parts.authority = rest.substr(0, end);
    rest.remove_prefix(end);
  }
  // The path runs to the query or the fragment: two byte searches, which
  // are far cheaper than a scan over a long path.
  parts.path = rest.substr(0, std::min(rest.find('?'), rest.find('#')));
  return parts;
}

// The path with its trailing "/" characters removed, keeping a lone "/".
std::string_view withoutTrailingSlashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

}  // namespace

std::string percentEncode(std::string_view bytes, std::string_view keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(bytes.size());
  for (char c : bytes) {
    if (isUnreserved(c) || keep.find(c) != std::string_view::npos) {
      encoded += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0xF];
    }
  }
  return encoded;
}

std::string percentDecode(std::string_view text) {
  // Most paths hold no escape at all.
  if (text.find('%') == std::string_view::npos) return std::string(text);
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hexDigitValue(text[i + 1]);
      const int low = hexDigitValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        decoded += static_cast<char>((high << 4) | low);
        i += 2;
        continue;
      }
    }
    decoded += text[i];
  }
  return decoded;
}

URL URL::fileURLWithPath(std::string_view path, bool isDirectory) {
  // Without a working directory to resolve against, a relative path is taken
  // from the root.
  std::string text = "file://";
  if (!path.starts_with('/')) text += '/';
  text += percentEncode(path, kPathAllowed);
  if (isDirectory && !text.ends_with('/')) text += '/';
  return URL(std::move(text));
}

std::optional<URL> URL::fromString(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  if (!text::isValidScheme(text.substr(0, colon))) return std::nullopt;
  if (!hasValidUrlBytes(text)) return std::nullopt;
  if (equalsIgnoringAsciiCase(text.substr(0, colon), "file")) {
    const Parts parts = splitAfterScheme(text.substr(colon + 1));
    if (parts.hasAuthority && !parts.authority.empty() &&
        !equalsIgnoringAsciiCase(parts.authority, "localhost")) {
      return std::nullopt;
    }
    if (!parts.path.starts_with('/')) return std::nullopt;
  }
  return URL(std::string(text));
}

std::string URL::scheme() const { return text_.substr(0, text_.find(':')); }

bool URL::isFileURL() const { return equalsIgnoringAsciiCase(scheme(), "file"); }

std::string_view URL::encodedPath() const {
  const std::size_t colon = text_.find(':');
  if (colon == std::string::npos) return {};
  return splitAfterScheme(std::string_view(text_).substr(colon + 1)).path;
}

std::string URL::path() const {
  std::string decoded = percentDecode(encodedPath());
  if (decoded.size() > 1 && decoded.back() == '/') decoded.pop_back();
  return decoded;
}

std::string_view lastComponentOfDecodedPath(std::string_view decodedPath) {
  const std::string_view trimmed = withoutTrailingSlashes(decodedPath);
  if (trimmed == "/") return trimmed;
  const std::size_t slash = trimmed.rfind('/');
  return slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string_view extensionOfName(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // No dot, a dot at the end, or a leading dot that is the only one (".zip"
  // is a hidden file's name, not an extension).
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return {};
  return name.substr(dot + 1);
}

std::string URL::lastPathComponent() const {
  // The last component of the decoded path. A path without escapes decodes
  // to itself, so its component is taken without a decoded copy.
  const std::string_view encoded = encodedPath();
  if (encoded.find('%') == std::string_view::npos) {
    return std::string(lastComponentOfDecodedPath(encoded));
  }
  return std::string(lastComponentOfDecodedPath(percentDecode(encoded)));
}

std::string URL::pathExtension() const { return std::string(extensionOfName(lastPathComponent())); }

bool URL::hasDirectoryPath() const { return encodedPath().ends_with('/'); }

std::optional<std::string> URL::fileSystemRepresentation() const {
  if (!isFileURL()) return std::nullopt;
  std::string fsPath = path();
  if (fsPath.find('\0') != std::string::npos) return std::nullopt;
  return fsPath;
}

}  // namespace ravelnook::platform
