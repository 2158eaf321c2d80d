// The ravelnook command on a console: no session bus, no display, so each
// link is handled in the process and the exit status tells the outcome.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/support/run_process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

namespace ravelnook::companion {
namespace {

using testsupport::readFile;
using testsupport::runProcess;
using testsupport::ScopedEnvironment;
using testsupport::TemporaryFolder;
using testsupport::writeFile;

// Runs the ravelnook executable as a child process and judges it by its exit status, its output
// and the files it leaves. The fixture writes a menu file with one action, which appends the
// clicked path to record.txt, and points the home and XDG variables at a temporary folder for the
// children to inherit. A link needs the published token, so tests publish first, read the token
// with the defaults tool and then send links. What ran is read back with recorded().
class RavelnookCommand : public ::testing::Test {
 protected:
  RavelnookCommand() {
    testsupport::makeFolders(home / "config/ravelnook");
    // The runtime folder gets mode 0700 because the XDG rules require that its owner alone can use
    // it.
    testsupport::makeFolders(home / "run");
    ::chmod((home / "run").c_str(), 0700);
    // With sh -c, the first argument after the script becomes $0, here the record file, and the
    // clicked path follows as $@. Because >> appends, several runs add up in the order they
    // happened.
    writeFile(menuFile(), R"({"menu": [
        {"title": "Record", "action": "record", "onBackground": false}],
      "actions": {"record": {"run": ["sh", "-c", "printf '%s\\n' \"$@\" >> \"$0\"",
                                     ")" +
                              (home / "record.txt") + R"(", "{path}"]}}})");
  }

  std::string menuFile() const { return home / "config/ravelnook/menu.json"; }
  std::string domainFile() const { return home / "config/defaults/local.ravelnook.plist"; }

  testsupport::ProcessResult ravelnook(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{RAVELNOOK_COMMAND};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runProcess(argv);
  }

  std::string token() {
    // The token is 43 characters long; cutting there drops the line end that the tool prints after
    // it.
    return runProcess({RAVELNOOK_DEFAULTS_TOOL, "read", "local.ravelnook", "ravelNookLinkToken"})
        .out.substr(0, 43);
  }

  // A missing record file means that no action ran and reads as an empty string.
  std::string recorded() {
    struct stat info {};
    return ::stat((home / "record.txt").c_str(), &info) == 0 ? readFile(home / "record.txt") : "";
  }

  // Declared first: members are built in order and the variables below take their values from it.
  // It is also destroyed after them.
  TemporaryFolder home;
  ScopedEnvironment homeVariable{"HOME", home.path()};
  ScopedEnvironment config{"XDG_CONFIG_HOME", home / "config"};
  ScopedEnvironment state{"XDG_STATE_HOME", home / "state"};
  ScopedEnvironment runtime{"XDG_RUNTIME_DIR", home / "run"};
  // An unusable address instead of an unset variable, because without one a D-Bus library may look
  // for a bus in other places, such as the runtime folder.
  ScopedEnvironment bus{"DBUS_SESSION_BUS_ADDRESS", std::string("disabled:")};
  ScopedEnvironment display{"DISPLAY", std::nullopt};
  ScopedEnvironment wayland{"WAYLAND_DISPLAY", std::nullopt};
};

