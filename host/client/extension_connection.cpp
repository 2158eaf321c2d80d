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

// What one line received while waiting for the reply with `id` is.
struct Received final {
  enum Kind { kOpen, kReply, kBroken };
  Kind kind = kBroken;
  OpenLine open;           // kOpen
  nlohmann::json message;  // kReply
  std::string error;       // kBroken: why the extension broke the protocol
};

Received interpret(const std::string& text, long long id) {
  Received received;
  nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
  if (!message.is_object()) {
    received.error = "the extension sent a line that is not a JSON object";
    return received;
  }
  const auto op = message.find("op");
  if (op != message.end() && *op == "open") {
    if (!parseOpenLine(message, received.open)) {
      received.error = "the extension sent a malformed open line";
      return received;
    }
    received.kind = Received::kOpen;
    return received;
  }
  const auto replyId = message.find("id");
  if (replyId == message.end() || !replyId->is_number_integer() ||
      replyId->get<long long>() != id) {
    received.error = "the extension answered with another id: " +
                     (replyId == message.end() ? std::string("none") : replyId->dump());
    return received;
  }
  received.kind = Received::kReply;
  received.message = std::move(message);
  return received;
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
  std::vector<OpenLine> opens;
  std::vector<std::string> lines;
  std::optional<Exchange> failedToStart;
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

  std::vector<std::string> lines;
  auto abandon = [&](Exchange::Outcome outcome, std::string error, std::vector<OpenLine> opens) {
    return this->abandon(outcome, std::move(error), std::move(opens), std::move(lines));
  };
  auto died = [&](std::vector<OpenLine> opens) {
    return this->died(std::move(opens), std::move(lines));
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
    Received received = interpret(text, id);
    if (received.kind == Received::kBroken) {
      return abandon(Exchange::Outcome::kProtocolError, std::move(received.error),
                     std::move(opens));
    }
    if (received.kind == Received::kOpen) {
      opens.push_back(std::move(received.open));
      continue;
    }
    nlohmann::json message = std::move(received.message);
    Exchange exchange;
    exchange.outcome = Exchange::Outcome::kReply;
    exchange.reply = std::move(message);
    exchange.opens = std::move(opens);
    exchange.lines = std::move(lines);
    return exchange;
  }
}

Exchange ExtensionConnection::abandon(Exchange::Outcome outcome, std::string error,
                                      std::vector<OpenLine> opens, std::vector<std::string> lines) {
  process_->child->kill();
  process_.reset();
  return failure(outcome, std::move(error), std::move(opens), std::move(lines));
}

Exchange ExtensionConnection::died(std::vector<OpenLine> opens, std::vector<std::string> lines) {
  ChildProcess& child = *process_->child;
  child.finish(std::chrono::milliseconds(50));
  std::string error = "the extension " + child.exitDescription();
  process_.reset();
  return failure(Exchange::Outcome::kDied, std::move(error), std::move(opens), std::move(lines));
}

void ExtensionConnection::begin(std::string members, std::chrono::milliseconds timeout) {
  auto underway = std::make_unique<Underway>();
  underway->id = nextId_++;
  underway->line = "{\"id\":" + std::to_string(underway->id) + (members.empty() ? "" : ",");
  underway->line += members;
  underway->line += "}\n";
  underway->timeout = timeout;
  underway->deadline = Clock::now() + timeout;
  if (process_ && !process_->child->alive()) process_.reset();
  if (!process_) {
    std::string error;
    auto child =
        ChildProcess::spawn(options_.executable, options_.arguments, options_.environment, error);
    if (child) {
      process_ = std::make_unique<Process>(Process{std::move(child)});
    } else {
      underway->failedToStart = failure(Exchange::Outcome::kFailedToStart, error);
    }
  }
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
  auto done = [this](Exchange exchange) {
    underway_.reset();
    return std::optional<Exchange>(std::move(exchange));
  };
  Underway& u = *underway_;
  if (u.failedToStart) return done(std::move(*u.failedToStart));
  ChildProcess& child = *process_->child;
  const bool late = Clock::now() >= u.deadline;

  if (u.written < u.line.size()) {
    std::string_view rest(u.line);
    rest.remove_prefix(u.written);
    const ChildProcess::Result result = child.writeSome(rest);
    u.written = u.line.size() - rest.size();
    switch (result) {
      case ChildProcess::Result::kOk:
        break;
      case ChildProcess::Result::kTimedOut:
        if (!late) return std::nullopt;
        return done(abandon(Exchange::Outcome::kTimedOut, "the extension did not take the request",
                            {}, {}));
      case ChildProcess::Result::kClosed:
        return done(died({}, {}));
      default:
        return done(abandon(Exchange::Outcome::kDied, "cannot write to the extension", {}, {}));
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
        return done(abandon(
            Exchange::Outcome::kTimedOut,
            "the extension did not answer within " + std::to_string(u.timeout.count()) + " ms",
            std::move(u.opens), std::move(u.lines)));
      case ChildProcess::Result::kClosed:
        return done(died(std::move(u.opens), std::move(u.lines)));
      case ChildProcess::Result::kTooLong:
        return done(abandon(
            Exchange::Outcome::kProtocolError,
            "the extension sent a line longer than " + std::to_string(kMaxLineLength) + " bytes",
            std::move(u.opens), std::move(u.lines)));
      default:
        return done(abandon(Exchange::Outcome::kDied, "cannot read from the extension",
                            std::move(u.opens), std::move(u.lines)));
    }
    u.lines.push_back(text);
    Received received = interpret(text, u.id);
    if (received.kind == Received::kBroken) {
      return done(abandon(Exchange::Outcome::kProtocolError, std::move(received.error),
                          std::move(u.opens), std::move(u.lines)));
    }
    if (received.kind == Received::kOpen) {
      u.opens.push_back(std::move(received.open));
      continue;
    }
    Exchange exchange;
    exchange.outcome = Exchange::Outcome::kReply;
    exchange.reply = std::move(received.message);
    exchange.opens = std::move(u.opens);
    exchange.lines = std::move(u.lines);
    return done(std::move(exchange));
  }
}

}  // namespace ravelnook::host
