// The extension over raw pipes: every malformed line gets an error reply
// with the right id, nothing it sends changes the state, and serving goes
// on; very long lines are refused without holding them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "host/client/child_process.h"
#include "tests/runtime/runtime_support.h"

namespace ravelnook::runtimetest {
namespace {

using ::testing::HasSubstr;

using nlohmann::json;

// Gives each test its own extension process and temporary tree. A failed spawn is fatal in SetUp,
// so test bodies can use child_ without checking it.
class RawExtension : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    child_ = host::ChildProcess::spawn(RAVELNOOK_FINDER_EXE, {}, tree_.environment(), error);
    ASSERT_TRUE(child_) << error;
  }
  // Sends one line and reads exactly one reply, both under the same 20-second deadline. A reply
  // that is not JSON comes back as a discarded value rather than an exception. Requests that
  // produce more than one line, such as a click that opens a link, must not go through here, or
  // later replies would be out of step.
  json ask(const std::string& line) {
    const auto deadline = host::Clock::now() + std::chrono::seconds(20);
    EXPECT_EQ(child_->write(line + "\n", deadline), host::ChildProcess::Result::kOk);
    std::string reply;
    EXPECT_EQ(child_->readLine(reply, deadline, 1 << 26), host::ChildProcess::Result::kOk);
    return json::parse(reply, nullptr, false);
  }

  TempTree tree_;
  std::unique_ptr<host::ChildProcess> child_;
};

TEST_F(RawExtension, MalformedRequestsGetErrorsWithTheirIdAndServingGoesOn) {
  struct Case {
    std::string line;
    json id;
  };
  // An id is echoed only if the line parses as an object and the id is an integer: "7" and 1.5
  // both give null. The large numbers sit one past a 64-bit range: 18446744073709551616 is 2^64
  // for kind, 9223372036854775808 is 2^63 for tag. Strings with a NUL byte need an explicit
  // length, or they would end at that byte.
  const std::vector<Case> cases = {
      {"", nullptr},
      {"garbage", nullptr},
      {"[1,2]", nullptr},
      {"42", nullptr},
      {R"({"id":1,"op":"menu","kind":0)", nullptr},  // cut short
      {R"({"op":"directories"})", nullptr},
      {R"({"id":"7","op":"directories"})", nullptr},
      {R"({"id":1.5,"op":"directories"})", nullptr},
      {R"({"id":3})", 3},
      {R"({"id":3,"op":7})", 3},
      {R"({"id":4,"op":"explode"})", 4},
      {R"({"id":5,"op":"menu"})", 5},
      {R"({"id":5,"op":"menu","kind":-1})", 5},
      {R"({"id":5,"op":"menu","kind":1.0})", 5},
      {R"({"id":5,"op":"menu","kind":"1"})", 5},
      {R"({"id":5,"op":"menu","kind":18446744073709551616})", 5},
      {R"({"id":6,"op":"click"})", 6},
      {R"({"id":6,"op":"click","tag":"0"})", 6},
      {R"({"id":6,"op":"click","tag":9223372036854775808})", 6},
      {R"({"id":8,"op":"menu","kind":0,"selection":"file:///a"})", 8},
      {R"({"id":8,"op":"menu","kind":0,"selection":[1]})", 8},
      {R"({"id":8,"op":"menu","kind":0,"selection":["not a url"]})", 8},
      {R"({"id":9,"op":"menu","kind":0,"target":5})", 9},
      {R"({"id":9,"op":"menu","kind":0,"appearance":true})", 9},
      {R"({"id":10,"op":"menu","kind":1,"mouse":[1]})", 10},
      {R"({"id":10,"op":"menu","kind":1,"mouse":[1,"2"]})", 10},
      {R"({"id":10,"op":"menu","kind":1,"screens":[[0,0,1,1],[0,0,1]]})", 10},
      {R"({"id":10,"op":"menu","kind":1,"screens":[0,0,1,1]})", 10},
      {"{\"id\":11,\"op\":\"menu\",\"kind\":0,\"appearance\":\"\xff\xfe\"}", nullptr},
      {std::string("{\"id\":12,\0\"op\":\"directories\"}", 30), nullptr},
      {std::string("{\"id\":13,\"op\":\"directories\"}\0{}", 31), nullptr},
      {std::string(100000, '['), nullptr},
      {"{\"a\":" + std::string(600, '[') + std::string(600, ']') + "}", nullptr},
  };
  for (const Case& c : cases) {
    const json reply = ask(c.line);
    ASSERT_TRUE(reply.is_object()) << c.line.substr(0, 80);
    // The id check also catches an extra or lost reply, since the following answers would then be
    // shifted by one.
    EXPECT_EQ(reply["id"], c.id) << c.line.substr(0, 80);
    EXPECT_TRUE(reply["error"].is_string()) << c.line.substr(0, 80) << " → " << reply.dump();
  }
  const json directories = ask(R"({"id":99,"op":"directories"})");
  EXPECT_EQ(directories, (json{{"id", 99}, {"directoryURLs", {"file:///"}}}));
}

TEST_F(RawExtension, ARefusedRequestLeavesTheStateOfTheLastMenu) {
  // The first menu stores the point 5,5: the y value is flipped against the screen height, 10 - 5
  // = 5. A valid kind-0 menu would clear it, so if request 2 changed state before its mouse was
  // checked, the click would carry no point.
  const std::string target = fileURL(tree_.root(), true);
  ask(R"({"id":1,"op":"menu","kind":1,"target":")" + target +
      R"(","mouse":[5,5],"screens":[[0,0,10,10]]})");
  // Refused: a kind-0 request whose mouse is malformed must not clear the point.
  EXPECT_TRUE(ask(R"({"id":2,"op":"menu","kind":0,"mouse":[1,"x"]})").contains("error"));
  const auto deadline = host::Clock::now() + std::chrono::seconds(20);
  // Written directly because a click answers with two lines, first the link to open and then the
  // reply. In the link the comma is escaped as %2C.
  ASSERT_EQ(child_->write(R"({"id":3,"op":"click","tag":0})"
                          "\n",
                          deadline),
            host::ChildProcess::Result::kOk);
  std::string open, reply;
  ASSERT_EQ(child_->readLine(open, deadline, 1 << 20), host::ChildProcess::Result::kOk);
  ASSERT_EQ(child_->readLine(reply, deadline, 1 << 20), host::ChildProcess::Result::kOk);
  EXPECT_THAT(open, HasSubstr("at=5%2C5"));
  EXPECT_EQ(json::parse(reply), (json{{"id", 3}, {"done", true}}));
}

