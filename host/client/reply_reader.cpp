/*
 * Judges the lines that answer one request and gathers what is kept in a single Exchange. A line
 * is parsed under the caps first, then goes one of two ways: an open line is kept or counted as
 * dropped and leaves the reader waiting, while anything else must be the reply. The deadline lives
 * in the Exchange, where take() reads it for each parse. Only kMore calls for another line.
 */
#include "host/client/reply_reader.h"

namespace ravelnook::host {

std::optional<std::string> droppedLinksNotice(const Exchange& exchange) {
  if (exchange.droppedLinks == 0) return std::nullopt;
  return "dropped " + std::to_string(exchange.droppedLinks) +
         (exchange.droppedLinks == 1 ? " link" : " links") +
         " the extension asked to open: a click opens one ravelnook: link";
}

ReplyReader::ReplyReader(long long id, RequestKind kind,
                         std::chrono::steady_clock::time_point deadline)
    : id_(id), kind_(kind) {
  exchange_.deadline = deadline;
}

ReplyReader::Step ReplyReader::take(std::string_view line) {
  nlohmann::json message;
  bool outOfTime = false;
  if (auto problem = parseExtensionLine(line, exchange_.deadline, message, outOfTime)) {
    return refuse(outOfTime ? Exchange::Outcome::kTimedOut : Exchange::Outcome::kProtocolError,
                  std::move(*problem));
  }
  // Open lines branch off before the id check, so they need no id. The type test guards get_ref(),
  // which throws on a value that is not a string.
  if (const auto op = message.find("op");
      op != message.end() && op->is_string() && op->get_ref<const std::string&>() == "open") {
    return takeOpenLine(message, line);
  }
  const auto replyId = message.find("id");
  if (replyId == message.end() || !replyId->is_number_integer() ||
      replyId->get<long long>() != id_) {
    return refuse(Exchange::Outcome::kProtocolError,
                  "the extension answered with another id: " +
                      (replyId == message.end() ? std::string("none") : replyId->dump()));
  }
  if (auto problem = replyShapeProblem(message, kind_)) {
    return refuse(Exchange::Outcome::kProtocolError, std::move(*problem));
  }
  exchange_.outcome = Exchange::Outcome::kReply;
  exchange_.reply = std::move(message);
  exchange_.lines.emplace_back(line);
  return Step::kReply;
}

ReplyReader::Step ReplyReader::takeOpenLine(const nlohmann::json& message, std::string_view line) {
  const auto url = message.find("url");
  const auto activates = message.find("activates");
  if (url == message.end() || !url->is_string() || activates == message.end() ||
      !activates->is_boolean()) {
    return refuse(Exchange::Outcome::kProtocolError, "the extension sent a malformed open line");
  }
  // Only an openable link uses up the single place. For a click, a link of another scheme, then
  // ravelnook:a, then ravelnook:b leaves ravelnook:a in opens and droppedLinks at 2.
  const bool wanted = kind_ == RequestKind::kClick && exchange_.opens.empty() &&
                      isOpenableLink(url->get_ref<const std::string&>());
  if (!wanted) {
    ++exchange_.droppedLinks;
    return Step::kMore;
  }
  exchange_.opens.push_back({url->get<std::string>(), activates->get<bool>()});
  exchange_.lines.emplace_back(line);
  return Step::kMore;
}

// Links and lines kept earlier stay in exchange_; only the outcome and the error change.
ReplyReader::Step ReplyReader::refuse(Exchange::Outcome outcome, std::string error) {
  exchange_.outcome = outcome;
  exchange_.error = std::move(error);
  return Step::kRefused;
}

}  // namespace ravelnook::host
