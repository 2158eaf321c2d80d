// Serves the host connection one line at a time: parses the request, sets
// the host session's context, calls the principal object, and gives back
// the lines to send: the `open` lines the request caused, then its one
// reply. Needs an installed platform whose host-side seams are the
// session's (HostSession::compose) and an initialised principal object.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "RavelNookFinder/platform/finder_sync.h"
#include "linux/extensionkit/host_session.h"
#include "linux/extensionkit/menu_json.h"

namespace ravelnook::extensionkit {

// The longest request line the extension reads; a longer one is answered
// with an error and skipped without being held in memory.
inline constexpr std::size_t kMaxRequestLength = 64u << 20;

class RequestServer final {
 public:
  RequestServer(HostSession& session, platform::FinderSync& principal, PNGEncoder encodePNG);

  // Serves one request line (without its "\n"). The result holds each line
  // to write, without "\n"; the last one is the reply. Never throws.
  // `readable` as for RequestParser::parse.
  std::vector<std::string> handleLine(std::string_view line, std::size_t readable = 0);

  // The reply to a request line longer than kMaxRequestLength.
  static std::string tooLongReply();

 private:
  std::string serve(const Request& request);

  HostSession& session_;
  platform::FinderSync& principal_;
  PNGEncoder encodePNG_;
  RequestParser parser_;
};

}  // namespace ravelnook::extensionkit
