// The extension process over its real pipes: the built-in menu, a published
// description through the whole chain, menu kinds, the click point, and the
// links a click opens, decoded the way the companion decodes them.
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

#include "tests/runtime/runtime_support.h"

namespace ravelnook::runtimetest {
namespace {

using nlohmann::json;
using Query = std::vector<std::pair<std::string, std::string>>;

// Entries with onBackground true also show for selected items; those with false show for items
// only. The filters differ on purpose: onlyKind, onlyKinds, onlyFolders and none at all, so each
// selection below leaves a different set.
constexpr const char* kDescription = R"([
  {"title": "Compress", "action": "compress", "onBackground": false, "minItems": 1},
  {"title": "-", "onBackground": false},
  {"title": "Images", "onBackground": false, "onlyKind": "image", "children": [
    {"title": "Rotate", "action": "rotate", "onBackground": false, "symbol": "arrow.clockwise"},
    {"title": "-", "onBackground": false},
    {"title": "Flip", "action": "flip", "onBackground": false}]},
  {"title": "Open Folder", "action": "openFolder", "onBackground": false, "onlyFolders": true},
  {"title": "Documents", "action": "docs", "onBackground": false, "onlyKinds": ["pdf", "image"]},
  {"title": "Remove Quarantine", "action": "removeQuarantine", "onBackground": false},
  {"title": "New File Here", "action": "newFile", "onBackground": true},
  {"title": "RavelNook Settings…", "action": "openSettings", "symbol": "gearshape",
   "onBackground": true}
])";

// The menu as lines: "Title#tag" for clickable items, "Title>" for
// submenus (their items follow, indented), "-" for separators.
void flatten(const json& menu, std::vector<std::string>& out, const std::string& indent = "") {
  // Walks the menu depth first, so lines come out in display order. The separator test comes first
  // because separators have no title to read, and at() throws if an expected key is absent.
  for (const json& item : menu.at("items")) {
    if (item.value("separator", false)) {
      out.push_back(indent + "-");
    } else if (item.contains("submenu")) {
      out.push_back(indent + item.at("title").get<std::string>() + ">");
      EXPECT_FALSE(item.contains("tag"));
      flatten(item.at("submenu"), out, indent + "  ");
    } else {
      EXPECT_EQ(item.at("action"), "clicked:");
      out.push_back(indent + item.at("title").get<std::string>() + "#" +
                    std::to_string(item.at("tag").get<long long>()));
    }
  }
}

// Wraps one connection to the extension. tree_ must stay declared before connection_, whose
// options are built from it.
class ExtensionProcess : public ::testing::Test {
 protected:
  ExtensionProcess() : connection_(extensionOptions(tree_)) {}

  // Takes the request by value because it adds the op. Building a menu must never open a link, so
  // that is checked for each menu a test asks for.
  json menu(json request) {
    request["op"] = "menu";
    host::Exchange exchange = connection_.send(request);
    EXPECT_TRUE(exchange.ok()) << exchange.error;
    EXPECT_TRUE(exchange.opens.empty());
    EXPECT_TRUE(exchange.reply.contains("menu")) << exchange.reply.dump();
    return exchange.reply.value("menu", json::object());
  }
  std::vector<std::string> menuLines(json request) {
    std::vector<std::string> lines;
    flatten(menu(std::move(request)), lines);
    return lines;
  }
  // Returns the links opened by the click. The context holds the selection and target at the
  // moment of the click, which are sent again because the link is built from them and not from the
  // menu request. The reply says done even if the tag matches no action, so callers must look at
  // the returned list.
  std::vector<host::OpenLine> click(long long tag, json context = json::object()) {
    context["op"] = "click";
    context["tag"] = tag;
    host::Exchange exchange = connection_.send(context);
    EXPECT_TRUE(exchange.ok()) << exchange.error;
    EXPECT_EQ(exchange.reply.value("done", false), true) << exchange.reply.dump();
    return exchange.opens;
  }
  json itemsRequest(const std::vector<std::string>& urls) {
    return json{{"kind", 0}, {"selection", urls}, {"target", fileURL(tree_.root(), true)}};
  }

  TempTree tree_;
  host::ExtensionConnection connection_;
};

