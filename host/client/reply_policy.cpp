/*
 * Turns one raw line from the extension into a JSON object under caps, then judges whether that
 * object answers the request. The line streams through a handler that passes its events to the DOM
 * builder and stops the parse at the first cap it breaks, so the limits apply while parsing, not
 * after. The shape check needs the finished object and the request's kind. Both steps give a
 * refusal as message text and an empty optional for acceptance.
 */
#include "host/client/reply_policy.h"

#include <cstring>
#include <vector>

namespace ravelnook::host {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// nlohmann's own DOM builder, fed through a counter that refuses a line as
// soon as it nests too deeply, holds too many menu entries or takes too
// long, so a refused reply costs no more than the part of it that was read.
class CappedBuilder final {
 public:
  enum class Refusal { kNone, kSyntax, kTooDeep, kTooManyEntries, kOutOfTime };

  CappedBuilder(json& result, Clock::time_point deadline)
      : builder_(result, /*allow_exceptions=*/false), deadline_(deadline) {}

  Refusal refusal() const { return refusal_; }

  bool null() { return tick() && builder_.null(); }
  bool boolean(bool value) { return tick() && builder_.boolean(value); }
  bool number_integer(json::number_integer_t value) {
    return tick() && builder_.number_integer(value);
  }
  bool number_unsigned(json::number_unsigned_t value) {
    return tick() && builder_.number_unsigned(value);
  }
  bool number_float(json::number_float_t value, const json::string_t& text) {
    return tick() && builder_.number_float(value, text);
  }
  bool string(json::string_t& value) { return tick() && builder_.string(value); }
  bool binary(json::binary_t& value) { return tick() && builder_.binary(value); }
  bool key(json::string_t& name) {
    // Remembers the name for the value that follows, since start_array() is not told its key; the
    // next key or container overwrites it.
    keyIsItems_ = name == "items";
    return tick() && builder_.key(name);
  }
  bool start_object(std::size_t size) {
    // Only objects directly inside an items list count, and entries_ is never reset, so submenus
    // add to the same total: object 4096 passes and 4097 is refused.
    if (!containers_.empty() && containers_.back() == Container::kItems &&
        ++entries_ > kMaxMenuEntries) {
      return refuse(Refusal::kTooManyEntries);
    }
    return enter(Container::kObject) && builder_.start_object(size);
  }
  bool end_object() {
    containers_.pop_back();
    return tick() && builder_.end_object();
  }
  bool start_array(std::size_t size) {
    // Must be worked out before enter(), which clears keyIsItems_ and pushes the new container.
    // Requiring an enclosing object keeps a leftover flag harmless: in [{"items":1},[]] it is
    // still set when the inner array opens, but that array's parent is an array.
    const bool items =
        keyIsItems_ && !containers_.empty() && containers_.back() == Container::kObject;
    return enter(items ? Container::kItems : Container::kArray) && builder_.start_array(size);
  }
  bool end_array() {
    containers_.pop_back();
    return tick() && builder_.end_array();
  }
  template <typename Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
    // A cap refused earlier keeps its reason; kSyntax is recorded only when there is none yet.
    if (refusal_ == Refusal::kNone) refusal_ = Refusal::kSyntax;
    return builder_.parse_error(position, token, error);
  }

 private:
  enum class Container { kObject, kArray, kItems };

  bool refuse(Refusal why) {
    refusal_ = why;
    return false;
  }
  bool enter(Container container) {
    // Checked before the push, so at most kMaxNestingDepth containers are open at once.
    if (containers_.size() >= text::kMaxNestingDepth) return refuse(Refusal::kTooDeep);
    containers_.push_back(container);
    keyIsItems_ = false;
    return tick();
  }
  // The clock is read every so many events: often enough that a refused
  // line overruns its deadline by microseconds, rarely enough to cost
  // nothing.
  bool tick() {
    // The first reading falls on event 1024, so a line with fewer events is parsed without looking
    // at the clock.
    if (++events_ % 1024 == 0 && Clock::now() >= deadline_) return refuse(Refusal::kOutOfTime);
    return true;
  }

