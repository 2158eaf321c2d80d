/*
 * Checks the JSON members that menu and click requests consist of, by parsing them back and
 * comparing values, so that the order of members and the spacing do not matter. The string escaper
 * is checked in the same way, on its own output.
 */
#include "host/core/request_line.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace ravelnook::host::core {
namespace {

// The functions under test give members without the surrounding braces, which are added here;
// malformed text makes parse throw and so fails the test.
nlohmann::json parsedMembers(const std::string& members) {
  return nlohmann::json::parse("{" + members + "}");
}

TEST(RequestLine, MenuRequestCarriesKindSelectionTargetAndAppearance) {
  MenuContext context{kMenuForItems, {"file:///a/x%20y", "file:///a/d/"}, "file:///a/"};
  EXPECT_EQ(parsedMembers(menuRequestMembers(context, "NSAppearanceNameDarkAqua")),
            (nlohmann::json{{"op", "menu"},
                            {"kind", 0},
                            {"selection", {"file:///a/x%20y", "file:///a/d/"}},
                            {"target", "file:///a/"},
                            {"appearance", "NSAppearanceNameDarkAqua"}}));
  // An empty selection and an absent appearance leave their members out altogether: an empty array
  // or a null would make the objects differ.
  MenuContext background{kMenuForContainer, {}, "file:///a/"};
  EXPECT_EQ(parsedMembers(menuRequestMembers(background, std::nullopt)),
            (nlohmann::json{{"op", "menu"}, {"kind", 1}, {"target", "file:///a/"}}));
}

TEST(RequestLine, ClickCarriesTheTagAndTheContextWithoutAppearance) {
  MenuContext context{kMenuForItems, {"file:///x"}, std::nullopt};
  EXPECT_EQ(parsedMembers(clickRequestMembers(context, -3)),
            (nlohmann::json{{"op", "click"}, {"tag", -3}, {"selection", {"file:///x"}}}));
}

TEST(RequestLine, StringsAreEscapedAndInvalidUtf8IsReplaced) {
  struct Case {
    std::string text;
    std::string decoded;
  };
  // Invalid bytes are replaced one by one: ff fe gives two U+FFFD characters, ef bf bd each.
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"q\"b\\s", "q\"b\\s"},
      {std::string("c\x01\n\t\x1f", 5), std::string("c\x01\n\t\x1f", 5)},
      {"Ünï ✓", "Ünï ✓"},
      {"bad\xff\xfe", "bad\xef\xbf\xbd\xef\xbf\xbd"},
  };
  for (const Case& c : cases) {
    std::string out;
    appendJsonString(out, c.text);
    EXPECT_EQ(nlohmann::json::parse(out).get<std::string>(), c.decoded) << out;
  }
}

}  // namespace
}  // namespace ravelnook::host::core