TEST_F(ExtensionProcess, WithNothingPublishedTheBuiltInEntryAppearsWithItsIcon) {
  const std::string file = tree_.file("a.txt");
  for (const json& request : {itemsRequest({fileURL(file)}),
                              json{{"kind", 1}, {"target", fileURL(tree_.root(), true)}}}) {
    const json shown = menu(request);
    EXPECT_EQ(shown["title"], "");
    ASSERT_EQ(shown["items"].size(), 1u) << shown.dump();
    const json& item = shown["items"][0];
    EXPECT_EQ(item["title"], "RavelNook Settings…");
    EXPECT_EQ(item["tag"], 0);
    ASSERT_TRUE(item.contains("image")) << item.dump();
    const json& image = item["image"];
    // The image holds two pixels per point in each direction, so width and height are the display
    // size and not the bitmap size.
    EXPECT_EQ(image["pixelsWide"].get<double>(), 2 * image["width"].get<double>());
    EXPECT_EQ(image["pixelsHigh"].get<double>(), 2 * image["height"].get<double>());
    EXPECT_EQ(image["png"].get<std::string>().rfind("iVBORw0KGgo", 0), 0u);  // PNG signature
  }
  // Tag 0 here belongs to the background menu, the last one the loop asked for.
  const auto opens = click(0);
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(decodeQuery(opens[0].url).front(),
            (std::pair<std::string, std::string>{"action", "openSettings"}));
  EXPECT_TRUE(opens[0].activates);
}

TEST_F(ExtensionProcess, APublishedDescriptionIsShownByKindAndCount) {
  publish(tree_, kDescription);
  const std::string image = tree_.file("photo.jpg");
  const std::string pdf = tree_.file("paper.pdf");
  const std::string folder = tree_.folder("Folder");
  const std::string other = tree_.file("notes.xyz");

  // Tags count clickable entries only, in display order and through submenus: Compress is 0, the
  // separator and the Images title take none, Rotate is 1, Flip 2 and Documents 3.
  EXPECT_EQ(menuLines(itemsRequest({fileURL(image)})),
            (std::vector<std::string>{"Compress#0", "-", "Images>", "  Rotate#1", "  -", "  Flip#2",
                                      "Documents#3", "New File Here#4", "RavelNook Settings…#5"}));
  // A folder is neither an image nor a PDF, so Images and Documents drop out, and Open Folder
  // moves up to tag 1.
  EXPECT_EQ(menuLines(itemsRequest({fileURL(folder, true)})),
            (std::vector<std::string>{"Compress#0", "-", "Open Folder#1", "New File Here#2",
                                      "RavelNook Settings…#3"}));
  // A kind filter must hold for the whole selection. The PDF rules out Images, while Documents
  // accepts both files.
  EXPECT_EQ(menuLines(itemsRequest({fileURL(image), fileURL(pdf)})),
            (std::vector<std::string>{"Compress#0", "-", "Documents#1", "New File Here#2",
                                      "RavelNook Settings…#3"}));
  // One file of another kind is enough to hide Documents, although the PDF alone would show it.
  EXPECT_EQ(
      menuLines(itemsRequest({fileURL(pdf), fileURL(other)})),
      (std::vector<std::string>{"Compress#0", "-", "New File Here#1", "RavelNook Settings…#2"}));
  EXPECT_EQ(menuLines(json{{"kind", 1}, {"target", fileURL(folder, true)}}),
            (std::vector<std::string>{"New File Here#0", "RavelNook Settings…#1"}));

  // The tags index the actions of the latest menu.
  menu(itemsRequest({fileURL(image)}));
  // Tag 2 is Flip in the image menu but did not exist in the background menu asked for before it,
  // so this fails if the actions of an older menu are kept.
  const auto opens = click(2, itemsRequest({fileURL(image)}));
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(decodeQuery(opens[0].url).front().second, "flip");
  EXPECT_FALSE(opens[0].activates);
}

TEST_F(ExtensionProcess, AQuarantineMarkOnAnySelectedItemShowsRemoveQuarantine) {
  publish(tree_, kDescription);
  const std::string downloaded = tree_.file("downloaded.pdf");
  const std::string plain = tree_.file("plain.pdf");
  const std::string mark = "0083;00000000;Safari;";
  // Not every file system stores user attributes. Without the mark there is nothing to test, so
  // the test is skipped rather than failed.
  if (setxattr(downloaded.c_str(), "user.com.apple.quarantine", mark.data(), mark.size(), 0) != 0) {
    GTEST_SKIP() << "this file system keeps no user attributes: " << strerror(errno);
  }
  const std::vector<std::string> marked = {"Compress#0",      "-",
                                           "Documents#1",     "Remove Quarantine#2",
                                           "New File Here#3", "RavelNook Settings…#4"};
  EXPECT_EQ(menuLines(itemsRequest({fileURL(downloaded)})), marked);
  // One marked item is enough here, unlike the kind filters, which need every item to match.
  EXPECT_EQ(menuLines(itemsRequest({fileURL(plain), fileURL(downloaded)})), marked);
  // The description puts no filter on Remove Quarantine, so it is the action itself that hides the
  // entry for an unmarked file, and the later tags move down by one.
  EXPECT_EQ(menuLines(itemsRequest({fileURL(plain)})),
            (std::vector<std::string>{"Compress#0", "-", "Documents#1", "New File Here#2",
                                      "RavelNook Settings…#3"}));
  // On the background the selection is not asked for, so nothing is quarantined.
  EXPECT_EQ(menuLines(json{{"kind", 1}, {"selection", {fileURL(downloaded)}}}),
            (std::vector<std::string>{"New File Here#0", "RavelNook Settings…#1"}));
}

