// published: the published description when it reads and decodes, the
// built-in list otherwise, read afresh on every call.
#include <gtest/gtest.h>

#include "RavelNookFinder/RavelNookFinderSync.h"
#include "tests/fakes/fake_platform.h"

namespace ravelnook {
namespace {

using Item = RavelNookFinderSync::Item;

class PublishedMenu : public ::testing::Test {
 protected:
  fakes::FakePlatform fakes;
};

TEST_F(PublishedMenu, BuiltInListIsTheOneSettingsEntry) {
  const std::vector<Item>& builtIn = RavelNookFinderSync::builtInList();
  ASSERT_EQ(builtIn.size(), 1u);
  const Item& settings = builtIn[0];
  EXPECT_EQ(settings.title, "RavelNook Settings\xE2\x80\xA6");  // U+2026, not three dots
  EXPECT_EQ(settings.action, "openSettings");
  EXPECT_EQ(settings.symbol, "gearshape");
  EXPECT_TRUE(settings.onBackground);
  EXPECT_FALSE(settings.onlyKind || settings.onlyFolders || settings.onlyKinds ||
               settings.minItems || settings.children);
}

TEST_F(PublishedMenu, FallsBackToTheBuiltInListWhenNothingUsableIsPublished) {
  struct Case {
    const char* name;
    void (*setUp)(fakes::FakePlatform&);
  };
  const Case cases[] = {
      {"no value", [](fakes::FakePlatform&) {}},
      {"domain cannot be opened",
       [](fakes::FakePlatform& f) {
         f.publishMenu(R"([])");
         f.preferences.unopenable.insert("local.ravelnook");
       }},
      {"JSON as a text value",
       [](fakes::FakePlatform& f) {
         f.shared().setString("ravelNookMenu", R"([{"title":"a","onBackground":true}])");
       }},
      {"not JSON", [](fakes::FakePlatform& f) { f.publishMenu("menu"); }},
      {"top level not an array",
       [](fakes::FakePlatform& f) { f.publishMenu(R"({"title":"a","onBackground":true})"); }},
      {"second element lacks onBackground",
       [](fakes::FakePlatform& f) {
         f.publishMenu(R"([{"title":"a","onBackground":true},{"title":"b"}])");
       }},
      {"nested too deep",
       [](fakes::FakePlatform& f) {
         f.publishMenu(std::string(600, '[') + std::string(600, ']'));
       }},
  };
  for (const Case& c : cases) {
    fakes::FakePlatform local;
    c.setUp(local);
    EXPECT_EQ(RavelNookFinderSync::published(), RavelNookFinderSync::builtInList()) << c.name;
  }
}

TEST_F(PublishedMenu, ReadsTheDataValueOfTheSharedDomain) {
  fakes.publishMenu(R"([{"title":"a","onBackground":false},{"title":"-","onBackground":true}])");
  const std::vector<Item> items = RavelNookFinderSync::published();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].title, "a");
  EXPECT_EQ(items[1].title, "-");
  EXPECT_EQ(fakes.preferences.suitesOpened, std::vector<std::string>{"local.ravelnook"});
  EXPECT_EQ(fakes.shared().reads(), std::vector<std::string>{"data:ravelNookMenu"});
}

TEST_F(PublishedMenu, EmptyArrayIsHonouredAsAnEmptyMenu) {
  fakes.publishMenu("[]");
  EXPECT_TRUE(RavelNookFinderSync::published().empty());
}

TEST_F(PublishedMenu, EveryCallReadsAfreshSoChangesShowAtOnce) {
  fakes.publishMenu(R"([{"title":"one","onBackground":true}])");
  EXPECT_EQ(RavelNookFinderSync::published()[0].title, "one");
  EXPECT_EQ(RavelNookFinderSync::published(), RavelNookFinderSync::published());

  fakes.publishMenu(R"([{"title":"two","onBackground":true}])");
  EXPECT_EQ(RavelNookFinderSync::published()[0].title, "two");

  fakes.shared().remove("ravelNookMenu");
  EXPECT_EQ(RavelNookFinderSync::published(), RavelNookFinderSync::builtInList());
  EXPECT_EQ(fakes.preferences.suitesOpened.size(), 5u);
}

}  // namespace
}  // namespace ravelnook
