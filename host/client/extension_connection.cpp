#include "host/client/extension_connection.h"

#include "host/client/child_process.h"

namespace ravelnook::host {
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
  Exchange exchange;
  const auto op = request.is_object() ? request.find("op") : request.end();
  const auto kind = op != request.end() && op->is_string()
                        ? requestKindOf(op->get_ref<const std::string&>())
                        : std::nullopt;
  if (!kind) {
    exchange.outcome = Exchange::Outcome::kProtocolError;
    exchange.error = "the request is not a JSON object with a known op";
    return exchange;
  }
  if (!startIfNeeded(exchange)) return exchange;
  const Clock::time_point deadline = Clock::now() + timeout;
  const long long id = nextId_++;
  request["id"] = id;
  ReplyReader reader(id, *kind, deadline);
  if (writeRequest(request, deadline, reader.exchange())) readUntilReply(reader, timeout);
  return std::move(reader.exchange());
}

bool ExtensionConnection::startIfNeeded(Exchange& exchange) {
  // An extension that died since the last exchange is reaped and replaced.
  if (process_ && !process_->child->alive()) process_.reset();
  if (process_) return true;
  auto child = ChildProcess::spawn(options_.executable, options_.arguments, options_.environment,
                                   exchange.error);
  if (!child) {
    exchange.outcome = Exchange::Outcome::kFailedToStart;
    return false;
  }
  process_ = std::make_unique<Process>(Process{std::move(child)});
  return true;
}

bool ExtensionConnection::writeRequest(const nlohmann::json& request, Clock::time_point deadline,
                                       Exchange& exchange) {
  const std::string line =
      request.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  switch (process_->child->write(line, deadline)) {
    case ChildProcess::Result::kOk:
      return true;
    case ChildProcess::Result::kTimedOut:
      return abandon(exchange, Exchange::Outcome::kTimedOut,
                     "the extension did not take the request");
    case ChildProcess::Result::kClosed:
      return died(exchange);
    default:
      return abandon(exchange, Exchange::Outcome::kDied, "cannot write to the extension");
  }
}

bool ExtensionConnection::readUntilReply(ReplyReader& reader, std::chrono::milliseconds timeout) {
  Exchange& exchange = reader.exchange();
  const std::string timedOut =
      "the extension did not answer within " + std::to_string(timeout.count()) + " ms";
  for (;;) {
    // Checked on every line, not only when the pipe runs dry: an extension
    // that writes without pause must not hold the host past its deadline.
    if (exchange.pastDeadline()) return abandon(exchange, Exchange::Outcome::kTimedOut, timedOut);
    std::string text;
    switch (process_->child->readLine(text, exchange.deadline, kMaxReplyLength)) {
      case ChildProcess::Result::kOk:
        break;
      case ChildProcess::Result::kTimedOut:
        return abandon(exchange, Exchange::Outcome::kTimedOut, timedOut);
      case ChildProcess::Result::kClosed:
        return died(exchange);
      case ChildProcess::Result::kTooLong:
        return abandon(
            exchange, Exchange::Outcome::kProtocolError,
            "the extension sent a line longer than " + std::to_string(kMaxReplyLength) + " bytes");
      default:
        return abandon(exchange, Exchange::Outcome::kDied, "cannot read from the extension");
    }
    switch (reader.take(text)) {
      case ReplyReader::Step::kMore:
        continue;
      case ReplyReader::Step::kReply:
        return true;
      case ReplyReader::Step::kRefused:
        return abandon(exchange, exchange.outcome, exchange.error);
    }
  }
}

bool ExtensionConnection::abandon(Exchange& exchange, Exchange::Outcome outcome,
                                  std::string error) {
  process_->child->kill();
  process_.reset();
  exchange.outcome = outcome;
  exchange.error = std::move(error);
  return false;
}

bool ExtensionConnection::died(Exchange& exchange) {
  process_->child->finish(std::chrono::milliseconds(50));
  exchange.outcome = Exchange::Outcome::kDied;
  exchange.error = "the extension " + process_->child->exitDescription();
  process_.reset();
  return false;
}

}  // namespace ravelnook::host