TEST_F(ExtensionProcess, ADescriptionPublishedWhileTheExtensionRunsIsShownAtTheNextRequest) {
  // The preference folder exists (outside the home folder) before the
  // extension enters its sandbox; the description then arrives by an atomic
  // replace of the domain's file, as the companion writes it.
  publishToken(tree_, "t");
  const json background{{"kind", 1}, {"target", fileURL(tree_.root(), true)}};
  // A preference file with only a token counts as nothing published, so the built-in entry is
  // shown.
  EXPECT_EQ(menuLines(background), (std::vector<std::string>{"RavelNook Settings…#0"}));
  publish(tree_, kDescription);
  EXPECT_EQ(menuLines(background),
            (std::vector<std::string>{"New File Here#0", "RavelNook Settings…#1"}));
  // An empty list is a published description too: it gives an empty menu and does not bring the
  // built-in entry back.
  publish(tree_, "[]");
  EXPECT_EQ(menuLines(background), std::vector<std::string>{});
}

TEST_F(ExtensionProcess, KindsOtherThanItemsAndBackgroundGiveAnEmptyMenuAndKeepTheState) {
  publish(tree_, kDescription);
  const std::string image = tree_.file("photo.jpg");
  menu(itemsRequest({fileURL(image)}));
  // The last value, 2^64 - 1, is the largest kind that is still accepted; it must be read as
  // unsigned and not wrap to a negative number.
  for (const std::uint64_t kind : {std::uint64_t{2}, std::uint64_t{3}, std::uint64_t{4},
                                   std::numeric_limits<std::uint64_t>::max()}) {
    EXPECT_EQ(menu(json{{"kind", kind}, {"selection", {fileURL(image)}}}),
              (json{{"title", ""}, {"items", json::array()}}))
        << kind;
  }
  // Tag 1 is still Rotate from the image menu. Had one of the empty menus replaced the stored
  // actions, this click would open nothing.
  const auto opens = click(1, itemsRequest({fileURL(image)}));
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(decodeQuery(opens[0].url).front().second, "rotate");
}

TEST_F(ExtensionProcess, TheClickPointComesFromTheMouseAndTheFirstScreen) {
  struct Case {
    json mouse;
    json screens;
    std::optional<std::string> at;
  };
  // The y axis is flipped against the height of the first screen and fractions are cut toward
  // zero: 812.7 gives 812 and 1117 - 300.2 = 816.8 gives 816. In the second case -3.7 gives -3,
  // where rounding down would give -4, and 1117 - 1200 = -83 is kept although it lies off the
  // screen. Without a screen there is nothing to flip against, so no point is sent.
  const std::vector<Case> cases = {
      {{812.7, 300.2}, {{0, 0, 1920, 1117}, {1920, 0, 1280, 800}}, "812,816"},
      {{-3.7, 1200.0}, {{0, 0, 1920, 1117}}, "-3,-83"},
      {{812.7, 300.2}, json::array(), std::nullopt},
      {{812.7, 300.2}, nullptr, std::nullopt},
  };
  const std::string target = fileURL(tree_.root(), true);
  for (const Case& c : cases) {
    json request{{"kind", 1}, {"target", target}, {"mouse", c.mouse}};
    // A null in the table means the key is left out of the request, which is a different case from
    // an empty list.
    if (!c.screens.is_null()) request["screens"] = c.screens;
    menu(request);
    // The click sends no mouse position, so the point can only come from the menu request before
    // it.
    const auto opens = click(0, {{"target", target}});
    ASSERT_EQ(opens.size(), 1u);
    std::optional<std::string> at;
    for (const auto& [name, value] : decodeQuery(opens[0].url)) {
      if (name == "at") at = value;
    }
    EXPECT_EQ(at, c.at) << request.dump();
  }
  // A menu of selected items has no click point, even after a background menu.
  menu({{"kind", 1}, {"target", target}, {"mouse", {1, 2}}, {"screens", {{0, 0, 10, 10}}}});
  // Kind 0 decides this, even with an empty selection: the point stored by the background menu
  // must be gone.
  menu(itemsRequest({}));
  const auto opens = click(0, {{"target", target}});
  ASSERT_EQ(opens.size(), 1u);
  for (const auto& item : decodeQuery(opens[0].url)) EXPECT_NE(item.first, "at");
}

