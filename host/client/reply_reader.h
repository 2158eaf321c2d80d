// Reads the lines that answer one request as they arrive, and holds each to
// the host's rules (reply_policy.h) before it is kept: the `open` lines
// before the reply, then the reply with the request's id.
#pragma once

#include <chrono>
#include <string_view>

#include "host/client/exchange.h"
#include "host/client/reply_policy.h"

namespace ravelnook::host {

class ReplyReader final {
 public:
  ReplyReader(long long id, RequestKind kind, std::chrono::steady_clock::time_point deadline);

  enum class Step {
    kMore,     // an open line, taken or dropped: the reply is still to come
    kReply,    // exchange() holds the reply (outcome kReply)
    kRefused,  // the line breaks the rules; exchange() says how (kProtocolError,
               // or kTimedOut when reading it ran past the deadline). An
               // extension that sent it is no longer to be trusted with the
               // next request.
  };
  // Takes one line (without its "\n").
  Step take(std::string_view line);

  Exchange& exchange() { return exchange_; }

 private:
  Step refuse(Exchange::Outcome outcome, std::string error);
  Step takeOpenLine(const nlohmann::json& message, std::string_view line);

  long long id_;
  RequestKind kind_;
  Exchange exchange_;
};

}  // namespace ravelnook::host
