#include "host/client/extension_connection.h"

#include "host/client/child_process.h"

namespace ravelnook::host {
namespace {

// The longest line accepted from the extension; a menu with many bitmaps is
// far below it, and it keeps a runaway extension from exhausting memory.
constexpr std::size_t kMaxLineLength = 64u << 20;

// How much of a request advance() writes at most in one call.
constexpr std::size_t kWriteChunk = 1u << 20;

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

struct ExtensionConnection::Underway final {
  long long id = 0;
  std::string line;
  std::size_t written = 0;  // bytes of `line` the extension has taken
  Clock::time_point deadline;
  std::chrono::milliseconds timeout{0};
  Exchange exchange;    // what has arrived so far
  bool failed = false;  // it ended before any I/O (the process did not start)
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
  if (!request.is_object()) {
    exchange.outcome = Exchange::Outcome::kProtocolError;
    exchange.error = "the request is not a JSON object";
    return exchange;
  }
  if (!startIfNeeded(exchange)) return exchange;
  const Clock::time_point deadline = Clock::now() + timeout;
  const long long id = nextId_++;
  request["id"] = id;
  if (writeRequest(request, deadline, exchange) &&
      readUntilReply(id, deadline, timeout, exchange)) {
    exchange.outcome = Exchange::Outcome::kReply;
  }
  return exchange;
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

bool ExtensionConnection::readUntilReply(long long id, Clock::time_point deadline,
                                         std::chrono::milliseconds timeout, Exchange& exchange) {
  for (;;) {
    std::string text;
    switch (process_->child->readLine(text, deadline, kMaxLineLength)) {
      case ChildProcess::Result::kOk:
        break;
      case ChildProcess::Result::kTimedOut:
        return abandon(
            exchange, Exchange::Outcome::kTimedOut,
            "the extension did not answer within " + std::to_string(timeout.count()) + " ms");
      case ChildProcess::Result::kClosed:
        return died(exchange);
      case ChildProcess::Result::kTooLong:
        return abandon(
            exchange, Exchange::Outcome::kProtocolError,
            "the extension sent a line longer than " + std::to_string(kMaxLineLength) + " bytes");
      default:
        return abandon(exchange, Exchange::Outcome::kDied, "cannot read from the extension");
    }
    bool replied = false;
    if (!takeLine(text, id, exchange, replied)) return false;
    if (replied) return true;
  }
}

bool ExtensionConnection::takeLine(const std::string& text, long long id, Exchange& exchange,
                                   bool& replied) {
  exchange.lines.push_back(text);
  nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
  if (!message.is_object()) {
    return abandon(exchange, Exchange::Outcome::kProtocolError,
                   "the extension sent a line that is not a JSON object");
  }
  const auto op = message.find("op");
  if (op != message.end() && *op == "open") {
    OpenLine open;
    if (!parseOpenLine(message, open)) {
      return abandon(exchange, Exchange::Outcome::kProtocolError,
                     "the extension sent a malformed open line");
    }
    exchange.opens.push_back(std::move(open));
    return true;
  }
  const auto replyId = message.find("id");
  if (replyId == message.end() || !replyId->is_number_integer() ||
      replyId->get<long long>() != id) {
    return abandon(exchange, Exchange::Outcome::kProtocolError,
                   "the extension answered with another id: " +
                       (replyId == message.end() ? std::string("none") : replyId->dump()));
  }
  exchange.reply = std::move(message);
  replied = true;
  return true;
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

void ExtensionConnection::begin(std::string members, std::chrono::milliseconds timeout) {
  auto underway = std::make_unique<Underway>();
  underway->id = nextId_++;
  // A selection's request can be megabytes long: the members become the
  // line in place, without a copy into fresh memory.
  const std::string head = "{\"id\":" + std::to_string(underway->id) + (members.empty() ? "" : ",");
  underway->line = std::move(members);
  underway->line.insert(0, head);
  underway->line += "}\n";
  underway->timeout = timeout;
  underway->deadline = Clock::now() + timeout;
  underway->failed = !startIfNeeded(underway->exchange);
  underway_ = std::move(underway);
}

ExtensionConnection::Wait ExtensionConnection::waiting() const {
  Wait wait;
  if (!underway_ || !process_) return wait;
  wait.deadline = underway_->deadline;
  wait.forWriting = underway_->written < underway_->line.size();
  wait.fd = wait.forWriting ? process_->child->inputFd() : process_->child->outputFd();
  return wait;
}

std::optional<Exchange> ExtensionConnection::advance() {
  if (!underway_) return std::nullopt;
  // Hands the finished exchange out and makes the connection free again.
  auto done = [this] {
    Exchange exchange = std::move(underway_->exchange);
    underway_.reset();
    return std::optional<Exchange>(std::move(exchange));
  };
  Underway& u = *underway_;
  if (u.failed) return done();
  ChildProcess& child = *process_->child;
  const bool late = Clock::now() >= u.deadline;

  if (u.written < u.line.size()) {
    // At most a chunk per call, so that a caller that waits only briefly
    // is not held while a fast reader takes megabytes.
    std::string_view rest(u.line);
    rest = rest.substr(u.written, kWriteChunk);
    const std::size_t offered = rest.size();
    const ChildProcess::Result result = child.writeSome(rest);
    u.written += offered - rest.size();
    const bool more = u.written < u.line.size();
    switch (result) {
      case ChildProcess::Result::kOk:
        if (!more) break;
        [[fallthrough]];  // the rest goes in later calls
      case ChildProcess::Result::kTimedOut:
        if (!late) return std::nullopt;
        abandon(u.exchange, Exchange::Outcome::kTimedOut, "the extension did not take the request");
        return done();
      case ChildProcess::Result::kClosed:
        died(u.exchange);
        return done();
      default:
        abandon(u.exchange, Exchange::Outcome::kDied, "cannot write to the extension");
        return done();
    }
  }

  for (;;) {
    std::string text;
    // A deadline of now: take what has arrived, never wait.
    switch (child.readLine(text, Clock::now(), kMaxLineLength)) {
      case ChildProcess::Result::kOk:
        break;
      case ChildProcess::Result::kTimedOut:
        if (!late) return std::nullopt;
        abandon(u.exchange, Exchange::Outcome::kTimedOut,
                "the extension did not answer within " + std::to_string(u.timeout.count()) + " ms");
        return done();
      case ChildProcess::Result::kClosed:
        died(u.exchange);
        return done();
      case ChildProcess::Result::kTooLong:
        abandon(
            u.exchange, Exchange::Outcome::kProtocolError,
            "the extension sent a line longer than " + std::to_string(kMaxLineLength) + " bytes");
        return done();
      default:
        abandon(u.exchange, Exchange::Outcome::kDied, "cannot read from the extension");
        return done();
    }
    bool replied = false;
    if (!takeLine(text, u.id, u.exchange, replied)) return done();
    if (replied) {
      u.exchange.outcome = Exchange::Outcome::kReply;
      return done();
    }
  }
}

}  // namespace ravelnook::host
