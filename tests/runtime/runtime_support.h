// Helpers for the process-level tests: a private folder tree that is
// removed afterwards, running a program to its end, and a decoder of link
// queries written independently of the extension's encoder.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/client/extension_connection.h"

namespace ravelnook::runtimetest {

// A fresh folder below /tmp with home/ and config/ in it, removed with
// everything in it when the object goes.
class TempTree final {
 public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& root() const { return root_; }
  std::string home() const { return root_ + "/home"; }
  std::string configHome() const { return root_ + "/config"; }

  // Creates a file (and its folders) holding `content`; gives its path.
  std::string file(const std::string& relative, const std::string& content = "x");
  std::string folder(const std::string& relative);

  // HOME and XDG_CONFIG_HOME of this tree, for a child process.
  std::vector<std::string> environment() const;

 private:
  std::string root_;
};

struct ProgramResult final {
  int status = -1;  // the raw wait status
  std::string output;
  std::string errors;
};

// Runs `argv` with `environment` entries added, reading what it writes.
ProgramResult runProgram(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment = {});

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
