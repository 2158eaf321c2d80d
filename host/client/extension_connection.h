// The host's side of the connection to the extension process: it starts the
// extension with pipes on its standard input and output, sends one request
// line at a time, and reads the `open` lines and the reply that answer it.
//
// Robust by construction: a request that is not answered within its timeout,
// an extension that dies, or one that sends what the host's rules refuse
// (reply_policy.h, applied by ReplyReader to every line on both paths),
// ends that exchange with an outcome other than kReply; the process is then
// killed and reaped, and the next request starts a new one. Nothing here
// ever blocks longer than the timeout, however fast the extension writes.
#pragma once

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/client/exchange.h"
#include "host/client/reply_policy.h"
#include "host/client/reply_reader.h"

namespace ravelnook::host {

struct ConnectionOptions final {
  std::string executable;                // path of the extension executable
  std::vector<std::string> arguments;    // argv[1…]
  std::vector<std::string> environment;  // extra "NAME=value" entries
  std::chrono::milliseconds timeout{250};
};

class ExtensionConnection final {
 public:
  explicit ExtensionConnection(ConnectionOptions options);
  // Closes the extension's input and reaps it, killing it if it lingers.
  ~ExtensionConnection();
  ExtensionConnection(const ExtensionConnection&) = delete;
  ExtensionConnection& operator=(const ExtensionConnection&) = delete;

  // Sends `request` (a JSON object with a known "op"; its "id" is set here)
  // and waits for the reply with the same id, taking the `open` lines on
  // the way as ReplyReader does. Starts the extension first when none is
  // running.
  Exchange send(nlohmann::json request);
  Exchange send(nlohmann::json request, std::chrono::milliseconds timeout);

  // Whether an extension process is running now.
  bool running() const;

  // The same exchange without blocking, for a host that waits in its own
  // main loop. begin() starts the extension when none is running and queues
  // the line {"id":N,<members>}: `members` is the request object's members
  // as JSON text, without braces and without "id", for a request of `kind`
  // (its "op"; the reply must answer that). advance() then writes and reads
  // what the pipes allow without waiting, and gives the finished exchange
  // (the same outcomes as send(); kTimedOut once `timeout` has passed since
  // begin()), or nothing while it is still under way. One call works for a
  // few milliseconds at most, so that an extension that writes without pause
  // cannot hold the caller's main loop. One exchange at a time: begin() and
  // send() only while !busy().
  void begin(RequestKind kind, std::string members, std::chrono::milliseconds timeout);
  std::optional<Exchange> advance();
  bool busy() const { return underway_ != nullptr; }

  // What the exchange under way waits for: `fd` to become readable (or
  // writable), until `deadline`, when advance() ends it.
  struct Wait final {
    int fd = -1;
    bool forWriting = false;
    std::chrono::steady_clock::time_point deadline;
  };
  Wait waiting() const;

 private:
  struct Process;
  struct Underway;
  using Clock = std::chrono::steady_clock;

  // The steps of one exchange. Each gives false after recording in
  // `exchange` why the exchange ended without a reply.
  bool startIfNeeded(Exchange& exchange);
  bool writeRequest(const nlohmann::json& request, Clock::time_point deadline, Exchange& exchange);
  bool readUntilReply(ReplyReader& reader, std::chrono::milliseconds timeout);
  // Hands one line to `reader`: sets `replied` when it was the reply; false
  // when it broke the rules (the process is then ended).
  bool takeLine(ReplyReader& reader, const std::string& text, bool& replied);
  // Ends the process's part in the exchange: it is killed and reaped, and
  // the next request starts a new one.
  bool abandon(Exchange& exchange, Exchange::Outcome outcome, std::string error);
  // Reaps a process that closed its end, and says how it ended.
  bool died(Exchange& exchange);

  ConnectionOptions options_;
  std::unique_ptr<Process> process_;
  std::unique_ptr<Underway> underway_;
  long long nextId_ = 1;
};

}  // namespace ravelnook::host