TEST_F(RawExtension, ALineLongerThanTheLimitIsRefusedAndTheNextOneServed) {
  std::string huge = R"({"id":1,"op":"directories","pad":")";
  // The padding alone is 16 bytes over 64 MiB. The line does contain id 1, yet the reply has a
  // null id, as the line is refused without being parsed.
  huge.append((64u << 20) + 16, 'x');
  huge += "\"}";
  const json refused = ask(huge);
  EXPECT_EQ(refused["id"], nullptr);
  EXPECT_THAT(refused.value("error", ""), HasSubstr("longer than")) << refused.dump();
  // Passes only if the rest of the long line was skipped up to its newline, so that reading
  // resumes at the start of the next request.
  EXPECT_EQ(ask(R"({"id":2,"op":"directories"})")["id"], 2);
}

TEST_F(RawExtension, ALastLineWithoutNewlineIsServedBeforeTheExtensionEnds) {
  const auto deadline = host::Clock::now() + std::chrono::seconds(20);
  ASSERT_EQ(child_->write(R"({"id":1,"op":"directories"})", deadline),
            host::ChildProcess::Result::kOk);
  // End of input has to count as the end of the pending line; otherwise the request would be
  // dropped and no reply would come.
  child_->closeInput();
  std::string reply;
  ASSERT_EQ(child_->readLine(reply, deadline, 1 << 20), host::ChildProcess::Result::kOk);
  EXPECT_EQ(json::parse(reply)["id"], 1);
  child_->finish(std::chrono::seconds(20));
  EXPECT_EQ(child_->exitDescription(), "exited with status 0");
}

// AddressSanitizer reserves more address space than any limit on it allows,
// so the memory-limit test runs in the Release build only.
#if !defined(__SANITIZE_ADDRESS__)
// The peak of the address space the process `pid` has used, in bytes.
std::size_t peakAddressSpace(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    // The value follows the 7 characters of the label and is in kB; stoull skips the leading
    // blanks and stops before the unit. The result is 0 if no such line is found, which the test
    // rejects.
    if (line.rfind("VmPeak:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  }
  return 0;
}

TEST_F(RawExtension, AnAcceptedLineOfEmptyObjectsFitsInASmallMultipleOfItsSize) {
  // 60 MiB of "{}," under the 64 MiB cap: a tree of the line would take
  // gigabytes.
  std::string line = R"({"id":2,"op":"directories","pad":[)";
  while (line.size() < (60u << 20)) line += "{},";
  line += "{}]}";
  EXPECT_EQ(ask(R"({"id":1,"op":"directories"})")["id"], 1);
  // Measured after one answered request, so the baseline covers start-up and ordinary serving. The
  // limit then allows 8 bytes for each byte of the line, about 480 MiB on top.
  const std::size_t idle = peakAddressSpace(child_->pid());
  ASSERT_GT(idle, 0u);
  const std::size_t limit = idle + 8 * line.size();

  std::string error;
  // The shell sets the limit and exec replaces it with the extension, which inherits it. The
  // argument after the script becomes $0, and ulimit -v counts in KiB, hence the division by 1024.
  auto limited = host::ChildProcess::spawn(
      "/bin/sh",
      {"-c", "ulimit -v " + std::to_string(limit / 1024) + " && exec \"$0\"", RAVELNOOK_FINDER_EXE},
      tree_.environment(), error);
  ASSERT_TRUE(limited) << error;
  const auto deadline = host::Clock::now() + std::chrono::seconds(60);
  ASSERT_EQ(limited->write(line + "\n" + R"({"id":3,"op":"directories"})" + "\n", deadline),
            host::ChildProcess::Result::kOk);
  // Both requests were written together; the answer to 3 shows that the process outlived the big
  // line.
  for (const int id : {2, 3}) {
    std::string reply;
    ASSERT_EQ(limited->readLine(reply, deadline, 1 << 20), host::ChildProcess::Result::kOk);
    EXPECT_EQ(json::parse(reply), (json{{"id", id}, {"directoryURLs", {"file:///"}}})) << reply;
  }
}
#endif

}  // namespace
}  // namespace ravelnook::runtimetest
