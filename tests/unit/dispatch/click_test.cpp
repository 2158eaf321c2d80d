// clicked(_:): the link for each situation, activation, and the tag check.
#include <gtest/gtest.h>

#include "RavelNookFinder/RavelNookFinderSync.h"
#include "RavelNookFinder/platform/url.h"
#include "tests/fakes/fake_platform.h"

namespace ravelnook {
namespace {

using Pair = std::pair<std::string, std::string>;

// The query as the companion reads it: split at "&", each pair at its first
// "=", both sides percent-decoded ("+" is not a space).
std::vector<Pair> decodedQuery(const platform::URL& url) {
  const std::string& text = url.absoluteString();
  const std::size_t question = text.find('?');
  std::vector<Pair> pairs;
  if (question == std::string::npos) return pairs;
  std::string_view query = std::string_view(text).substr(question + 1);
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const std::size_t eq = pair.find('=');
    pairs.emplace_back(
        platform::percentDecode(pair.substr(0, eq)),
        eq == std::string_view::npos ? "" : platform::percentDecode(pair.substr(eq + 1)));
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return pairs;
}

class Click : public ::testing::Test {
 protected:
  void SetUp() override {
    fakes.publishMenu(R"([{"title":"Compress","action":"compress","onBackground":true},
        {"title":"Settings","action":"openSettings","onBackground":true},
        {"title":"Odd","action":"OpenSettings","onBackground":true},
        {"title":"Unq","action":"removeQuarantine","onBackground":false}])");
    fakes.finder.target = fakes::fileURL("/home/u/Photos/");
  }
  // Clicks the item with `tag` of the latest menu.
  void clickTag(std::int64_t tag) {
    platform::MenuItem item("x", std::string(platform::kClickedSelector), "");
    item.setTag(tag);
    sync.clicked(item);
  }
  std::vector<Pair> lastLink() const {
    EXPECT_FALSE(fakes.workspace.opened.empty());
    if (fakes.workspace.opened.empty()) return {};
    return decodedQuery(fakes.workspace.opened.back().url);
  }

