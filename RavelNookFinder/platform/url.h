// A URL value with the behaviour of Foundation's URL for the parts the
// extension uses. File URLs carry any byte of a path, percent-encoded.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace ravelnook::platform {

class URL final {
 public:
  // fileURLWithPath:isDirectory:. `path` must be absolute; every byte that is
  // not allowed in a URL path is percent-encoded. A directory URL ends with
  // "/" (the root is "file:///").
  static URL fileURLWithPath(std::string_view path, bool isDirectory);

  // URL(string:). Accepts an absolute URL "scheme:rest" whose scheme is
  // letters, digits, "+", "-", "." starting with a letter, and whose other
  // bytes are printable ASCII other than space; percent signs must start a
  // valid escape. Gives none otherwise. For "file:" URLs the authority must
  // be empty or "localhost" and the path must be absolute.
  static std::optional<URL> fromString(std::string_view text);

  const std::string& absoluteString() const { return text_; }
  std::string scheme() const;
  bool isFileURL() const;

  // The percent-decoded path without a trailing "/" (except for "/" itself).
  std::string path() const;
  // The last path component, percent-decoded, without a trailing "/";
  // "/" for the root.
  std::string lastPathComponent() const;
  // The extension of the last component, without its dot: empty when the
  // name has no dot, ends with a dot, or its only dot is the first
  // character (".zip" has none, ".tar.xz" has "xz", "a.b/" has "b").
  std::string pathExtension() const;
  // True when the URL's path ends with "/": the URL itself says it names a
  // directory. No file-system access.
  bool hasDirectoryPath() const;
  // The path as the file system's bytes, or none when the URL is not a file
  // URL or its decoded path holds a NUL byte.
  std::optional<std::string> fileSystemRepresentation() const;

  friend bool operator==(const URL&, const URL&) = default;
  friend auto operator<=>(const URL&, const URL&) = default;

 private:
  explicit URL(std::string text) : text_(std::move(text)) {}
  // The path part of text_ (after the authority), still percent-encoded.
  std::string_view encodedPath() const;

  std::string text_;
};

// The name rules of lastPathComponent and pathExtension, for a path that is
// already decoded (a file-system representation, say): the last component
// without trailing "/" ("/" for the root), and the extension of a name.
// Views into the argument.
std::string_view lastComponentOfDecodedPath(std::string_view decodedPath);
std::string_view extensionOfName(std::string_view name);

// Percent-encodes every byte except the unreserved characters
// (A-Z a-z 0-9 - . _ ~) and the bytes in `keep`.
std::string percentEncode(std::string_view bytes, std::string_view keep);
// Decodes %XX escapes; a "%" that does not start a valid escape is kept as it
// stands. "+" is not a space.
std::string percentDecode(std::string_view text);

}  // namespace ravelnook::platform
