// The link parser against the links the extension writes and the ones
// anything else might send.
#include "companion/core/link.h"

#include <gtest/gtest.h>

#include "RavelNookFinder/dispatch/link.h"

namespace ravelnook::companion {
namespace {

// Holds parseLink to the link form that dispatch::linkURL writes, with a round trip through both,
// a few hand-written links that must parse, and a table of near misses that must come back as a
// LinkRefusal. Tests that expect success go through this helper. On a refusal it fails the test
// with the link and the reason, then returns an empty ClickLink so that std::get does not throw.
ClickLink parsed(std::string_view text) {
  auto result = parseLink(text);
  EXPECT_TRUE(std::holds_alternative<ClickLink>(result))
      << text << ": " << std::get<LinkRefusal>(result).reason;
  return std::holds_alternative<ClickLink>(result) ? std::get<ClickLink>(result) : ClickLink{};
}

TEST(CompanionLink, ReadsBackEveryPartTheExtensionWrites) {
  dispatch::LinkParts parts;
  parts.action = "zip & go";
  parts.target = "/home/u/My Files";
  // These paths carry what an encoder or parser could easily change: spaces, a newline, the
  // query's own % + & # =, bytes that are not UTF-8, a leading dash and a two-byte letter.
  parts.paths = {"/home/u/a b.txt",      "/home/u/line\nbreak",
                 "/home/u/100%+&#=.txt", std::string("/home/u/\xff\xfe-bytes"),
                 "/home/u/-rf",          "/home/u/caf\xc3\xa9"};
  parts.at = "(812.5, -3.0)";
  parts.token = "tok-EN_1";
  const auto url = dispatch::linkURL(parts);
  // An assertion, because the next line dereferences the URL.
  ASSERT_TRUE(url);
  const ClickLink link = parsed(url->absoluteString());
  EXPECT_EQ(link.action, parts.action);
  EXPECT_EQ(link.target, parts.target);
  EXPECT_EQ(link.paths, parts.paths);
  EXPECT_EQ(link.at, parts.at);
  EXPECT_EQ(link.token, *parts.token);
}

TEST(CompanionLink, AcceptsTheShapesAClickCanHave) {
  const ClickLink background =
      parsed("ravelnook://click?action=openSettings&target=/tmp&at=1,2&token=t");
  // A link with no path item is a click on the background: the list is empty and the link is not
  // refused.
  EXPECT_TRUE(background.paths.empty());
  EXPECT_EQ(background.at, "1,2");
  const ClickLink bare = parsed("ravelnook://click?action=x&token=");
  // The token item must be present but may be empty here. Leaving the item out is one of the
  // refusals below.
  EXPECT_EQ(bare.token, "");
  EXPECT_FALSE(bare.target);
  // A plus stays a plus. Only percent escapes are decoded, so form decoding, which gives "/a b",
  // would name another file.
  EXPECT_EQ(parsed("ravelnook://click?action=x&token=t&path=/a+b").paths.front(), "/a+b");
}

TEST(CompanionLink, RefusesEverythingElse) {
  const char* const cases[] = {
      "",
      "ravelnook:click?action=x&token=t",    // no authority
      "RAVELNOOK://click?action=x&token=t",  // not as the menu writes it
      "ravelnook://Click?action=x&token=t",
      "ravelnook://click/?action=x&token=t",  // a path
      "ravelnook://user@click?action=x&token=t",
      "ravelnook://click:80?action=x&token=t",
      "ravelnook://click",
      "ravelnook://click?",
      "ravelnook://click?action=x&token=t#frag",  // a fragment
      "ravelnook://click?action=x&token=t&",      // an empty item
      "ravelnook://click?&action=x&token=t",
      "ravelnook://click?action&token=t",   // no value
      "ravelnook://click?token=t",          // no action
      "ravelnook://click?action=&token=t",  // empty action
      "ravelnook://click?action=x",         // no token
      "ravelnook://click?action=x&action=y&token=t",
      "ravelnook://click?action=x&token=t&token=t",
      "ravelnook://click?action=x&target=/a&target=/b&token=t",
      "ravelnook://click?action=x&at=1&at=2&token=t",
      "ravelnook://click?action=x&target=relative&token=t",
      "ravelnook://click?action=x&path=relative&token=t",
      "ravelnook://click?action=x&path=&token=t",
      "ravelnook://click?action=x&secret=1&token=t",   // an unknown item
      "ravelnook://click?action=x&token=t&path=/a%2",  // short escape
      "ravelnook://click?action=x&token=t&path=/a%zz",
      "ravelnook://click?action=x&token=t&path=/a%00b",  // NUL
      "ravelnook://click?action=x&token=t&path=/a b",    // raw space
      "ravelnook://click?action=x&token=t&path=/caf\xc3\xa9",
      "ravelnook://click?action=x&token=t&path=/a\nb",
      "ravelnook://click?action=x&token=t&path=/a\"b",
      "ravelnook://click?action=x&token=t&path=/a{b}",
  };
  for (const char* text : cases) {
    EXPECT_TRUE(std::holds_alternative<LinkRefusal>(parseLink(text))) << text;
  }
}

TEST(CompanionLink, ARefusalNeverQuotesTheLink) {
  // The repeated token is what gets the link refused, so the reason concerns the very item whose
  // value must stay out of it.
  const auto result = parseLink("ravelnook://click?action=x&token=SECRETVALUE&token=SECRETVALUE");
  ASSERT_TRUE(std::holds_alternative<LinkRefusal>(result));
  EXPECT_EQ(std::get<LinkRefusal>(result).reason.find("SECRET"), std::string::npos);
}

TEST(CompanionLink, RefusesALinkBeyondTheLimitBeforeReadingIt) {
  std::string text = "ravelnook://click?action=x&token=t&path=/";
  // The link is well formed apart from its size. The prefix is 41 bytes, so the text ends 41 bytes
  // over kMaxLinkBytes and length is the one ground for refusal.
  text.append(kMaxLinkBytes, 'a');
  EXPECT_TRUE(std::holds_alternative<LinkRefusal>(parseLink(text)));
}

}  // namespace
}  // namespace ravelnook::companion