TEST_F(RavelnookCommand, PublishesAndRunsAClickOncePerPath) {
  const auto published = ravelnook({"publish"});
  ASSERT_EQ(published.exitStatus, 0) << published.out << published.err;
  EXPECT_EQ(published.out.find(token()), std::string::npos);
  struct stat info {};
  ASSERT_EQ(::stat(domainFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // The escapes decode to a space, a newline and %&#+ in the first path, and to one byte that is
  // not UTF-8 in the second. The third looks like an option of echo.
  const auto clicked =
      ravelnook({"ravelnook://click?action=record&target=" + home.path() +
                 "&path=/x/a%20b%0A%25%26%23%2B&path=/x/%FF-&path=/x/-n&token=" + token()});
  EXPECT_EQ(clicked.exitStatus, 0) << clicked.err;
  // Three paths give three runs in link order. The first takes up two lines because its name
  // contains a newline.
  EXPECT_EQ(recorded(), "/x/a b\n%&#+\n/x/\xff-\n/x/-n\n");
  EXPECT_NE(readFile(home / "state/ravelnook/runs.json").find("\"record\""), std::string::npos);
}

TEST_F(RavelnookCommand, ARefusedLinkRunsNothingAndSaysWhyOnOneLine) {
  ASSERT_EQ(ravelnook({"publish"}).exitStatus, 0);
  const std::string good = token();
  // In turn: a wrong token, no token, the right token twice, the right token with an unknown
  // action, and text that is no link.
  for (const std::string& link : std::vector<std::string>{
           "ravelnook://click?action=record&path=/x&token=forged",
           "ravelnook://click?action=record&path=/x",
           "ravelnook://click?action=record&path=/x&token=" + good + "&token=" + good,
           "ravelnook://click?action=unknown&path=/x&token=" + good, std::string("not a link")}) {
    const auto result = ravelnook({link});
    EXPECT_EQ(result.exitStatus, 1) << link;
    // Exactly one newline, so the message neither spreads over several lines nor lacks its line
    // end.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(result.err.find(good), std::string::npos);
  }
  // One look after the loop is enough, since a run by any of the links would have appended to the
  // file.
  EXPECT_EQ(recorded(), "");
}

TEST_F(RavelnookCommand, PublishRefusesAnInvalidFileAndChangesNothing) {
  ASSERT_EQ(ravelnook({"publish"}).exitStatus, 0);
  const std::string before = readFile(domainFile());
  // The action "gone" has no command, so the file is valid JSON but cannot be published.
  writeFile(menuFile(), R"({"menu": [{"title": "A", "action": "gone", "onBackground": true}]})");
  const auto result = ravelnook({"publish"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_NE(result.out.find("not published"), std::string::npos) << result.out;
  EXPECT_EQ(readFile(domainFile()), before);
  // A file that cannot be read exits with 2, apart from the 1 for a file that was read and
  // refused.
  EXPECT_EQ(ravelnook({"publish", home / "missing.json"}).exitStatus, 2);
}

TEST_F(RavelnookCommand, WatchPublishesAgainOnEverySave) {
  // Forked by hand because the watcher must keep running while the test edits the file, whereas
  // runProcess returns once the program has ended.
  const pid_t watcher = ::fork();
  // A failed fork returns -1, and kill with -1 further down would signal every process this user
  // may signal.
  ASSERT_GE(watcher, 0);
  if (watcher == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::execl(RAVELNOOK_COMMAND, RAVELNOOK_COMMAND, "publish", "--watch", nullptr);
    ::_exit(127);
  }
  // The watcher publishes in its own time, so this polls: 100 tries with 50 ms between them, about
  // 5 seconds plus the time the tool takes.
  auto published = [&](const std::string& title) {
    for (int i = 0; i < 100; ++i) {
      const auto menu =
          runProcess({RAVELNOOK_DEFAULTS_TOOL, "read", "local.ravelnook", "ravelNookMenu"}).out;
      if (menu.find(title) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  // Wait for the first publish before touching the file. Otherwise the watcher might read the
  // renamed file at its start and the test would pass without a change being noticed.
  EXPECT_TRUE(published("Record"));
  // Saved as editors save: a new file renamed over the old one.
  writeFile(menuFile() + ".new", R"({"menu": [{"title": "Renamed", "onBackground": true}]})");
  // The rename puts a different inode under the same name, so a watch tied to the old file would
  // miss this save and the in-place one after it.
  ASSERT_EQ(::rename((menuFile() + ".new").c_str(), menuFile().c_str()), 0);
  EXPECT_TRUE(published("Renamed"));
  writeFile(menuFile(), R"({"menu": [{"title": "In place", "onBackground": true}]})");
  EXPECT_TRUE(published("In place"));
  ::kill(watcher, SIGTERM);
  int status = 0;
  ::waitpid(watcher, &status, 0);
  // WIFEXITED is false for a process killed by the signal, so the watcher has to handle SIGTERM
  // and exit with 0 itself.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace ravelnook::companion