  nlohmann::detail::json_sax_dom_parser<json> builder_;
  Clock::time_point deadline_;
  std::vector<Container> containers_;
  bool keyIsItems_ = false;
  std::size_t entries_ = 0;
  std::size_t events_ = 0;
  Refusal refusal_ = Refusal::kNone;
};

bool isTextList(const json& value) {
  if (!value.is_array()) return false;
  for (const json& element : value) {
    if (!element.is_string()) return false;
  }
  return true;
}

}  // namespace

std::optional<RequestKind> requestKindOf(std::string_view op) {
  if (op == "menu") return RequestKind::kMenu;
  if (op == "click") return RequestKind::kClick;
  if (op == "directories") return RequestKind::kDirectories;
  return std::nullopt;
}

bool isOpenableLink(std::string_view url) {
  // The length test makes the index of the colon valid, and the colon test refuses longer schemes
  // that merely begin with ravelnook.
  if (url.size() <= kOpenableScheme.size() ||
      url.substr(0, kOpenableScheme.size()) != kOpenableScheme ||
      url[kOpenableScheme.size()] != ':') {
    return false;
  }
  for (const char c : url) {
    // Bytes above ASCII fail either way: as negative values where char is signed, as values above
    // '~' where it is not.
    if (c <= ' ' || c > '~') return false;
  }
  return true;
}

std::optional<std::string> parseExtensionLine(std::string_view line, Clock::time_point deadline,
                                              json& message, bool& outOfTime) {
  outOfTime = false;
  // The parser would take a NUL byte for the end of the line and read
  // nothing after it.
  if (std::memchr(line.data(), '\0', line.size()) != nullptr) {
    return "the extension sent a line holding a NUL byte";
  }
  json parsed;
  CappedBuilder builder(parsed, deadline);
  const bool ok = json::sax_parse(line, &builder, json::input_format_t::json, /*strict=*/true);
  // The recorded reason is looked at before ok, which is false for every refusal and would not
  // tell them apart.
  switch (builder.refusal()) {
    case CappedBuilder::Refusal::kNone:
      break;
    case CappedBuilder::Refusal::kSyntax:
      return "the extension sent a line that is not JSON";
    case CappedBuilder::Refusal::kTooDeep:
      return "the extension sent a line nested deeper than " +
             std::to_string(text::kMaxNestingDepth) + " levels";
    case CappedBuilder::Refusal::kTooManyEntries:
      return "the extension sent a menu of more than " + std::to_string(kMaxMenuEntries) +
             " entries";
    case CappedBuilder::Refusal::kOutOfTime:
      outOfTime = true;
      return "the extension's line could not be read in time";
  }
  if (!ok || !parsed.is_object()) return "the extension sent a line that is not a JSON object";
  // message is written only here, so a refused line leaves the caller's object as it was.
  message = std::move(parsed);
  return std::nullopt;
}

std::optional<std::string> replyShapeProblem(const json& reply, RequestKind kind) {
  if (reply.contains("op")) return "the extension sent a line with an op instead of a reply";
  // Indexed by RequestKind, so the order must follow the enum: kClick is 1 and gives "done".
  static constexpr const char* kAnswers[] = {"menu", "done", "directoryURLs"};
  const char* const expected = kAnswers[static_cast<int>(kind)];
  for (const char* answer : kAnswers) {
    // Runs before the error check, so {"error":"x","menu":{}} is refused for a click although it
    // carries an error.
    if (answer != expected && reply.contains(answer)) {
      return std::string("the extension answered with a ") + answer + " reply";
    }
  }
  if (const auto error = reply.find("error"); error != reply.end()) {
    if (!error->is_string()) return "the extension sent an error that is not a text";
    return std::nullopt;
  }
  const auto answer = reply.find(expected);
  // The type tests come first because get<bool>() throws on other types. {"done":false} does not
  // fit, while an empty directory list does.
  const bool fits = answer != reply.end() &&
                    (kind == RequestKind::kMenu    ? answer->is_object()
                     : kind == RequestKind::kClick ? answer->is_boolean() && answer->get<bool>()
                                                   : isTextList(*answer));
  if (!fits) return std::string("the extension's reply holds no ") + expected;
  return std::nullopt;
}

}  // namespace ravelnook::host
