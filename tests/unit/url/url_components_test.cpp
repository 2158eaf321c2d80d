// URLComponents: the link's query encoding.
#include "RavelNookFinder/platform/url_components.h"

#include <gtest/gtest.h>

namespace ravelnook::platform {
namespace {

TEST(URLComponents, EscapesEverythingButUnreservedAndSlash) {
  // A bare & or = inside a value would split it, and a bare # would end the query. A bare + would
  // be read as a space by form decoders. The two bytes of the last value are escaped one by one,
  // C3 A4 to %C3%A4.
  URLComponents components{
      "ravelnook", "click", {{"action", "a b&c=d#e%f+g/h~i.j_k-l"}, {"path", "\xC3\xA4"}}};
  auto url = components.url();
  ASSERT_TRUE(url);
  EXPECT_EQ(url->absoluteString(),
            "ravelnook://click?action=a%20b%26c%3Dd%23e%25f%2Bg/h~i.j_k-l&path=%C3%A4");
}

TEST(URLComponents, EveryByteSurvivesSplittingAndDecoding) {
  std::string everyByte;
  for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
  URLComponents components{"ravelnook", "click", {{everyByte, everyByte}, {"", ""}}};
  auto url = components.url();
  ASSERT_TRUE(url);
  const std::string& text = url->absoluteString();
  const std::string query = text.substr(text.find('?') + 1);
  const std::size_t amp = query.find('&');
  // A second & would mean that a byte of the name or value went out unescaped. An escaped =
  // likewise makes the first bare = the separator.
  ASSERT_EQ(query.find('&', amp + 1), std::string::npos);
  const std::string first = query.substr(0, amp);
  EXPECT_EQ(percentDecode(first.substr(0, first.find('='))), everyByte);
  EXPECT_EQ(percentDecode(first.substr(first.find('=') + 1)), everyByte);
  // An item with an empty name and value still leaves its = behind.
  EXPECT_EQ(query.substr(amp + 1), "=");
}

TEST(URLComponents, NoURLFromABadSchemeOrHost) {
  EXPECT_FALSE((URLComponents{"", "click", {}}.url()));
  EXPECT_FALSE((URLComponents{"1x", "click", {}}.url()));
  EXPECT_FALSE((URLComponents{"ravel nook", "click", {}}.url()));
  // A bare slash would end the host and begin a path.
  EXPECT_FALSE((URLComponents{"ravelnook", "cl/ick", {}}.url()));
  EXPECT_FALSE((URLComponents{"ravelnook", "cl ick", {}}.url()));
  EXPECT_EQ((URLComponents{"ravelnook", "click", {}}.url()->absoluteString()), "ravelnook://click");
}

}  // namespace
}  // namespace ravelnook::platform
