#include "linux/extensionkit/connection.h"

#include <errno.h>
#include <unistd.h>

#include <string>

namespace ravelnook::extensionkit {
namespace {

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool sendLines(int fd, const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    out += line;
    out += '\n';
  }
  return writeAll(fd, out);
}

}  // namespace

ConnectionEnd serveConnection(int input, int output, RequestServer& server) {
  std::string pending;      // the start of the current line
  bool discarding = false;  // the current line is too long and being skipped
  char chunk[65536];
  for (;;) {
    const ssize_t got = read(input, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return ConnectionEnd::kBroken;
    if (got == 0) {
      if (discarding)
        return sendLines(output, {RequestServer::tooLongReply()}) ? ConnectionEnd::kEndOfInput
                                                                  : ConnectionEnd::kBroken;
      if (!pending.empty() && !sendLines(output, server.handleLine(pending))) {
        return ConnectionEnd::kBroken;
      }
      return ConnectionEnd::kEndOfInput;
    }
    std::string_view data(chunk, static_cast<std::size_t>(got));
    while (!data.empty()) {
      const std::size_t newline = data.find('\n');
      const std::string_view piece = data.substr(0, newline);
      if (!discarding) {
        if (pending.size() + piece.size() > kMaxRequestLength) {
          discarding = true;
          pending.clear();
          pending.shrink_to_fit();
        } else {
          pending.append(piece);
        }
      }
      if (newline == std::string_view::npos) break;
      data.remove_prefix(newline + 1);
      const std::vector<std::string> lines =
          discarding ? std::vector<std::string>{RequestServer::tooLongReply()}
                     : server.handleLine(pending);
      pending.clear();
      discarding = false;
      if (!sendLines(output, lines)) return ConnectionEnd::kBroken;
    }
  }
}

}  // namespace ravelnook::extensionkit
