// The serving unit in-process: the host session's seams answer from the
// request being served, the appearance is matched by family, and menus are
// serialised as the host connection carries them.
#include <gtest/gtest.h>

#include "RavelNookFinder/platform/platform.h"
#include "linux/extensionkit/host_session.h"
#include "linux/extensionkit/menu_json.h"
#include "linux/extensionkit/request_server.h"

namespace ravelnook::extensionkit {
namespace {

using nlohmann::json;
using platform::Menu;
using platform::MenuItem;

// Checks a table of current names against both candidates, then one name against a single
// candidate. A name of neither family, a lower-case spelling and no name at all give none, so
// there is no default appearance.
TEST(AppearanceMatch, EachFamilyGivesItsLeaderAndUnknownNamesNothing) {
  const std::string_view names[] = {platform::kAppearanceNameDarkAqua,
                                    platform::kAppearanceNameAqua};
  // Four spellings lead to each candidate: the plain name, the vibrant one and the high-contrast
  // form of both. NSAppearanceNameVibrantLight, for instance, has to give NSAppearanceNameAqua,
  // the plain name of its family.
  const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> cases = {
      {"NSAppearanceNameDarkAqua", "NSAppearanceNameDarkAqua"},
      {"NSAppearanceNameVibrantDark", "NSAppearanceNameDarkAqua"},
      {"NSAppearanceNameAccessibilityHighContrastDarkAqua", "NSAppearanceNameDarkAqua"},
      {"NSAppearanceNameAccessibilityHighContrastVibrantDark", "NSAppearanceNameDarkAqua"},
      {"NSAppearanceNameAqua", "NSAppearanceNameAqua"},
      {"NSAppearanceNameVibrantLight", "NSAppearanceNameAqua"},
      {"NSAppearanceNameAccessibilityHighContrastAqua", "NSAppearanceNameAqua"},
      {"NSAppearanceNameAccessibilityHighContrastVibrantLight", "NSAppearanceNameAqua"},
      {"Dark", std::nullopt},
      {"nsappearancenamedarkaqua", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& [current, expected] : cases) {
    // The name is streamed so that a failing row can be told from the others in the loop; "(none)"
    // stands for the row without a name.
    EXPECT_EQ(bestAppearanceMatch(current, names), expected) << current.value_or("(none)");
  }
  // With Aqua as the only candidate a dark name gives none: the answer is never a name that was
  // not offered, nor the leader of the other family.
  const std::string_view onlyAqua[] = {platform::kAppearanceNameAqua};
  EXPECT_EQ(bestAppearanceMatch("NSAppearanceNameDarkAqua", onlyAqua), std::nullopt);
}

// Builds one item of each shape and compares the whole dump as text, so the order of keys, the
// form of numbers and the keys left out are all part of what is checked.
TEST(MenuJson, ItemsCarryTagsOnlyWithAnActionAndImagesAsBitmapOrSymbol) {
  Menu menu("");
  auto plain = std::make_unique<MenuItem>("Plain", std::nullopt, "");
  plain->setTag(5);  // no action: the tag is not sent
  menu.addItem(std::move(plain));
  menu.addItem(MenuItem::separatorItem());
  auto clickable = std::make_unique<MenuItem>("Go", std::string("clicked:"), "");
  clickable->setTag(3);
  // The image measures 15 by 13 and its representation 30 by 26 pixels. The differing numbers show
  // which of the two each JSON key is taken from: width and height from the image, pixelsWide and
  // pixelsHigh from the representation.
  platform::Image bitmap{{15, 13}, false, {}, std::nullopt};
  bitmap.representations.push_back({30, 26, 120, {15, 13}, {}});
  clickable->setImage(bitmap);
  menu.addItem(std::move(clickable));
  auto parent = std::make_unique<MenuItem>("Sub", std::nullopt, "");
  auto submenu = std::make_unique<Menu>("Sub");
  auto symbolic = std::make_unique<MenuItem>("Symbol", std::nullopt, "");
  // The symbol is given an empty representation here because the next two lines write through the
  // optional, which must hold a value by then.
  platform::Image symbol{{13, 13}, true, {}, platform::SymbolRepresentation{}};
  symbol.symbol->name = "gearshape";
  // A single colour of two components, which the expected text shows as a tint with white 0.25 and
  // alpha 0.5.
  symbol.symbol->configuration = platform::SymbolConfiguration::withPaletteColors({{0.25, 0.5}});
  symbolic->setImage(symbol);
  // The submenu is filled before it is moved into its parent, since the local pointer is null
  // after the move.
  submenu->addItem(std::move(symbolic));
  parent->setSubmenu(std::move(submenu));
  menu.addItem(std::move(parent));

  // Replaces real PNG encoding with a short predictable text. The bitmap is 30 pixels wide, so the
  // bytes are "PNG30", and their Base64 form is the "UE5HMzA=" expected below.
  const auto encoder = [](const platform::BitmapImageRep& rep) {
    return "PNG" + std::to_string(rep.pixelsWide);
  };
  // "Plain" appears without its tag 5, while "Go" has both tag and action. Sizes are written as
  // floating-point numbers (15.0) and pixel counts as integers (30), which a comparison of dumps
  // tells apart.
  EXPECT_EQ(menuToJson(menu, encoder).dump(),
            R"({"title":"","items":[{"title":"Plain"},{"separator":true},)"
            R"({"title":"Go","tag":3,"action":"clicked:","image":{"width":15.0,"height":13.0,)"
            R"("pixelsWide":30,"pixelsHigh":26,"template":false,"png":"UE5HMzA="}},)"
            R"({"title":"Sub","submenu":{"title":"Sub","items":[{"title":"Symbol","image":)"
            R"({"width":13.0,"height":13.0,"template":true,"symbol":"gearshape",)"
            R"("tint":{"white":0.25,"alpha":0.5}}}]}}]})");
}

// Lengths 0 to 6 pass through every remainder of a division by three: one byte left over ends in
// "==", two end in "=", and none needs no padding.
TEST(MenuJson, Base64MatchesTheStandardVectors) {
  const std::pair<const char*, const char*> vectors[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, encoded] : vectors) EXPECT_EQ(base64(plain), encoded);
  // The length is passed because the zero byte would otherwise end the text after its first byte.
  // The bytes ff 00 fe split into the six-bit values 63, 48, 3 and 62, which reach both special
  // characters, "/" and "+".
  EXPECT_EQ(base64(std::string("\xff\x00\xfe", 3)), "/wD+");
}

// Reports, as menu titles, what the host seams answer while it runs, and
// opens a link on every click.
class ReportingPrincipal final : public platform::FinderSync {
 public:
  // Asks the platform accessors at the time of the call and not the session directly, so the
  // titles show what an extension would see while its menu is being built. The kind makes no
  // difference.
  std::unique_ptr<Menu> menuForMenuKind(platform::MenuKind) override {
    auto menu = std::make_unique<Menu>("");
    const std::string_view names[] = {platform::kAppearanceNameDarkAqua,
                                      platform::kAppearanceNameAqua};
    auto& finder = platform::defaultController();
    auto& windows = platform::windowSystem();
    // Selection and target may be absent and are tested before they are read; they then count as 0
    // and "none". The tests compare these exact texts.
    std::vector<std::string> titles = {
        "appearance " +
            platform::sharedApplication().effectiveAppearanceBestMatch(names).value_or("none"),
        "selection " +
            std::to_string(finder.selectedItemURLs() ? finder.selectedItemURLs()->size() : 0),
        "target " + (finder.targetedURL() ? finder.targetedURL()->absoluteString() : "none"),
        "screens " + std::to_string(windows.screenFrames().size()),
        "mouse " + std::to_string(static_cast<int>(windows.mouseLocation().x)),
    };
    for (const auto& title : titles) {
      menu->addItem(std::make_unique<MenuItem>(title, std::nullopt, ""));
    }
    return menu;
  }
  // Puts the sender's tag into the link and asks for activation for tag 1 alone, so a test can
  // produce both values by choosing the tag.
  void clicked(const MenuItem& sender) override {
    auto url = platform::URL::fromString("ravelnook://click?tag=" + std::to_string(sender.tag()));
    platform::sharedWorkspace().open(*url, {sender.tag() == 1});
  }
};

// Gives the titles of a menu reply in item order, so a test can compare them without the
// surrounding JSON.
std::vector<std::string> titlesOf(const std::string& reply) {
  std::vector<std::string> titles;
  const json parsed = json::parse(reply);
  EXPECT_TRUE(parsed.contains("menu")) << reply;
  for (const json& item : parsed["menu"]["items"]) titles.push_back(item["title"]);
  return titles;
}

TEST(RequestServer, TheSeamsAnswerFromTheRequestBeingServedOnly) {
  HostSession session;
  // Declared after the session and therefore destroyed before it, so the installed platform is
  // taken down while the session still exists.
  platform::ScopedPlatform installed(session.compose({}));
  ReportingPrincipal principal;
  RequestServer server(session, principal, nullptr);

  auto lines =
      server.handleLine(R"({"id":1,"op":"menu","kind":1,"selection":["file:///a","file:///b"],)"
                        R"("target":"file:///t/","mouse":[7.9,1],"screens":[[0,0,1,1]],)"
                        R"("appearance":"NSAppearanceNameVibrantDark"})");
  ASSERT_EQ(lines.size(), 1u);
  // The vibrant dark name is matched to DarkAqua, and the mouse position 7.9 becomes 7 because the
  // principal's cast to int cuts off the fraction.
  EXPECT_EQ(titlesOf(lines[0]),
            (std::vector<std::string>{"appearance NSAppearanceNameDarkAqua", "selection 2",
                                      "target file:///t/", "screens 1", "mouse 7"}));
  // Nothing of the previous request lingers in the next one.
  lines = server.handleLine(R"({"id":2,"op":"menu","kind":0})");
  ASSERT_EQ(lines.size(), 1u);
  // The second request names only its kind, so each title falls back to its empty form on the same
  // server and session.
  EXPECT_EQ(titlesOf(lines[0]), (std::vector<std::string>{"appearance none", "selection 0",
                                                          "target none", "screens 0", "mouse 0"}));
}

TEST(RequestServer, OpenLinesComeBeforeTheReplyOfTheirClick) {
  HostSession session;
  platform::ScopedPlatform installed(session.compose({}));
  ReportingPrincipal principal;
  RequestServer server(session, principal, nullptr);
  // Comparing the whole vector fixes both the number of lines and their order: the link opened
  // inside clicked() comes first, the "done" reply last.
  EXPECT_EQ(
      server.handleLine(R"({"id":7,"op":"click","tag":1})"),
      (std::vector<std::string>{R"({"op":"open","url":"ravelnook://click?tag=1","activates":true})",
                                R"({"id":7,"done":true})"}));
  EXPECT_EQ(server.handleLine(R"({"id":8,"op":"click","tag":2})").front(),
            R"({"op":"open","url":"ravelnook://click?tag=2","activates":false})");
  // Besides the empty list, the single line shows that no open line of the earlier clicks is left
  // over for a later reply.
  EXPECT_EQ(server.handleLine(R"({"id":9,"op":"directories"})"),
            (std::vector<std::string>{R"({"id":9,"directoryURLs":[]})"}));
}

}  // namespace
}  // namespace ravelnook::extensionkit
