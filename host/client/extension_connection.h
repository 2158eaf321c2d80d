// The host's side of the connection to the extension process: it starts the
// extension with pipes on its standard input and output, sends one request
// line at a time, and reads the `open` lines and the reply that answer it.
//
// Robust by construction: a request that is not answered within its timeout,
// or an extension that dies, ends that exchange with an outcome other than
// kReply; the process is then killed and reaped, and the next request starts
// a new one. Nothing here ever blocks longer than the timeout.
#pragma once

#include <chrono>
#include <memory>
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
  nlohmann::json reply;            // the reply object, when kReply
  std::vector<OpenLine> opens;     // the open lines that came before the reply
  std::string error;               // one line saying what went wrong otherwise
  std::vector<std::string> lines;  // every line received in the exchange, as received

  bool ok() const { return outcome == Outcome::kReply; }
};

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

  // Sends `request` (a JSON object; its "id" is set here) and waits for the
  // reply with the same id, collecting `open` lines on the way. Starts the
  // extension first when none is running.
  Exchange send(nlohmann::json request);
  Exchange send(nlohmann::json request, std::chrono::milliseconds timeout);

  // Whether an extension process is running now.
  bool running() const;

  // The same exchange without blocking, for a host that waits in its own
  // main loop. begin() starts the extension when none is running and queues
  // the line {"id":N,<members>}: `members` is the request object's members
  // as JSON text, without braces and without "id". advance() then writes and
  // reads what the pipes allow without waiting, and gives the finished
  // exchange (the same outcomes as send(); kTimedOut once `timeout` has
  // passed since begin()), or nothing while it is still under way. One
  // exchange at a time: begin() and send() only while !busy().
  void begin(std::string members, std::chrono::milliseconds timeout);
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
  bool readUntilReply(long long id, Clock::time_point deadline, std::chrono::milliseconds timeout,
                      Exchange& exchange);
  // Takes one line received while waiting for the reply with `id`: an open
  // line is collected, the reply is recorded (`replied`); false when the
  // line breaks the protocol.
  bool takeLine(const std::string& text, long long id, Exchange& exchange, bool& replied);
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
