// clicked(_:): the link for each situation, activation, and the tag check.
#include "RavelNookFinder/dispatch/click.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "RavelNookFinder/platform/url.h"
#include "tests/fakes/fake_platform.h"

namespace ravelnook::dispatch {
namespace {

using Pair = std::pair<std::string, std::string>;

// The query as the companion reads it: split at "&", each pair at its first
// "=", both sides percent-decoded ("+" is not a space).
std::vector<Pair> decodedQuery(const platform::URL& url) {
  const std::string& text = url.absoluteString();
  const std::size_t question = text.find('?');
  std::vector<Pair> pairs;
  // A link without a query gives an empty list, not one empty pair.
  if (question == std::string::npos) return pairs;
  std::string_view query = std::string_view(text).substr(question + 1);
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    // Without a further "&", amp is npos and substr takes the whole rest, so the last pair needs
    // no case of its own.
    const std::string_view pair = query.substr(0, amp);
    // Only the first "=" splits: "token=a=b" gives the value "a=b". With no "=" at all the whole
    // pair is the name and the value is empty.
    const std::size_t eq = pair.find('=');
    pairs.emplace_back(
        platform::percentDecode(pair.substr(0, eq)),
        eq == std::string_view::npos ? "" : platform::percentDecode(pair.substr(eq + 1)));
    // Must come before remove_prefix: npos + 1 wraps round to 0, nothing would be removed, and the
    // loop would never end.
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return pairs;
}

// What a click reads and where it opens the link.
struct ClickFakes {
  // Clicks the item with `tag` under `state`.
  void clickTag(std::int64_t tag, const menu::MenuState& state) {
    // Title and selector are the same for each click. The tag is what picks the action, as an
    // index into state.actions.
    platform::MenuItem item("x", std::string(platform::kClickedSelector), "");
    item.setTag(tag);
    click(item, state, {finder, preferences, workspace});
  }

  fakes::FakeFinderSyncController finder;
  fakes::FakePreferences preferences;
  fakes::FakeWorkspace workspace;
};

// The action table of a description with "compress", "openSettings",
// "OpenSettings" (all also on backgrounds) and "removeQuarantine".
const std::vector<std::string> kItemActions = {"compress", "openSettings", "OpenSettings",
                                               "removeQuarantine"};

// As a request for selected items leaves the state.
menu::MenuState itemsState(std::vector<std::string> actions = kItemActions) {
  menu::MenuState state;
  // clickPoint stays unset, which is why links made from this state are expected without an "at"
  // pair.
  state.onItems = true;
  state.actions = std::move(actions);
  return state;
}

// As a background request leaves it, the mouse at "812,816".
menu::MenuState backgroundState() {
  menu::MenuState state;
  state.onItems = false;
  state.clickPoint = "812,816";
  // The first three entries match kItemActions, so tags 0 to 2 mean the same action in both
  // states.
  state.actions = {"compress", "openSettings", "OpenSettings"};
  return state;
}

class Click : public ::testing::Test {
 protected:
  void SetUp() override { fakes.finder.target = fakes::fileURL("/home/u/Photos/"); }
  void clickTag(std::int64_t tag) { fakes.clickTag(tag, state); }
  std::vector<Pair> lastLink() const {
    // ASSERT_FALSE can't be used in a function that returns a value, so the check is non-fatal and
    // the next line returns by hand. Without that return, back() would be called on an empty
    // vector.
    EXPECT_FALSE(fakes.workspace.opened.empty());
    if (fakes.workspace.opened.empty()) return {};
    return decodedQuery(fakes.workspace.opened.back().url);
  }

