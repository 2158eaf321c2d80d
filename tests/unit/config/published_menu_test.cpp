// published: the published description when it reads and decodes, the
// built-in list otherwise, read afresh on every call.
#include "RavelNookFinder/config/published_menu.h"

#include <gtest/gtest.h>

#include "tests/fakes/fake_platform.h"

namespace ravelnook::config {
namespace {

// GoogleTest builds a new fixture object for each test, so values published and suites recorded in
// one test don't reach the next.
class PublishedMenu : public ::testing::Test {
 protected:
  fakes::FakePreferences preferences;
};

TEST_F(PublishedMenu, BuiltInListIsTheOneSettingsEntry) {
  const std::vector<Item>& builtIn = builtInList();
  ASSERT_EQ(builtIn.size(), 1u);
  const Item& settings = builtIn[0];
  EXPECT_EQ(settings.title, "RavelNook Settings\xE2\x80\xA6");  // U+2026, not three dots
  EXPECT_EQ(settings.action, "openSettings");
  EXPECT_EQ(settings.symbol, "gearshape");
  EXPECT_TRUE(settings.onBackground);
  // Joined with ||, so a single constraint or a child list on the built-in entry is enough to
  // fail.
  EXPECT_FALSE(settings.onlyKind || settings.onlyFolders || settings.onlyKinds ||
               settings.minItems || settings.children);
}

TEST_F(PublishedMenu, FallsBackToTheBuiltInListWhenNothingUsableIsPublished) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas can't capture anything and get the fake to prepare
    // as their argument.
    void (*setUp)(fakes::FakePreferences&);
  };
  const Case cases[] = {
      {"no value", [](fakes::FakePreferences&) {}},
      {"domain cannot be opened",
       [](fakes::FakePreferences& f) {
         // An empty array on its own is a valid, empty menu. Getting the built-in list here
         // therefore shows that the unopenable domain decided the outcome.
         f.publishMenu(R"([])");
         f.unopenable.insert("local.ravelnook");
       }},
      {"JSON as a text value",
       [](fakes::FakePreferences& f) {
         // The JSON itself is a good description; only the kind of the stored value is wrong.
         f.shared().setString("ravelNookMenu", R"([{"title":"a","onBackground":true}])");
       }},
      {"not JSON", [](fakes::FakePreferences& f) { f.publishMenu("menu"); }},
      {"top level not an array",
       [](fakes::FakePreferences& f) { f.publishMenu(R"({"title":"a","onBackground":true})"); }},
      {"second element lacks onBackground",
       [](fakes::FakePreferences& f) {
         // The first element would decode by itself. One bad element discards the whole list, so
         // no partial menu appears.
         f.publishMenu(R"([{"title":"a","onBackground":true},{"title":"b"}])");
       }},
      {"nested too deep",
       [](fakes::FakePreferences& f) {
         f.publishMenu(std::string(600, '[') + std::string(600, ']'));
       }},
  };
  for (const Case& c : cases) {
    // Fresh preferences per case, otherwise the unopenable domain of one case would carry over to
    // those after it.
    fakes::FakePreferences local;
    c.setUp(local);
    EXPECT_EQ(published(local), builtInList()) << c.name;
  }
}

TEST_F(PublishedMenu, ReadsTheDataValueOfTheSharedDomain) {
  preferences.publishMenu(
      R"([{"title":"a","onBackground":false},{"title":"-","onBackground":true}])");
  const std::vector<Item> items = published(preferences);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].title, "a");
  EXPECT_EQ(items[1].title, "-");
  EXPECT_EQ(preferences.suitesOpened, std::vector<std::string>{"local.ravelnook"});
  // One call may open one suite and read one value, and it must ask for data, not text.
  EXPECT_EQ(preferences.shared().reads(), std::vector<std::string>{"data:ravelNookMenu"});
}

TEST_F(PublishedMenu, EmptyArrayIsHonouredAsAnEmptyMenu) {
  preferences.publishMenu("[]");
  EXPECT_TRUE(published(preferences).empty());
}

TEST_F(PublishedMenu, EveryCallReadsAfreshSoChangesShowAtOnce) {
  preferences.publishMenu(R"([{"title":"one","onBackground":true}])");
  EXPECT_EQ(published(preferences)[0].title, "one");
  EXPECT_EQ(published(preferences), published(preferences));

  preferences.publishMenu(R"([{"title":"two","onBackground":true}])");
  EXPECT_EQ(published(preferences)[0].title, "two");

  preferences.shared().remove("ravelNookMenu");
  EXPECT_EQ(published(preferences), builtInList());
  // One call for "one", two in the comparison of published with itself, one for "two" and one
  // after the removal make five. A cached result would leave fewer.
  EXPECT_EQ(preferences.suitesOpened.size(), 5u);
}

}  // namespace
}  // namespace ravelnook::config
