// The host connection's transport: request lines from one descriptor,
// reply lines to another, one request answered before the next is read.
#pragma once

#include "linux/extensionkit/request_server.h"

namespace ravelnook::extensionkit {

enum class ConnectionEnd { kEndOfInput, kBroken };

// Serves lines from `input` until its end (a last line without "\n" is
// served too). A line longer than kMaxRequestLength is answered with
// RequestServer::tooLongReply() and skipped, holding at most that much of
// it in memory. kBroken when reading or writing fails.
ConnectionEnd serveConnection(int input, int output, RequestServer& server);

}  // namespace ravelnook::extensionkit