TEST_F(ExtensionProcess, LinksCarryExactPathsTargetPointAndToken) {
  publish(tree_, kDescription);
  // The names use characters that have a meaning of their own in a query, such as &, =, #, % and
  // +, along with spaces and non-ASCII letters. Any one left unescaped would split or change a
  // value.
  const std::string folder = tree_.folder("Über & so = #1 % +2");
  const std::string a = tree_.file("Über & so = #1 % +2/a b&c=d#e%f+g.jpg");
  const std::string b = tree_.file("Über & so = #1 % +2/日本語 ümlaut.pdf");
  // The name contains a literal %25. Escaping it once and decoding it once returns it unchanged; a
  // second decoding would turn it into 100%.txt.
  const std::string c = tree_.file("Über & so = #1 % +2/100%25.txt");

  // Items: action, target, each path in the host's order, then the token.
  publishToken(tree_, "tok&en=1 %+");
  const json items = {{"kind", 0},
                      {"selection", {fileURL(a), fileURL(b), fileURL(c)}},
                      {"target", fileURL(folder, true)}};
  menu(items);
  auto opens = click(0, items);
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].url.rfind("ravelnook://click?", 0), 0u) << opens[0].url;
  // Query is a list of pairs, so the comparison covers the order of the entries and the repeated
  // path names as well as the values. The publishToken call above left the description in place,
  // since tag 0 is still Compress.
  EXPECT_EQ(decodeQuery(opens[0].url), (Query{{"action", "compress"},
                                              {"target", folder},
                                              {"path", a},
                                              {"path", b},
                                              {"path", c},
                                              {"token", "tok&en=1 %+"}}));
  EXPECT_FALSE(opens[0].activates);

  // Background: no paths even when items are selected; the point; an empty token.
  publishToken(tree_, "");
  const json background = {{"kind", 1},
                           {"selection", {fileURL(a)}},
                           {"target", fileURL(folder, true)},
                           {"mouse", {812.7, 300.2}},
                           {"screens", {{0, 0, 1920, 1117}}}};
  menu(background);
  // In the background menu New File Here is tag 0 and the settings entry tag 1. The selection is
  // sent on purpose, to show that it is left out of the link.
  opens = click(1, background);
  ASSERT_EQ(opens.size(), 1u);
  // An empty token is still sent as an entry with an empty value, not dropped.
  EXPECT_EQ(
      decodeQuery(opens[0].url),
      (Query{{"action", "openSettings"}, {"target", folder}, {"at", "812,816"}, {"token", ""}}));
  EXPECT_TRUE(opens[0].activates);

  // No target reported: no "target" item.
  opens = click(0, json::object());
  ASSERT_EQ(opens.size(), 1u);
  // The menu request had a target, yet the link has none, so the target is taken from the click.
  // The point is still there after the previous click, because clicking does not use it up.
  EXPECT_EQ(decodeQuery(opens[0].url),
            (Query{{"action", "newFile"}, {"at", "812,816"}, {"token", ""}}));
}

TEST_F(ExtensionProcess, ATagOutsideTheActionsOpensNothing) {
  menu(json{{"kind", 1}, {"target", fileURL(tree_.root(), true)}});
  // The built-in menu has a single action, so 0 is the only valid tag. The list covers one past
  // the end, negative values and both ends of the 64-bit range, where a careless conversion to an
  // index could wrap.
  for (const long long tag : {1LL, 2LL, -1LL, std::numeric_limits<long long>::max(),
                              std::numeric_limits<long long>::min()}) {
    EXPECT_TRUE(click(tag).empty()) << tag;
  }
  // The rejected tags must leave the stored action usable.
  EXPECT_EQ(click(0).size(), 1u);
}

TEST_F(ExtensionProcess, TheMonitoredDirectoryIsTheRoot) {
  // Sent as the first request on the connection, so the answer does not depend on an earlier menu.
  host::Exchange exchange = connection_.send({{"op", "directories"}});
  ASSERT_TRUE(exchange.ok()) << exchange.error;
  EXPECT_EQ(exchange.reply["directoryURLs"], json::array({"file:///"}));
}

}  // namespace
}  // namespace ravelnook::runtimetest