  fakes::FakePlatform fakes;
  RavelNookFinderSync sync;
};

TEST_F(Click, BackgroundLinkHasActionTargetAtAndTokenButNoPaths) {
  fakes.shared().setString("ravelNookLinkToken", "tok");
  fakes.finder.selectPaths({"/home/u/Photos/a.jpg"});  // selected in the window, not asked for
  sync.menu(platform::kContextualMenuForContainer);
  const int selectionCalls = fakes.finder.selectedItemURLsCalls;
  clickTag(0);
  EXPECT_EQ(lastLink(), (std::vector<Pair>{{"action", "compress"},
                                           {"target", "/home/u/Photos"},
                                           {"at", "812,816"},
                                           {"token", "tok"}}));
  EXPECT_EQ(fakes.finder.selectedItemURLsCalls, selectionCalls);
  const std::string& text = fakes.workspace.opened.back().url.absoluteString();
  EXPECT_TRUE(text.starts_with("ravelnook://click?action=compress&target=")) << text;
}

TEST_F(Click, ItemsLinkHasEveryPathInTheHostsOrderThenAtAndToken) {
  fakes.shared().setString("ravelNookLinkToken", "tok");
  fakes.finder.selectPaths({"/d/c.txt", "/d/a.txt", "/d/B/"});
  sync.menu(platform::kContextualMenuForItems);
  clickTag(0);
  EXPECT_EQ(lastLink(), (std::vector<Pair>{{"action", "compress"},
                                           {"target", "/home/u/Photos"},
                                           {"path", "/d/c.txt"},
                                           {"path", "/d/a.txt"},
                                           {"path", "/d/B"},
                                           {"token", "tok"}}));
}

TEST_F(Click, SelectionTargetAndTokenAreReadAtClickTime) {
  sync.menu(platform::kContextualMenuForItems);
  fakes.finder.selectPaths({"/d/later"});
  fakes.finder.target = std::nullopt;
  fakes.shared().setString("ravelNookLinkToken", "first");
  clickTag(0);
  fakes.shared().setString("ravelNookLinkToken", "second");
  clickTag(0);
  ASSERT_EQ(fakes.workspace.opened.size(), 2u);
  EXPECT_EQ(decodedQuery(fakes.workspace.opened[0].url),
            (std::vector<Pair>{{"action", "compress"}, {"path", "/d/later"}, {"token", "first"}}));
  EXPECT_EQ(decodedQuery(fakes.workspace.opened[1].url).back(), (Pair{"token", "second"}));
}

TEST_F(Click, TokenItemFollowsWhatTheDomainHolds) {
  struct Case {
    const char* name;
    void (*setUp)(fakes::FakePlatform&);
    std::optional<std::string> token;
  };
  const Case cases[] = {
      {"empty text", [](fakes::FakePlatform& f) { f.shared().setString("ravelNookLinkToken", ""); },
       ""},
      {"missing", [](fakes::FakePlatform&) {}, std::nullopt},
      {"data, not text",
       [](fakes::FakePlatform& f) { f.shared().setData("ravelNookLinkToken", "tok"); },
       std::nullopt},
      {"domain unopenable",
       [](fakes::FakePlatform& f) {
         f.shared().setString("ravelNookLinkToken", "tok");
         f.preferences.unopenable.insert("local.ravelnook");
       },
       std::nullopt},
  };
  for (const Case& c : cases) {
    fakes::FakePlatform local;
    RavelNookFinderSync localSync;
    localSync.menu(platform::kContextualMenuForContainer);
    c.setUp(local);
    platform::MenuItem item("x", std::string(platform::kClickedSelector), "");
    localSync.clicked(item);
    ASSERT_EQ(local.workspace.opened.size(), 1u) << c.name;
    const auto pairs = decodedQuery(local.workspace.opened[0].url);
    if (c.token) {
      EXPECT_EQ(pairs.back(), (Pair{"token", *c.token})) << c.name;
    } else {
      EXPECT_NE(pairs.back().first, "token") << c.name;
    }
  }
}

TEST_F(Click, OnlyExactlyOpenSettingsActivatesTheReceiver) {
  fakes.finder.selectPaths({"/d/a.zip"});
  fakes.files.quarantine("/d/a.zip");
  sync.menu(platform::kContextualMenuForItems);
  ASSERT_EQ(
      RavelNookFinderSync::menuState().actions,
      (std::vector<std::string>{"compress", "openSettings", "OpenSettings", "removeQuarantine"}));
  for (std::int64_t tag = 0; tag < 4; ++tag) clickTag(tag);
  ASSERT_EQ(fakes.workspace.opened.size(), 4u);
  EXPECT_FALSE(fakes.workspace.opened[0].configuration.activates);
  EXPECT_TRUE(fakes.workspace.opened[1].configuration.activates);
  EXPECT_FALSE(fakes.workspace.opened[2].configuration.activates);
  EXPECT_FALSE(fakes.workspace.opened[3].configuration.activates);
}

TEST_F(Click, TagOutsideTheActionTableDoesNothing) {
  clickTag(0);  // before any menu request
  sync.menu(platform::kContextualMenuForContainer);
  const std::int64_t size =
      static_cast<std::int64_t>(RavelNookFinderSync::menuState().actions.size());
  for (std::int64_t tag : {size, size + 1, std::int64_t{-1}, INT64_MIN, INT64_MAX}) clickTag(tag);
  EXPECT_TRUE(fakes.workspace.opened.empty());
  EXPECT_EQ(fakes.finder.targetedURLCalls, 0);
}

TEST_F(Click, UnservedRequestBetweenMenuAndClickKeepsTheActionTable) {
  sync.menu(platform::kContextualMenuForContainer);
  sync.menu(platform::kToolbarItemMenu);
  clickTag(1);
  ASSERT_EQ(fakes.workspace.opened.size(), 1u);
  EXPECT_EQ(lastLink().front(), (Pair{"action", "openSettings"}));
}

TEST_F(Click, ClickChangesNoState) {
  sync.menu(platform::kContextualMenuForContainer);
  const menu::MenuState before = RavelNookFinderSync::menuState();
  clickTag(0);
  clickTag(0);
  EXPECT_EQ(RavelNookFinderSync::menuState(), before);
  EXPECT_EQ(fakes.workspace.opened.size(), 2u);
}

TEST_F(Click, AwkwardPathsAndNamesReachTheCompanionUnchanged) {
  const std::vector<std::string> paths = {"/d/a b&c=d#e%f+g?h",
                                          "/d/\xC3\xA4\xE2\x80\xA6\xF0\x9F\x93\xA6",
                                          "/d/semi;colon/x", "/d/100%25"};
  fakes.finder.selectPaths(paths);
  fakes.finder.target = fakes::fileURL("/d/with space/");
  fakes.shared().setString("ravelNookLinkToken", "t=1&u=2 +");
  fakes.publishMenu(R"([{"title":"x","action":"act&ion=1 #","onBackground":false}])");
  sync.menu(platform::kContextualMenuForItems);
  clickTag(0);
  std::vector<Pair> expected = {{"action", "act&ion=1 #"}, {"target", "/d/with space"}};
  for (const auto& path : paths) expected.push_back({"path", path});
  expected.push_back({"token", "t=1&u=2 +"});
  EXPECT_EQ(lastLink(), expected);
}

}  // namespace
}  // namespace ravelnook