  ClickFakes fakes;
  // Left as constructed until a test assigns it, which stands for a click before any menu was
  // requested.
  menu::MenuState state;
};

TEST_F(Click, BackgroundLinkHasActionTargetAtAndTokenButNoPaths) {
  fakes.preferences.shared().setString("ravelNookLinkToken", "tok");
  fakes.finder.selectPaths({"/home/u/Photos/a.jpg"});  // selected in the window, not asked for
  state = backgroundState();
  clickTag(0);
  EXPECT_EQ(lastLink(), (std::vector<Pair>{{"action", "compress"},
                                           {"target", "/home/u/Photos"},
                                           {"at", "812,816"},
                                           {"token", "tok"}}));
  // Leaving the paths out of the link is not enough: on a background click the selection must not
  // even be asked for.
  EXPECT_EQ(fakes.finder.selectedItemURLsCalls, 0);
  // decodedQuery drops everything before the "?", so the scheme and the host are checked on the
  // raw text.
  EXPECT_THAT(fakes.workspace.opened.back().url.absoluteString(),
              testing::StartsWith("ravelnook://click?action=compress&target="));
}

TEST_F(Click, ItemsLinkHasEveryPathInTheHostsOrderThenAtAndToken) {
  fakes.preferences.shared().setString("ravelNookLinkToken", "tok");
  // Neither sorted nor grouped, so any reordering shows. The folder's closing slash is gone in the
  // expected path, as it is in the target.
  fakes.finder.selectPaths({"/d/c.txt", "/d/a.txt", "/d/B/"});
  state = itemsState();
  clickTag(0);
  EXPECT_EQ(lastLink(), (std::vector<Pair>{{"action", "compress"},
                                           {"target", "/home/u/Photos"},
                                           {"path", "/d/c.txt"},
                                           {"path", "/d/a.txt"},
                                           {"path", "/d/B"},
                                           {"token", "tok"}}));
}

TEST_F(Click, SelectionTargetAndTokenAreReadAtClickTime) {
  state = itemsState();
  // Set after the state was made, so the path in the link can only come from a query at click
  // time.
  fakes.finder.selectPaths({"/d/later"});
  // With no target the pair is left out altogether, not sent with an empty value.
  fakes.finder.target = std::nullopt;
  fakes.preferences.shared().setString("ravelNookLinkToken", "first");
  clickTag(0);
  fakes.preferences.shared().setString("ravelNookLinkToken", "second");
  clickTag(0);
  ASSERT_EQ(fakes.workspace.opened.size(), 2u);
  EXPECT_EQ(decodedQuery(fakes.workspace.opened[0].url),
            (std::vector<Pair>{{"action", "compress"}, {"path", "/d/later"}, {"token", "first"}}));
  EXPECT_EQ(decodedQuery(fakes.workspace.opened[1].url).back(), (Pair{"token", "second"}));
}

TEST(ClickToken, TokenItemFollowsWhatTheDomainHolds) {
  struct Case {
    const char* name;
    void (*setUp)(fakes::FakePreferences&);
    // Empty text and no value differ: "" expects a token pair with an empty value, nullopt expects
    // no token pair.
    std::optional<std::string> token;
  };
  const Case cases[] = {
      {"empty text",
       [](fakes::FakePreferences& p) { p.shared().setString("ravelNookLinkToken", ""); }, ""},
      {"missing", [](fakes::FakePreferences&) {}, std::nullopt},
      {"data, not text",
       [](fakes::FakePreferences& p) { p.shared().setData("ravelNookLinkToken", "tok"); },
       std::nullopt},
      {"domain unopenable",
       [](fakes::FakePreferences& p) {
         // The token is really there, so only the failure to open the domain can keep it out of
         // the link.
         p.shared().setString("ravelNookLinkToken", "tok");
         p.unopenable.insert("local.ravelnook");
       },
       std::nullopt},
  };
  for (const Case& c : cases) {
    ClickFakes local;
    c.setUp(local.preferences);
    local.clickTag(0, backgroundState());
    ASSERT_EQ(local.workspace.opened.size(), 1u) << c.name;
    const auto pairs = decodedQuery(local.workspace.opened[0].url);
    if (c.token) {
      EXPECT_EQ(pairs.back(), (Pair{"token", *c.token})) << c.name;
    } else {
      // The token is the last pair when there is one. Without it the list ends with "at", which
      // backgroundState supplies.
      EXPECT_NE(pairs.back().first, "token") << c.name;
    }
  }
}

TEST_F(Click, OnlyExactlyOpenSettingsActivatesTheReceiver) {
  fakes.finder.selectPaths({"/d/a.zip"});
  state = itemsState();
  // Tags 0 to 3 run through kItemActions in order, so opened[i] belongs to kItemActions[i]. Only
  // tag 1 may activate: "OpenSettings" at tag 2 differs by case alone.
  for (std::int64_t tag = 0; tag < 4; ++tag) clickTag(tag);
  ASSERT_EQ(fakes.workspace.opened.size(), 4u);
  const bool activates[] = {false, true, false, false};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(fakes.workspace.opened[i].configuration.activates, activates[i]) << kItemActions[i];
  }
}

TEST_F(Click, TagOutsideTheActionTableDoesNothing) {
  // The action table is still empty here, so even tag 0 is out of range.
  clickTag(0);  // the state before any menu request
  state = backgroundState();
  const auto size = static_cast<std::int64_t>(state.actions.size());
  // The table has three entries, so size is the first tag past the end. The negative tags guard
  // against comparing only with the upper limit, or turning the tag into an unsigned index
  // unchecked.
  for (std::int64_t tag : {size, size + 1, std::int64_t{-1}, INT64_MIN, INT64_MAX}) clickTag(tag);
  EXPECT_TRUE(fakes.workspace.opened.empty());
  // The tag check comes before all other work: neither the target nor the preferences may be
  // touched for a click that leads nowhere.
  EXPECT_EQ(fakes.finder.targetedURLCalls, 0);
  EXPECT_TRUE(fakes.preferences.suitesOpened.empty());
}

TEST_F(Click, AwkwardPathsAndNamesReachTheCompanionUnchanged) {
  // These names hold the characters that carry meaning in a query. "100%25" is a literal name: its
  // "%" must be sent as "%25", giving "100%2525", since decoding once would otherwise turn it into
  // "100%".
  const std::vector<std::string> paths = {"/d/a b&c=d#e%f+g?h",
                                          "/d/\xC3\xA4\xE2\x80\xA6\xF0\x9F\x93\xA6",
                                          "/d/semi;colon/x", "/d/100%25"};
  fakes.finder.selectPaths(paths);
  fakes.finder.target = fakes::fileURL("/d/with space/");
  // A raw "&" in the token would split it into two pairs, and the "+" has to come back as a plus
  // sign.
  fakes.preferences.shared().setString("ravelNookLinkToken", "t=1&u=2 +");
  state = itemsState({"act&ion=1 #"});
  clickTag(0);
  std::vector<Pair> expected = {{"action", "act&ion=1 #"}, {"target", "/d/with space"}};
  for (const auto& path : paths) expected.push_back({"path", path});
  expected.push_back({"token", "t=1&u=2 +"});
  EXPECT_EQ(lastLink(), expected);
}

}  // namespace
}  // namespace ravelnook::dispatch
