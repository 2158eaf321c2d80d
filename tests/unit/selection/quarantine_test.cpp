// anyQuarantined: the scan over the selection and its error rule.
#include "RavelNookFinder/selection/quarantine.h"

#include <gtest/gtest.h>

#include "tests/fakes/fake_platform.h"

namespace ravelnook::selection {
namespace {

// Runs anyQuarantined over file URLs built from plain paths and checks both its answer and the
// attribute queries it made on the fake. The recorded queries show the order of the scan and where
// it stopped, which the answer alone cannot. An item counts as marked when the attribute exists or
// when reading it fails.
class Quarantine : public ::testing::Test {
 protected:
  bool anyOf(const std::vector<std::string>& paths) {
    std::vector<platform::URL> urls;
    for (const auto& path : paths) urls.push_back(fakes::fileURL(path));
    return anyQuarantined(urls, files);
  }
  std::vector<std::string> pathsQueried() const {
    std::vector<std::string> paths;
    for (const auto& query : files.attributeQueries) paths.push_back(query.path);
    return paths;
  }

  fakes::FakeFileMetadata files;
};

TEST_F(Quarantine, EmptySelectionIsFalseWithoutAnyQuery) {
  EXPECT_FALSE(anyOf({}));
  EXPECT_TRUE(files.attributeQueries.empty());
}

TEST_F(Quarantine, AttributePresentEvenEmptyMeansMarked) {
  // The attribute exists but has size 0; its presence decides, not its content.
  files.quarantine("/d/a.zip", 0);
  EXPECT_TRUE(anyOf({"/d/a.zip"}));
  ASSERT_EQ(files.attributeQueries.size(), 1u);
  EXPECT_EQ(files.attributeQueries[0].name, "com.apple.quarantine");
  EXPECT_EQ(files.attributeQueries[0].path, "/d/a.zip");
}

TEST_F(Quarantine, OnlyAnAbsentAttributeMeansUnmarked) {
  struct Case {
    const char* name;
    std::optional<platform::Status> status;  // none: attribute absent
    bool marked;
  };
  const Case cases[] = {
      {"absent", std::nullopt, false},
      {"no such file", platform::Status::IOError("no such file", 2), true},
      {"access refused", platform::Status::IOError("permission denied", 13), true},
      {"unsupported", platform::Status::IOError("not supported", 95), true},
  };
  for (const Case& c : cases) {
    // A new fake for each row, because all rows use the same path and a failure set for one would
    // carry over to the next.
    fakes::FakeFileMetadata local;
    if (c.status) local.failAttribute("/d/f", *c.status);
    EXPECT_EQ(anyQuarantined({fakes::fileURL("/d/f")}, local), c.marked) << c.name;
  }
}

TEST_F(Quarantine, ScanStopsAtTheFirstMarkedItem) {
  files.quarantine("/d/2");
  files.quarantine("/d/4");
  EXPECT_TRUE(anyOf({"/d/1", "/d/2", "/d/3", "/d/4"}));
  // The fourth item is marked as well but is never reached, since one mark settles the answer.
  EXPECT_EQ(pathsQueried(), (std::vector<std::string>{"/d/1", "/d/2"}));
}

TEST_F(Quarantine, NoneMarkedQueriesEveryItemOnceInOrder) {
  EXPECT_FALSE(anyOf({"/d/b", "/d/a", "/d/Folder/"}));
  // The folder is queried without its trailing slash, which the file-system form of the URL drops.
  EXPECT_EQ(pathsQueried(), (std::vector<std::string>{"/d/b", "/d/a", "/d/Folder"}));
}

TEST_F(Quarantine, URLWithoutFileSystemFormIsUnmarkedAndTheScanGoesOn) {
  // The %00 decodes to a NUL byte, which no file-system path can contain, and the second URL is
  // not a file URL. Neither leads to a query, and unlike a failed read neither counts as marked,
  // so the scan still has to reach the third item.
  const auto withNul = platform::URL::fromString("file:///d/a%00b");
  const auto web = platform::URL::fromString("https://example.com/x");
  ASSERT_TRUE(withNul && web);
  files.quarantine("/d/c");
  EXPECT_TRUE(anyQuarantined({*withNul, *web, fakes::fileURL("/d/c")}, files));
  EXPECT_EQ(pathsQueried(), std::vector<std::string>{"/d/c"});
}

}  // namespace
}  // namespace ravelnook::selection
