#include "host/client/extension_connection.h"

#include "host/client/child_process.h"

namespace ravelnook::host {
namespace {

// The longest line accepted from the extension; a menu with many bitmaps is
// far below it, and it keeps a runaway extension from exhausting memory.
constexpr std::size_t kMaxLineLength = 64u << 20;

Exchange failure(Exchange::Outcome outcome, std::string error, std::vector<OpenLine> opens = {},
                 std::vector<std::string> lines = {}) {
  Exchange exchange;
  exchange.outcome = outcome;
  exchange.error = std::move(error);
  exchange.opens = std::move(opens);
  exchange.lines = std::move(lines);
  return exchange;
}

// An `open` line: {"op":"open","url":TEXT,"activates":BOOL}. False when
// the line is not one.
bool parseOpenLine(const nlohmann::json& line, OpenLine& open) {
  const auto url = line.find("url");
  const auto activates = line.find("activates");
  if (url == line.end() || !url->is_string()) return false;
  if (activates == line.end() || !activates->is_boolean()) return false;
  open.url = url->get<std::string>();
  open.activates = activates->get<bool>();
  return true;
}

}  // namespace

struct ExtensionConnection::Process final {
  std::unique_ptr<ChildProcess> child;
};

ExtensionConnection::ExtensionConnection(ConnectionOptions options)
    : options_(std::move(options)) {}

ExtensionConnection::~ExtensionConnection() {
  if (process_) process_->child->finish(options_.timeout);
}

bool ExtensionConnection::running() const { return process_ && process_->child->alive(); }

Exchange ExtensionConnection::send(nlohmann::json request) {
  return send(std::move(request), options_.timeout);
}

Exchange ExtensionConnection::send(nlohmann::json request, std::chrono::milliseconds timeout) {
  if (!request.is_object()) {
    return failure(Exchange::Outcome::kProtocolError, "the request is not a JSON object");
  }
  // An extension that died since the last exchange is reaped and replaced.
  if (process_ && !process_->child->alive()) process_.reset();
  if (!process_) {
    std::string error;
    auto child =
        ChildProcess::spawn(options_.executable, options_.arguments, options_.environment, error);
    if (!child) return failure(Exchange::Outcome::kFailedToStart, error);
    process_ = std::make_unique<Process>(Process{std::move(child)});
  }
  ChildProcess& child = *process_->child;
  const auto deadline = Clock::now() + timeout;

  // Ends this process's part in the exchange: it is killed and reaped, and
  // the next request starts a new one.
  std::vector<std::string> lines;
  auto abandon = [&](Exchange::Outcome outcome, std::string error, std::vector<OpenLine> opens) {
    child.kill();
    process_.reset();
    return failure(outcome, std::move(error), std::move(opens), std::move(lines));
  };
  auto died = [&](std::vector<OpenLine> opens) {
    child.finish(std::chrono::milliseconds(50));
    std::string error = "the extension " + child.exitDescription();
    process_.reset();
    return failure(Exchange::Outcome::kDied, std::move(error), std::move(opens), std::move(lines));
  };

  const long long id = nextId_++;
  request["id"] = id;
  const std::string line =
      request.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  switch (child.write(line, deadline)) {
    case ChildProcess::Result::kOk:
      break;
    case ChildProcess::Result::kTimedOut:
      return abandon(Exchange::Outcome::kTimedOut, "the extension did not take the request", {});
    case ChildProcess::Result::kClosed:
      return died({});
    default:
      return abandon(Exchange::Outcome::kDied, "cannot write to the extension", {});
  }

  std::vector<OpenLine> opens;
  for (;;) {
    std::string text;
    switch (child.readLine(text, deadline, kMaxLineLength)) {
      case ChildProcess::Result::kOk:
        break;
      case ChildProcess::Result::kTimedOut:
        return abandon(
            Exchange::Outcome::kTimedOut,
            "the extension did not answer within " + std::to_string(timeout.count()) + " ms",
            std::move(opens));
      case ChildProcess::Result::kClosed:
        return died(std::move(opens));
      case ChildProcess::Result::kTooLong:
        return abandon(
            Exchange::Outcome::kProtocolError,
            "the extension sent a line longer than " + std::to_string(kMaxLineLength) + " bytes",
            std::move(opens));
      default:
        return abandon(Exchange::Outcome::kDied, "cannot read from the extension",
                       std::move(opens));
    }
    lines.push_back(text);
    nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
    if (!message.is_object()) {
      return abandon(Exchange::Outcome::kProtocolError,
                     "the extension sent a line that is not a JSON object", std::move(opens));
    }
    const auto op = message.find("op");
    if (op != message.end() && *op == "open") {
      OpenLine open;
      if (!parseOpenLine(message, open)) {
        return abandon(Exchange::Outcome::kProtocolError,
                       "the extension sent a malformed open line", std::move(opens));
      }
      opens.push_back(std::move(open));
      continue;
    }
    const auto replyId = message.find("id");
    if (replyId == message.end() || !replyId->is_number_integer() ||
        replyId->get<long long>() != id) {
      return abandon(Exchange::Outcome::kProtocolError,
                     "the extension answered with another id: " +
                         (replyId == message.end() ? std::string("none") : replyId->dump()),
                     std::move(opens));
    }
    Exchange exchange;
    exchange.outcome = Exchange::Outcome::kReply;
    exchange.reply = std::move(message);
    exchange.opens = std::move(opens);
    exchange.lines = std::move(lines);
    return exchange;
  }
}

}  // namespace ravelnook::host
