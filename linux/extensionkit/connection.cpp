#include "linux/extensionkit/connection.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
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

constexpr std::size_t kKeptLineCapacity = 1u << 20;

// Appends `piece` to the line being read, with room after it for the
// parser to read in place (kRequestLinePadding), growing by doubling.
void appendKeepingPadding(std::string& line, std::string_view piece) {
  const std::size_t needed = line.size() + piece.size() + kRequestLinePadding;
  if (needed > line.capacity()) line.reserve(std::max(needed, 2 * line.capacity()));
  line.append(piece);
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
      if (!pending.empty() && !sendLines(output, server.handleLine(pending, pending.capacity()))) {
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
          appendKeepingPadding(pending, piece);
        }
      }
      if (newline == std::string_view::npos) break;
      data.remove_prefix(newline + 1);
      const std::vector<std::string> lines =
          discarding ? std::vector<std::string>{RequestServer::tooLongReply()}
                     : server.handleLine(pending, pending.capacity());
      pending.clear();
      // What a long line took is given back; a usual one keeps its room.
      if (pending.capacity() > kKeptLineCapacity) std::string().swap(pending);
      discarding = false;
      if (!sendLines(output, lines)) return ConnectionEnd::kBroken;
    }
  }
}

}  // namespace ravelnook::extensionkit
