// The host's connection client against small stand-in extensions made of
// shell commands: replies, open lines, deaths, hangs and restarts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include "host/client/extension_connection.h"
#include "tests/support/temporary_folder.h"

namespace ravelnook::host {
namespace {

using ::testing::HasSubstr;

using std::chrono::milliseconds;

ConnectionOptions shell(std::string script, milliseconds timeout = milliseconds(2000)) {
  ConnectionOptions options;
  options.executable = "/bin/sh";
  options.arguments = {"-c", std::move(script)};
  options.timeout = timeout;
  return options;
}

TEST(HostClient, ReplyWithTheRequestsIdEndsTheExchange) {
  ExtensionConnection connection(shell("exec cat"));  // echoes each request as its reply
  Exchange first = connection.send({{"op", "directories"}});
  ASSERT_TRUE(first.ok()) << first.error;
  EXPECT_EQ(first.reply["op"], "directories");
  Exchange second = connection.send({{"op", "menu"}, {"kind", 1}});
  ASSERT_TRUE(second.ok()) << second.error;
  EXPECT_EQ(second.reply["id"].get<long long>(), first.reply["id"].get<long long>() + 1);
  EXPECT_TRUE(connection.running());
}

TEST(HostClient, OpenLinesBeforeTheReplyAreCollectedInOrder) {
  ExtensionConnection connection(
      shell(R"(read line; echo '{"op":"open","url":"a:1","activates":true}';)"
            R"( echo '{"op":"open","url":"a:2","activates":false}'; echo '{"id":1,"done":true}';)"
            R"( exec cat >/dev/null)"));
  Exchange exchange = connection.send({{"op", "click"}, {"tag", 0}});
  ASSERT_TRUE(exchange.ok()) << exchange.error;
  ASSERT_EQ(exchange.opens.size(), 2u);
  EXPECT_EQ(exchange.opens[0].url, "a:1");
  EXPECT_TRUE(exchange.opens[0].activates);
  EXPECT_EQ(exchange.opens[1].url, "a:2");
  EXPECT_FALSE(exchange.opens[1].activates);
}

TEST(HostClient, AnExtensionThatDiesIsReportedAndRestartedOnTheNextSend) {
  // Each start appends a line to a counter file and exits without answering.
  const testsupport::TemporaryFolder folder;
  const std::string counter = folder / "starts";
  ExtensionConnection connection(shell("echo started >> '" + counter + "'; exit 3"));
  Exchange first = connection.send({{"op", "directories"}});
  EXPECT_EQ(first.outcome, Exchange::Outcome::kDied);
  EXPECT_THAT(first.error, HasSubstr("exited with status 3"));
  Exchange second = connection.send({{"op", "directories"}});
  EXPECT_EQ(second.outcome, Exchange::Outcome::kDied);
  EXPECT_EQ(testsupport::readFile(counter), "started\nstarted\n");
}

TEST(HostClient, ASilentExtensionTimesOutIsKilledAndReplaced) {
  ConnectionOptions options = shell(R"(read line; case "$line" in *hang*) sleep 30;; esac;)"
                                    R"( echo '{"id":2,"ok":true}'; exec cat >/dev/null)",
                                    milliseconds(150));
  ExtensionConnection connection(options);
  Exchange hung = connection.send({{"op", "hang"}});
  EXPECT_EQ(hung.outcome, Exchange::Outcome::kTimedOut);
  EXPECT_FALSE(connection.running());
  // The next request goes to a fresh process (its id is 2 by now).
  Exchange next = connection.send({{"op", "directories"}}, milliseconds(2000));
  ASSERT_TRUE(next.ok()) << next.error;
  EXPECT_EQ(next.reply["ok"], true);
}

TEST(HostClient, WritingToAnExtensionThatClosedItsInputDoesNotRaiseSigpipe) {
  // The stand-in closes its input at once and lingers; the request (large
  // enough to fill the pipe) must end as a death, not kill the test.
  ExtensionConnection connection(shell("exec 0<&-; sleep 0.2"));
  nlohmann::json request{{"op", "menu"}, {"pad", std::string(1 << 20, 'x')}};
  Exchange exchange = connection.send(request);
  EXPECT_EQ(exchange.outcome, Exchange::Outcome::kDied);
}

TEST(HostClient, GarbageOrAForeignIdIsAProtocolError) {
  for (const char* reply : {"not json", R"({"id":99})", "[1,2]", R"({"op":"open","url":3})"}) {
    ExtensionConnection connection(
        shell(std::string("read line; echo '") + reply + "'; exec cat >/dev/null"));
    Exchange exchange = connection.send({{"op", "directories"}});
    EXPECT_EQ(exchange.outcome, Exchange::Outcome::kProtocolError) << reply;
    EXPECT_FALSE(connection.running()) << reply;
  }
}

TEST(HostClient, AMissingExecutableFailsToStart) {
  ConnectionOptions options;
  options.executable = "/nonexistent/ravelnook-extension";
  ExtensionConnection connection(options);
  Exchange exchange = connection.send({{"op", "directories"}});
  EXPECT_EQ(exchange.outcome, Exchange::Outcome::kFailedToStart);
  EXPECT_THAT(exchange.error, HasSubstr("/nonexistent/ravelnook-extension"));
}

TEST(HostClient, ExtraEnvironmentReachesTheExtension) {
  ConnectionOptions options = shell(R"(read line; printf '{"id":1,"v":"%s"}\n' "$RN_PROBE")");
  options.environment = {"RN_PROBE=seen"};
  ExtensionConnection connection(options);
  Exchange exchange = connection.send({{"op", "directories"}});
  ASSERT_TRUE(exchange.ok()) << exchange.error;
  EXPECT_EQ(exchange.reply["v"], "seen");
}

TEST(HostClient, DestroyingTheConnectionLeavesNoChildBehind) {
  {
    ExtensionConnection connection(shell("exec cat"));
    ASSERT_TRUE(connection.send({{"op", "directories"}}).ok());
  }
  {
    // One that ignores end of input is killed after the grace period.
    ExtensionConnection connection(
        shell(R"(trap '' TERM; read line; echo '{"id":1}'; sleep 30)", milliseconds(100)));
    ASSERT_TRUE(connection.send({{"op", "directories"}}).ok());
  }
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);  // no child, not even a zombie
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace ravelnook::host
