// Helpers for the process-level tests: a private home and configuration
// folder that is removed afterwards, publishing with ravelnook-defaults, a
// decoder of link queries as the companion reads them, and file URLs written
// independently of the extension's encoder. Running programs is
// tests/support's runProcess.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/client/extension_connection.h"
#include "tests/support/run_process.h"
#include "tests/support/temporary_folder.h"

namespace ravelnook::runtimetest {

using testsupport::ProcessResult;
using testsupport::runProcess;

// A temporary folder with home/ and config/ in it, removed with everything
// in it when the object goes.
class TempTree final {
 public:
  TempTree();

  const std::string& root() const { return folder_.path(); }
  std::string home() const { return folder_ / "home"; }
  std::string configHome() const { return folder_ / "config"; }

  // Creates a file (and its folders) holding `content`; gives its path.
  std::string file(const std::string& relative, const std::string& content = "x") const {
    return folder_.file(relative, content);
  }
  std::string folder(const std::string& relative) const { return folder_.folder(relative); }

  // HOME and XDG_CONFIG_HOME of this tree, for a child process.
  std::vector<std::string> environment() const;

 private:
  testsupport::TemporaryFolder folder_;
};

// Stores `json` as the published menu and `token` (unless null) as the link
// token of "local.ravelnook" with the ravelnook-defaults tool.
void publish(const TempTree& tree, const std::string& json);
void publishToken(const TempTree& tree, const std::string& token);

// A query as the companion reads it: split at "&", each pair at its first
// "=", both parts percent-decoded ("+" stays "+").
std::vector<std::pair<std::string, std::string>> decodeQuery(const std::string& url);

// The file URL of `path` written by hand: every byte but the unreserved
// characters and "/" percent-encoded; a trailing "/" when `folder`.
std::string fileURL(const std::string& path, bool folder = false);

// A connection to the extension executable with the tree's environment.
host::ConnectionOptions extensionOptions(const TempTree& tree);

}  // namespace ravelnook::runtimetest
