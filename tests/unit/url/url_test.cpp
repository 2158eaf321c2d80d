// URL: Foundation's rules for file URLs and their path components.
#include "RavelNookFinder/platform/url.h"

#include <gtest/gtest.h>

namespace ravelnook::platform {
namespace {

// EXPECT_TRUE records a failure but lets the test go on, so the root folder stands in for a URL
// that did not parse and the caller never reads an empty optional.
URL parsed(std::string_view text) {
  auto url = URL::fromString(text);
  EXPECT_TRUE(url) << text;
  return url.value_or(URL::fileURLWithPath("/", true));
}

TEST(URL, PathComponentsFollowFoundation) {
  struct Case {
    const char* url;
    const char* path;
    const char* last;
    const char* extension;
    bool directory;
  };
  // The extension follows the last dot of the last component, unless that dot is its first or last
  // character: .zip and "a." have none, .tar.xz has xz. A trailing slash marks a directory but is
  // dropped from the path, except for the root. Escapes are decoded once, so a%25b gives a%b.
  const Case cases[] = {
      {"file:///", "/", "/", "", true},
      {"file:///home/u/a.jpg", "/home/u/a.jpg", "a.jpg", "jpg", false},
      {"file:///home/u/Photos/", "/home/u/Photos", "Photos", "", true},
      {"file:///d/.zip", "/d/.zip", ".zip", "", false},
      {"file:///d/.tar.xz", "/d/.tar.xz", ".tar.xz", "xz", false},
      {"file:///d/a.", "/d/a.", "a.", "", false},
      {"file:///d/archive.tar.gz", "/d/archive.tar.gz", "archive.tar.gz", "gz", false},
      {"file:///d/a.b/", "/d/a.b", "a.b", "b", true},
      {"file:///d/noext", "/d/noext", "noext", "", false},
      {"file:///d/My%20Files/a%25b.JPG", "/d/My Files/a%b.JPG", "a%b.JPG", "JPG", false},
      {"file:///d/%C3%84rchiv.ZIP", "/d/\xC3\x84rchiv.ZIP", "\xC3\x84rchiv.ZIP", "ZIP", false},
      {"file://localhost/d/x.pdf", "/d/x.pdf", "x.pdf", "pdf", false},
      {"file:///d/x.pdf?query#frag", "/d/x.pdf", "x.pdf", "pdf", false},
  };
  for (const Case& c : cases) {
    const URL url = parsed(c.url);
    EXPECT_EQ(url.path(), c.path) << c.url;
    EXPECT_EQ(url.lastPathComponent(), c.last) << c.url;
    EXPECT_EQ(url.pathExtension(), c.extension) << c.url;
    EXPECT_EQ(url.hasDirectoryPath(), c.directory) << c.url;
    EXPECT_TRUE(url.isFileURL()) << c.url;
  }
}

TEST(URL, FileURLWithPathRoundTripsEveryByte) {
  std::string everyByte = "/";
  // NUL is left out because a file system path cannot hold it, and the slash because it already
  // leads the path.
  for (int b = 1; b < 256; ++b) {
    if (b != '/') everyByte += static_cast<char>(b);
  }
  for (const std::string& path :
       {std::string("/"), std::string("/a b/c%d"), everyByte, std::string("/d/\xFF\xFE not utf-8"),
        std::string("/x/?#[]@!$&'()*+,;=")}) {
    const URL url = URL::fileURLWithPath(path, false);
    EXPECT_EQ(url.path(), path);
    EXPECT_EQ(url.fileSystemRepresentation(), path);
    // The text is a URL the parser takes back.
    auto reparsed = URL::fromString(url.absoluteString());
    ASSERT_TRUE(reparsed) << url.absoluteString();
    EXPECT_EQ(reparsed->path(), path);
  }
  EXPECT_EQ(URL::fileURLWithPath("/a b/ä", false).absoluteString(), "file:///a%20b/%C3%A4");
}

TEST(URL, DirectoryURLsEndWithASlash) {
  EXPECT_EQ(URL::fileURLWithPath("/", true).absoluteString(), "file:///");
  EXPECT_EQ(URL::fileURLWithPath("/home/u", true).absoluteString(), "file:///home/u/");
  // A path that already ends in a slash does not get a second one.
  EXPECT_EQ(URL::fileURLWithPath("/home/u/", true).absoluteString(), "file:///home/u/");
  EXPECT_TRUE(URL::fileURLWithPath("/home/u", true).hasDirectoryPath());
  EXPECT_EQ(URL::fileURLWithPath("/home/u", true).path(), "/home/u");
}

TEST(URL, FileSystemRepresentationIsNoneForANulByteOrAnotherScheme) {
  // %00 decodes to a NUL, where a C string ends, so the system would see /d/a instead of the whole
  // name.
  EXPECT_FALSE(parsed("file:///d/a%00b").fileSystemRepresentation());
  EXPECT_FALSE(parsed("https://example.com/a").fileSystemRepresentation());
  // The scheme is compared without regard to case.
  EXPECT_EQ(parsed("FILE:///d/a").fileSystemRepresentation(), "/d/a");
}

TEST(URL, FromStringRejectsWhatIsNotAnAbsoluteURL) {
  // These lack a scheme or have a malformed one, hold a raw byte that needs escaping (space, DEL,
  // non-ASCII), break off or misspell an escape, name a host other than localhost, or give a file
  // URL without an absolute path.
  for (const char* text : {"", "/d/a", "file", "1file:///a", "fi le:///a", "file:///a b",
                           "file:///a%2", "file:///a%g0", "file://host/a", "file:relative",
                           "file://", "file:///\x7F", "file:///\xC3\xA4"}) {
    EXPECT_FALSE(URL::fromString(text)) << text;
  }
  for (const char* text : {"file:///a", "file://LOCALHOST/a", "file:/a",
                           "ravelnook://click?action=x", "mailto:someone@example.com"}) {
    EXPECT_TRUE(URL::fromString(text)) << text;
  }
}

TEST(URL, PercentCodingRoundTrips) {
  EXPECT_EQ(percentEncode("a b&c/d~", "/"), "a%20b%26c/d~");
  // Decoding is lenient where fromString is strict: %zz and the final % stay as they are, while
  // %2f becomes a slash although its hex digit is in lower case.
  EXPECT_EQ(percentDecode("a%20b%2fc%zz%"), "a b/c%zz%");
  // Turning a plus into a space belongs to form encoding, not to percent-decoding.
  EXPECT_EQ(percentDecode("a+b"), "a+b");
}

}  // namespace
}  // namespace ravelnook::platform
