// The sandbox seen from inside a real extension process: a probe principal
// class with the extension's own entitlements reports what it may do.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "tests/runtime/runtime_support.h"

namespace ravelnook::runtimetest {
namespace {

using nlohmann::json;

int landlockAbi() {
  const long abi = syscall(444 /* landlock_create_ruleset */, nullptr, 0, 1u);
  return abi < 0 ? 0 : static_cast<int>(abi);
}

class Sandbox : public ::testing::Test {
 protected:
  void SetUp() override {
    abi_ = landlockAbi();
    if (abi_ == 0) GTEST_SKIP() << "the kernel has no Landlock";
  }
  std::vector<std::string> titles(const json& request) {
    host::ConnectionOptions options = extensionOptions(tree_);
    options.executable = SANDBOX_PROBE_EXE;
    host::ExtensionConnection connection(options);
    host::Exchange exchange = connection.send(request);
    EXPECT_TRUE(exchange.ok()) << exchange.error;
    std::vector<std::string> result;
    for (const json& item : exchange.reply["menu"]["items"]) result.push_back(item["title"]);
    return result;
  }

  TempTree tree_;
  int abi_ = 0;
};

TEST_F(Sandbox, ReadingWorksBelowHomeAndThePreferencesAndNowhereElse) {
  publish(tree_, "[]");
  const std::string inHome = tree_.file("home/Documents/note.txt");
  const std::string preferences = tree_.configHome() + "/defaults/local.ravelnook.plist";
  const std::string outside = tree_.file("outside.txt");
  std::vector<std::string> paths = {inHome, preferences, "/usr/share/mime/mime.cache", outside,
                                    "/etc/passwd"};
  json selection = json::array();
  for (const std::string& path : paths) selection.push_back(fileURL(path));
  EXPECT_EQ(
      titles({{"op", "menu"}, {"kind", 0}, {"selection", selection}}),
      (std::vector<std::string>{"read " + inHome + ": ok", "read " + preferences + ": ok",
                                "read /usr/share/mime/mime.cache: ok",
                                "read " + outside + ": EACCES", "read /etc/passwd: EACCES"}));
}

TEST_F(Sandbox, NothingCanBeWrittenInHomeOrTmpAndNoTcpOrOutsideSignal) {
  for (const char* relative : {"home", "."}) {
    const std::string folder = tree_.folder(relative);
    tree_.file(std::string(relative) + "/existing", "keep");
    std::vector<std::string> expected;
    for (const char* what : {"create ", "mkdir ", "write ", "rename ", "remove "}) {
      expected.push_back(what + folder + ": EACCES");
    }
    expected.push_back(abi_ >= 4 ? "tcp bind: EACCES" : "tcp bind: ok");
    expected.push_back(abi_ >= 6 ? "signal parent: EPERM" : "signal parent: ok");
    EXPECT_EQ(titles({{"op", "menu"}, {"kind", 1}, {"target", fileURL(folder, true)}}), expected);
    // And indeed nothing changed.
    EXPECT_EQ(access((folder + "/existing").c_str(), F_OK), 0);
    EXPECT_NE(access((folder + "/probe-new").c_str(), F_OK), 0);
    EXPECT_NE(access((folder + "/renamed").c_str(), F_OK), 0);
  }
}

}  // namespace
}  // namespace ravelnook::runtimetest
