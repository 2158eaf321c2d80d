#include "host/client/extension_connection.h"

#include "host/client/child_process.h"

namespace ravelnook::host {
namespace {

// How long one advance() may work on lines that keep arriving before it
// lets the caller's main loop run again.
constexpr auto kAdvanceSlice = std::chrono::milliseconds(4);

// How much of a request advance() writes at most in one call.
constexpr std::size_t kWriteChunk = 1u << 20;

}  // namespace

struct ExtensionConnection::Process final {
  std::unique_ptr<ChildProcess> child;
};

struct ExtensionConnection::Underway final {
  Underway(long long id, RequestKind kind, Clock::time_point deadline)
      : reader(id, kind, deadline) {}
  ReplyReader reader;  // what has arrived so far, in reader.exchange()
  std::string line;
  std::size_t written = 0;  // bytes of `line` the extension has taken
  std::chrono::milliseconds timeout{0};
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
    bool replied = false;
    if (!takeLine(reader, text, replied)) return false;
    if (replied) return true;
  }
}

bool ExtensionConnection::takeLine(ReplyReader& reader, const std::string& text, bool& replied) {
  switch (reader.take(text)) {
    case ReplyReader::Step::kMore:
      return true;
    case ReplyReader::Step::kReply:
      replied = true;
      return true;
    case ReplyReader::Step::kRefused:
      break;
  }
  Exchange& exchange = reader.exchange();
  return abandon(exchange, exchange.outcome, exchange.error);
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

void ExtensionConnection::begin(RequestKind kind, std::string members,
                                std::chrono::milliseconds timeout) {
  const long long id = nextId_++;
  auto underway = std::make_unique<Underway>(id, kind, Clock::now() + timeout);
  // A selection's request can be megabytes long: the members become the
  // line in place, without a copy into fresh memory.
  const std::string head = "{\"id\":" + std::to_string(id) + (members.empty() ? "" : ",");
  underway->line = std::move(members);
  underway->line.insert(0, head);
  underway->line += "}\n";
  underway->timeout = timeout;
  underway->failed = !startIfNeeded(underway->reader.exchange());
  underway_ = std::move(underway);
}

ExtensionConnection::Wait ExtensionConnection::waiting() const {
  Wait wait;
  if (!underway_ || !process_) return wait;
  wait.deadline = underway_->reader.exchange().deadline;
  wait.forWriting = underway_->written < underway_->line.size();
  wait.fd = wait.forWriting ? process_->child->inputFd() : process_->child->outputFd();
  return wait;
}

std::optional<Exchange> ExtensionConnection::advance() {
  if (!underway_) return std::nullopt;
  // Hands the finished exchange out and makes the connection free again.
  auto done = [this] {
    Exchange exchange = std::move(underway_->reader.exchange());
    underway_.reset();
    return std::optional<Exchange>(std::move(exchange));
  };
  Underway& u = *underway_;
  if (u.failed) return done();
  ChildProcess& child = *process_->child;
  Exchange& exchange = u.reader.exchange();
  const std::string timedOut =
      "the extension did not answer within " + std::to_string(u.timeout.count()) + " ms";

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
        if (!exchange.pastDeadline()) return std::nullopt;
        abandon(exchange, Exchange::Outcome::kTimedOut, "the extension did not take the request");
        return done();
      case ChildProcess::Result::kClosed:
        died(exchange);
        return done();
      default:
        abandon(exchange, Exchange::Outcome::kDied, "cannot write to the extension");
        return done();
    }
  }

  const Clock::time_point sliceEnd = Clock::now() + kAdvanceSlice;
  for (;;) {
    if (exchange.pastDeadline()) {
      abandon(exchange, Exchange::Outcome::kTimedOut, timedOut);
      return done();
    }
    // The rest waits for the next call: the pipe is readable still.
    if (Clock::now() >= sliceEnd) return std::nullopt;
    std::string text;
    // A deadline of now: take what has arrived, never wait.
    switch (child.readLine(text, Clock::now(), kMaxReplyLength)) {
      case ChildProcess::Result::kOk:
        break;
      case ChildProcess::Result::kTimedOut:
        return std::nullopt;
      case ChildProcess::Result::kClosed:
        died(exchange);
        return done();
      case ChildProcess::Result::kTooLong:
        abandon(
            exchange, Exchange::Outcome::kProtocolError,
            "the extension sent a line longer than " + std::to_string(kMaxReplyLength) + " bytes");
        return done();
      default:
        abandon(exchange, Exchange::Outcome::kDied, "cannot read from the extension");
        return done();
    }
    bool replied = false;
    if (!takeLine(u.reader, text, replied) || replied) return done();
  }
}

}  // namespace ravelnook::host
