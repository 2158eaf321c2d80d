// The host's connection client against small stand-in extensions made of
// shell commands: replies, open lines, deaths, hangs and restarts, and the
// rules it holds an untrusted extension to.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include "host/client/extension_connection.h"
#include "tests/support/temporary_folder.h"

namespace ravelnook::host {
namespace {

using std::chrono::milliseconds;
using ::testing::HasSubstr;
using ::testing::Not;

// Answers every request line with {"id":ID,"directoryURLs":[]}.
constexpr const char* kAnswersDirectories =
    R"(while read line; do id=${line#*\"id\":}; id=${id%%[,\}]*};)"
    R"( echo "{\"id\":$id,\"directoryURLs\":[]}"; done)";

// The script runs under sh -c, so a test's whole extension is one string: it reads request lines
// from its standard input and its echo is what the connection takes for a reply.
ConnectionOptions shell(std::string script, milliseconds timeout = milliseconds(2000)) {
  ConnectionOptions options;
  options.executable = "/bin/sh";
  options.arguments = {"-c", std::move(script)};
  options.timeout = timeout;
  return options;
}

TEST(HostClient, ReplyWithTheRequestsIdEndsTheExchange) {
  // The loop cuts the id out of each line in two steps: {"id":1,"op":"directories"} loses
  // everything up to "id": and then everything from the next comma or brace, which leaves 1.
  // Echoing that number back is what lets one process answer request after request.
  ExtensionConnection connection(shell(kAnswersDirectories));
  Exchange first = connection.send({{"op", "directories"}});
  ASSERT_TRUE(first.ok()) << first.error;
  EXPECT_EQ(first.reply["directoryURLs"], nlohmann::json::array());
  Exchange second = connection.send({{"op", "directories"}});
  ASSERT_TRUE(second.ok()) << second.error;
  // Ids go up by one for each request on a connection, and since the script only repeats what it
  // was sent, the replies show the numbering.
  EXPECT_EQ(second.reply["id"].get<long long>(), first.reply["id"].get<long long>() + 1);
  EXPECT_TRUE(connection.running());
}

TEST(HostClient, AClickOpensItsFirstRavelnookLinkAndDropsEveryOtherUnseen) {
  ExtensionConnection connection(shell(
      R"(read line; for url in https://example.org/ file:///etc/passwd ravelnook://click?a=1 )"
      R"(RAVELNOOK://click?b=2 'ravelnook://click?c= 3' ravelnook://click?d=4; do)"
      R"( echo "{\"op\":\"open\",\"url\":\"$url\",\"activates\":true}"; done;)"
      R"( echo '{"id":1,"done":true}'; exec cat >/dev/null)"));
  Exchange exchange = connection.send({{"op", "click"}, {"tag", 0}});
  ASSERT_TRUE(exchange.ok()) << exchange.error;
  ASSERT_EQ(exchange.opens.size(), 1u);
  EXPECT_EQ(exchange.opens[0].url, "ravelnook://click?a=1");
  EXPECT_TRUE(exchange.opens[0].activates);
  EXPECT_EQ(exchange.droppedLinks, 5u);
  const std::string notice = droppedLinksNotice(exchange).value_or("");
  EXPECT_THAT(notice, HasSubstr("dropped 5 links"));
  // Dropping a link also means keeping its text out of what callers may print, both here in the
  // kept lines and in the notice below.
  for (const std::string& text : exchange.lines) EXPECT_THAT(text, Not(HasSubstr("passwd")));
  EXPECT_THAT(notice, Not(HasSubstr("passwd")));
  EXPECT_EQ(exchange.lines.size(), 2u);  // the link taken and the reply
}

TEST(HostClient, OnlyAClickOpensALink) {
  // The link itself would be accepted for a click. It is the menu request that makes it a dropped
  // one, and the menu reply after it still completes the exchange.
  ExtensionConnection connection(
      shell(R"(read line; echo '{"op":"open","url":"ravelnook://click?a","activates":false}';)"
            R"( echo '{"id":1,"menu":{"title":"","items":[]}}'; exec cat >/dev/null)"));
  Exchange exchange = connection.send({{"op", "menu"}, {"kind", 1}});
  ASSERT_TRUE(exchange.ok()) << exchange.error;
  EXPECT_TRUE(exchange.opens.empty());
  EXPECT_EQ(exchange.droppedLinks, 1u);
}

TEST(HostClient, AFloodOfOpenLinesEndsAtTheDeadline) {
  // The pipe never runs dry, so a deadline checked only while waiting for
  // data would never be reached.
  ExtensionConnection connection(
      shell(R"(read line; exec yes '{"op":"open","url":"ravelnook://click?a","activates":false}')",
            milliseconds(250)));
  const auto start = std::chrono::steady_clock::now();
  Exchange exchange = connection.send({{"op", "click"}, {"tag", 0}});
  // The flood holds only well-formed open lines and never a reply, so running out of time is the
  // one way this exchange can end.
  EXPECT_EQ(exchange.outcome, Exchange::Outcome::kTimedOut);
  // Two seconds is eight times the 250 ms deadline, which leaves room for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  // At most one rather than exactly one: on a slow machine the deadline may pass before the first
  // line has been read.
  EXPECT_LE(exchange.opens.size(), 1u);
  EXPECT_LE(exchange.lines.size(), 1u);  // the dropped ones are not kept
  EXPECT_FALSE(connection.running());
}

// A stand-in that answers the first request with what python3 prints for
// `expression` (with ID for the request's id).
ConnectionOptions answering(const std::string& expression) {
  // The expression must be a Python string and hold no single quote, as it sits inside the shell's
  // quoted -c argument. ID is fixed at 1, the id of a connection's first request, so each such
  // connection serves for one exchange only. Reading the line first makes the reply follow the
  // request.
  return shell("read line; python3 -S -c 'import json,sys; ID=1; sys.stdout.write(" + expression +
               " + \"\\n\")'; exec cat >/dev/null");
}

std::string menuOf(std::size_t entries) {
  // Half the entries in a submenu: the count is over every depth.
  const std::size_t inner = entries / 2;
  // The result is a Python expression that multiplies lists, so the command line stays short
  // however many entries it asks for. For 4096, inner is 2048: 2047 plain entries, one entry
  // holding the submenu and 2048 inside it make 4096.
  return "json.dumps({\"id\":ID,\"menu\":{\"items\":[{\"title\":\"o\"}]*" +
         std::to_string(entries - inner - 1) +
         "+[{\"title\":\"s\",\"submenu\":{\"items\":[{\"title\":\"i\"}]*" + std::to_string(inner) +
         "}}]}})";
}

TEST(HostClient, RepliesAreCappedInEntriesAndLengthBeforeTheyAreBuilt) {
  {
    ExtensionConnection connection(answering(menuOf(kMaxMenuEntries)));
    Exchange exchange = connection.send({{"op", "menu"}, {"kind", 0}});
    ASSERT_TRUE(exchange.ok()) << exchange.error;
    // Only the top level is counted here: with a limit of 4096 that is 2047 plain entries and the
    // one with the submenu, 2048 in all.
    EXPECT_EQ(exchange.reply["menu"]["items"].size(), kMaxMenuEntries - kMaxMenuEntries / 2);
  }
  {
    // One entry over the limit refuses the whole reply. The menu is not cut down to size, so the
    // caller gets a null reply, and the process is ended.
    ExtensionConnection connection(answering(menuOf(kMaxMenuEntries + 1)));
    Exchange exchange = connection.send({{"op", "menu"}, {"kind", 0}});
    EXPECT_EQ(exchange.outcome, Exchange::Outcome::kProtocolError);
    EXPECT_THAT(exchange.error, HasSubstr("more than 4096 entries"));
    EXPECT_TRUE(exchange.reply.is_null());
    EXPECT_FALSE(connection.running());
  }
  {
    // The title alone is as long as the limit, so the braces, keys and id around it push the line
    // over.
    const std::string title = "\"x\"*" + std::to_string(kMaxReplyLength);
    ExtensionConnection connection(
        answering("json.dumps({\"id\":ID,\"menu\":{\"title\":" + title + "}})"));
    Exchange exchange = connection.send({{"op", "menu"}, {"kind", 0}});
    EXPECT_EQ(exchange.outcome, Exchange::Outcome::kProtocolError);
    EXPECT_THAT(exchange.error, HasSubstr("longer than"));
  }
}

TEST(HostClient, AReplyThatDoesNotAnswerItsRequestIsAnError) {
  struct Case {
    const char* op;
    std::string reply;  // a python3 expression
    // True when the reply fits the request. An error with a text fits any of these operations, so
    // ok() says that the exchange was well formed, not that the extension did what was asked.
    bool answers;
  };
  const std::string menu = R"(json.dumps({"id":ID,"menu":{"items":[]}}))";
  // Each operation has its own key: menu needs an object, done must be true and directoryURLs must
  // hold strings. A reply carrying an op is refused even when the right key is there too, as in
  // the last echo case.
  const std::vector<Case> cases = {
      {"menu", menu, true},
      {"click", menu, false},
      {"directories", menu, false},
      {"menu", R"(json.dumps({"id":ID,"done":True}))", false},
      {"menu", R"(json.dumps({"id":ID}))", false},
      {"menu", R"(json.dumps({"id":ID,"menu":[]}))", false},
      {"menu", R"(json.dumps({"id":ID,"error":"no"}))", true},
      {"click", R"(json.dumps({"id":ID,"error":"no"}))", true},
      {"menu", R"(json.dumps({"id":ID,"error":7}))", false},
      {"click", R"(json.dumps({"id":ID,"done":True}))", true},
      {"click", R"(json.dumps({"id":ID,"done":False}))", false},
      {"directories", R"(json.dumps({"id":ID,"directoryURLs":["file:///"]}))", true},
      {"directories", R"(json.dumps({"id":ID,"directoryURLs":[1]}))", false},
      // An extension that echoes each request line.
      {"menu", R"(json.dumps({"id":ID,"op":"menu","kind":0}))", false},
      {"directories", R"(json.dumps({"id":ID,"op":"directories","directoryURLs":[]}))", false},
      // Nothing after a NUL byte is hidden from the host.
      {"click", R"(json.dumps({"id":ID,"done":True})+chr(0)+"{}")", false},
  };
  for (const Case& c : cases) {
    ExtensionConnection connection(answering(c.reply));
    Exchange exchange = connection.send({{"op", c.op}});
    EXPECT_EQ(exchange.ok(), c.answers) << c.op << " ← " << c.reply << ": " << exchange.error;
    if (!c.answers) {
      // A timeout or a death would make ok() false as well, so the outcome is checked to show that
      // the reply itself was refused.
      EXPECT_EQ(exchange.outcome, Exchange::Outcome::kProtocolError) << c.reply;
    }
  }
  ExtensionConnection connection(shell(kAnswersDirectories));
  EXPECT_EQ(connection.send({{"op", "explode"}}).outcome, Exchange::Outcome::kProtocolError);
  EXPECT_FALSE(connection.running()) << "an unknown request is not sent";
}

TEST(HostClient, AnExtensionThatDiesIsReportedAndRestartedOnTheNextSend) {
  // Each start appends a line to a counter file and exits without answering.
  const testsupport::TemporaryFolder folder;
  const std::string counter = folder / "starts";
  // Both sends append to the same file, so its number of lines is the number of processes started.
  ExtensionConnection connection(shell("echo started >> '" + counter + "'; exit 3"));
  Exchange first = connection.send({{"op", "directories"}});
  EXPECT_EQ(first.outcome, Exchange::Outcome::kDied);
  EXPECT_THAT(first.error, HasSubstr("exited with status 3"));
  Exchange second = connection.send({{"op", "directories"}});
  EXPECT_EQ(second.outcome, Exchange::Outcome::kDied);
  // Exactly two lines: one start for each send, with no second try inside a send that failed.
  EXPECT_EQ(testsupport::readFile(counter), "started\nstarted\n");
}

TEST(HostClient, ASilentExtensionTimesOutIsKilledAndReplaced) {
  // The word "hang" in the selection sends the first process to sleep. Its replacement gets a line
  // without it and answers with id 2, which fits because numbering goes on across a restart. The
  // second send has a longer timeout of its own, since 150 ms may be too short to start a shell.
  ConnectionOptions options =
      shell(R"(read line; case "$line" in *hang*) sleep 30;; esac;)"
            R"( echo '{"id":2,"directoryURLs":["file:///"]}'; exec cat >/dev/null)",
            milliseconds(150));
  ExtensionConnection connection(options);
  Exchange hung = connection.send({{"op", "menu"}, {"selection", {"file:///hang"}}});
  EXPECT_EQ(hung.outcome, Exchange::Outcome::kTimedOut);
  EXPECT_FALSE(connection.running());
  // The next request goes to a fresh process (its id is 2 by now).
  Exchange next = connection.send({{"op", "directories"}}, milliseconds(2000));
  ASSERT_TRUE(next.ok()) << next.error;
  EXPECT_EQ(next.reply["directoryURLs"][0], "file:///");
}

TEST(HostClient, WritingToAnExtensionThatClosedItsInputDoesNotRaiseSigpipe) {
  // The stand-in closes its input at once and lingers; the request (large
  // enough to fill the pipe) must end as a death, not kill the test.
  ExtensionConnection connection(shell("exec 0<&-; sleep 0.2"));
  // One MiB is well above the 64 KiB a Linux pipe holds by default. A short request could fit in
  // the buffer before the shell closes its end, and then no write would fail.
  nlohmann::json request{{"op", "menu"}, {"pad", std::string(1 << 20, 'x')}};
  Exchange exchange = connection.send(request);
  EXPECT_EQ(exchange.outcome, Exchange::Outcome::kDied);
}

TEST(HostClient, GarbageOrAForeignIdIsAProtocolError) {
  // In turn: text that is not JSON, a reply to a request that was never made, JSON that is not an
  // object, and an open line whose url is not a string.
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
  // Starting the process fails at the first send, and the failure comes back as an outcome that
  // names the path.
  ExtensionConnection connection(options);
  Exchange exchange = connection.send({{"op", "directories"}});
  EXPECT_EQ(exchange.outcome, Exchange::Outcome::kFailedToStart);
  EXPECT_THAT(exchange.error, HasSubstr("/nonexistent/ravelnook-extension"));
}

TEST(HostClient, ExtraEnvironmentReachesTheExtension) {
  // The shell puts the variable's value where %s stands, so the reply shows what the process found
  // in its environment. It exits right after answering, and the exchange still counts because the
  // reply came first.
  ConnectionOptions options =
      shell(R"(read line; printf '{"id":1,"directoryURLs":["%s"]}\n' "$RN_PROBE")");
  options.environment = {"RN_PROBE=seen"};
  ExtensionConnection connection(options);
  Exchange exchange = connection.send({{"op", "directories"}});
  ASSERT_TRUE(exchange.ok()) << exchange.error;
  EXPECT_EQ(exchange.reply["directoryURLs"][0], "seen");
}

TEST(HostClient, DestroyingTheConnectionLeavesNoChildBehind) {
  {
    // Closing the input makes read fail, so this script's loop ends by itself.
    ExtensionConnection connection(shell(kAnswersDirectories));
    ASSERT_TRUE(connection.send({{"op", "directories"}}).ok());
  }
  {
    // One that ignores end of input is killed after the grace period.
    ExtensionConnection connection(
        shell(R"(trap '' TERM; read line; echo '{"id":1,"directoryURLs":[]}'; sleep 30)",
              milliseconds(100)));
    // Waiting for the reply makes sure that the trap is set before the destructor runs, as the
    // script sets it before it reads.
    ASSERT_TRUE(connection.send({{"op", "directories"}}).ok());
  }
  // Zero would mean a child still running and a positive number a zombie just collected. The call
  // looks at every child of the test process, so it also relies on earlier tests leaving none.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);  // no child, not even a zombie
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace ravelnook::host
