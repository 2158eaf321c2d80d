/*
 * Gives the process-level tests a private environment and their own reading and writing of URLs. A
 * tree's environment goes to each child process started here, so the defaults tool and an
 * extension given the same tree share one home and one configuration folder. Publishing writes
 * there and checks the tool's exit status.
 */
#include "tests/runtime/runtime_support.h"

#include <gtest/gtest.h>

#include <cctype>

#include "RavelNookFinder/platform/url.h"

namespace ravelnook::runtimetest {

TempTree::TempTree() {
  folder_.folder("home");
  folder_.folder("config");
}

std::vector<std::string> TempTree::environment() const {
  return {"HOME=" + home(), "XDG_CONFIG_HOME=" + configHome()};
}

namespace {

void defaults(const TempTree& tree, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), RAVELNOOK_DEFAULTS_EXE);
  const ProcessResult result = runProcess(arguments, "", tree.environment());
  // A failed ASSERT returns from this function only. The test is marked as failed, but the caller
  // of publish or publishToken goes on.
  ASSERT_EQ(result.exitStatus, 0) << result.err;
}

}  // namespace

void publish(const TempTree& tree, const std::string& json) {
  const std::string file = tree.file("menu.json", json);
  defaults(tree, {"write", "local.ravelnook", "ravelNookMenu", "-data-file", file});
}

void publishToken(const TempTree& tree, const std::string& token) {
  defaults(tree, {"write", "local.ravelnook", "ravelNookLinkToken", "-string", token});
}

std::vector<std::pair<std::string, std::string>> decodeQuery(const std::string& url) {
  std::vector<std::pair<std::string, std::string>> items;
  const std::size_t question = url.find('?');
  if (question == std::string::npos) return items;
  const std::string query = url.substr(question + 1);
  std::size_t start = 0;
  for (;;) {
    const std::size_t amp = query.find('&', start);
    // For the last pair amp is npos, and substr cuts the huge count to what is left. "a=1&b" gives
    // ("a", "1") and ("b", ""), and a trailing "&" adds a pair of empty strings.
    const std::string pair = query.substr(start, amp - start);
    const std::size_t eq = pair.find('=');
    items.emplace_back(platform::percentDecode(pair.substr(0, eq)),
                       eq == std::string::npos ? "" : platform::percentDecode(pair.substr(eq + 1)));
    if (amp == std::string::npos) break;
    start = amp + 1;
  }
  return items;
}

std::string fileURL(const std::string& path, bool folder) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  // The byte must be unsigned, both for isalnum and for the table index: 0xC3 gives kHex[12] and
  // kHex[3], so "%C3".
  for (const unsigned char c : path) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  if (folder && url.back() != '/') url += '/';
  return url;
}

host::ConnectionOptions extensionOptions(const TempTree& tree) {
  host::ConnectionOptions options;
  options.executable = RAVELNOOK_FINDER_EXE;
  options.environment = tree.environment();
  options.timeout = std::chrono::milliseconds(20000);
  return options;
}

}  // namespace ravelnook::runtimetest
