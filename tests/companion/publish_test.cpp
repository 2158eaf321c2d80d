// Publishing into a real preference domain file.
#include "companion/core/publish.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "RavelNookFinder/config/shared_settings.h"
#include "linux/platform/linux_platform.h"
#include "tests/support/run_process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

namespace ravelnook::companion {
namespace {

using testsupport::readFile;
using testsupport::TemporaryFolder;
using testsupport::writeFile;

// Publishes menu files with publishUserFile into a plist under a temporary folder, then reads the
// result back through the Linux preferences or straight from the file. The test framework builds a
// new fixture for each test, so each begins without a domain file and without a token. Checks of
// what must not change compare the whole file before and after, which covers the menu and the
// token together.
constexpr std::string_view kValid =
    R"({"menu": [{"title": "Zip", "action": "zip", "onBackground": false}],
        "actions": {"zip": {"run": ["zip", "-r", "{target}/a.zip", "{paths}"]}}})";

class PublishTest : public ::testing::Test {
 protected:
  PublishOutcome publish(std::string_view text) {
    return publishUserFile({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                           "menu.json", defaults(), nullptr);
  }
  // Publishing writes here and the platform in token() and menu() reads here, so both must keep
  // naming the same folder.
  std::string defaults() const { return home / "defaults"; }
  std::string domainFile() const { return defaults() + "/local.ravelnook.plist"; }

  // Opens the domain anew on each call, so the answer reflects what the last publish stored. A
  // domain that does not open and a missing key both give nullopt.
  std::optional<std::string> token() {
    linuxplatform::Environment environment{home.path(), home.path(), {}};
    auto domain = linuxplatform::makePreferences(environment)->suite(config::kSharedDomain);
    return domain ? domain->stringForKey(config::kLinkTokenKey) : std::nullopt;
  }
  std::optional<platform::Data> menu() {
    linuxplatform::Environment environment{home.path(), home.path(), {}};
    auto domain = linuxplatform::makePreferences(environment)->suite(config::kSharedDomain);
    return domain ? domain->dataForKey(config::kMenuKey) : std::nullopt;
  }

  TemporaryFolder home;
};

TEST_F(PublishTest, WritesTheMenuAsDataAndCreatesTheTokenOnceAndNeverAgain) {
  const PublishOutcome first = publish(kValid);
  ASSERT_TRUE(first.published) << first.report << first.problem;
  EXPECT_TRUE(first.tokenCreated);
  // Read with dataForKey, so a menu stored as a string would not be found.
  const auto published = menu();
  ASSERT_TRUE(published);
  EXPECT_EQ(nlohmann::json::parse(*published)[0]["title"], "Zip");
  const auto token = this->token();
  ASSERT_TRUE(token);
  // A base64 character holds 6 bits: 22 of them give 132, while 21 would give 126 and fall short.
  EXPECT_GE(token->size(), 22u);  // at least 128 bits in base64
  EXPECT_EQ(
      token->find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
      std::string::npos);
  // The report is meant to be shown, so the token must not appear in it.
  EXPECT_EQ(first.report.find(*token), std::string::npos);

  const PublishOutcome second = publish(R"({"menu": [{"title": "Other", "onBackground": true}]})");
  ASSERT_TRUE(second.published) << second.report;
  EXPECT_FALSE(second.tokenCreated);
  // Compared with the value from the first publish, so a token that was rewritten while
  // tokenCreated stayed false is caught too.
  EXPECT_EQ(this->token(), token);
  EXPECT_EQ(nlohmann::json::parse(*menu())[0]["title"], "Other");
}

TEST_F(PublishTest, TheDomainFileHoldingTheTokenIsPrivate) {
  // Also when an earlier writer left it readable by others.
  testsupport::makeFolders(defaults());
  // The unrelated key shows later whether publishing merges into the domain or replaces it.
  writeFile(domainFile(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            "<key>other</key><string>kept</string></dict></plist>\n");
  // Set explicitly, because the mode of a newly written file depends on the umask.
  ASSERT_EQ(::chmod(domainFile().c_str(), 0644), 0);
  ASSERT_TRUE(publish(kValid).published);
  struct stat info {};
  ASSERT_EQ(::stat(domainFile().c_str(), &info), 0);
  // The mask 07777 takes in the set-id and sticky bits, so the mode must be exactly 0600.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_NE(readFile(domainFile()).find("kept"), std::string::npos);
}

TEST_F(PublishTest, AnInvalidFileChangesNothing) {
  ASSERT_TRUE(publish(kValid).published);
  const std::string before = readFile(domainFile());
  // One file the menu decoder rejects, one whose action has no command, and one that does not
  // parse.
  for (std::string_view invalid :
       {std::string_view(R"({"menu": [{"title": "No onBackground"}]})"),
        std::string_view(
            R"({"menu": [{"title": "A", "action": "nothing", "onBackground": true}]})"),
        std::string_view("not json")}) {
    const PublishOutcome outcome = publish(invalid);
    EXPECT_FALSE(outcome.published);
    EXPECT_NE(outcome.report.find("not published"), std::string::npos) << outcome.report;
    EXPECT_EQ(readFile(domainFile()), before);
  }
}

TEST_F(PublishTest, AnInvalidFileCreatesNoDomainAndNoToken) {
  EXPECT_FALSE(publish(R"({"menu": 1})").published);
  struct stat info {};
  // A failed stat means the file was never created, so a rejected first publish leaves no token
  // behind either.
  EXPECT_NE(::stat(domainFile().c_str(), &info), 0);
}

TEST_F(PublishTest, ARenewedTokenReplacesTheOld) {
  ASSERT_TRUE(publish(kValid).published);
  const auto old = token();
  ASSERT_TRUE(renewToken(defaults()).ok());
  // Without this check a lost token would pass the next comparison, since nullopt also differs
  // from the old value.
  ASSERT_TRUE(token());
  EXPECT_NE(token(), old);
  // Renewing the token must leave the published menu in the same domain.
  EXPECT_TRUE(menu());
}

}  // namespace
}  // namespace ravelnook::companion
