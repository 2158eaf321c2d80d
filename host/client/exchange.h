// The outcome of one request sent to the extension.
#pragma once

#include <chrono>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace ravelnook::host {

// One `open` line: a link the extension asks the host to open.
struct OpenLine final {
  std::string url;
  bool activates = false;
};

struct Exchange final {
  enum class Outcome { kReply, kTimedOut, kDied, kFailedToStart, kProtocolError };
  Outcome outcome = Outcome::kFailedToStart;
  // The reply object, when kReply: either {"error": TEXT} or the answer its
  // request asked for (reply_policy.h).
  nlohmann::json reply;
  // The link to open: at most one, only for a click, only a ravelnook: link.
  std::vector<OpenLine> opens;
  // How many `open` lines were not taken (another scheme, a second link of
  // a click, a link for a request that is not a click). Their URLs are not
  // kept: they may carry paths and the link token.
  std::size_t droppedLinks = 0;
  std::string error;  // one line saying what went wrong otherwise
  // The lines kept (the open line taken, the reply), as received.
  std::vector<std::string> lines;
  // When the request's time runs out. Building what the reply shows counts
  // against it too: a host that is past it when done drops the result.
  std::chrono::steady_clock::time_point deadline;

  bool ok() const { return outcome == Outcome::kReply; }
  bool pastDeadline() const { return std::chrono::steady_clock::now() >= deadline; }
};

// One line for the host's log when `exchange` dropped links, else none.
std::optional<std::string> droppedLinksNotice(const Exchange& exchange);

}  // namespace ravelnook::host
