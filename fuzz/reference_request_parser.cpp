// The request-line parser as it was before simdjson: nlohmann's DOM, then
// the field rules. Kept as the reference the differential fuzz target holds
// the runtime's parser to; the one change is that a NUL byte refuses the
// line (nlohmann reads it as the end of the input and ignores the rest).
#include "fuzz/reference_request_parser.h"

#include <cstring>
#include <limits>

#include "RavelNookFinder/text/input_rules.h"

namespace ravelnook::fuzzing {
namespace {

using namespace ravelnook::extensionkit;

using nlohmann::json;

// A field check's outcome: empty when the field is fine, else the message.
using Problem = std::optional<std::string>;

// A value that is not a string and a string that URL::fromString refuses both come back empty, so
// callers give one message for either case.
std::optional<platform::URL> urlFrom(const json& value) {
  if (!value.is_string()) return std::nullopt;
  return platform::URL::fromString(value.get_ref<const std::string&>());
}

// Fills `out` with exactly `count` numbers. The empty message only marks failure: callers test
// whether a problem is present and return their own text. `out` may be partly written by then, as
// [1, "a"] stores 1 before failing, so it must not be used after a problem.
Problem readNumbers(const json& value, std::size_t count, double* out) {
  if (!value.is_array() || value.size() != count) return "";
  for (std::size_t i = 0; i < count; ++i) {
    if (!value[i].is_number()) return "";
    out[i] = value[i].get<double>();
  }
  return std::nullopt;
}

// Checks the fields in a fixed order and stops at the first bad one, so the order decides which
// message a line with several faults gets. A missing field is skipped, but one present as null is
// refused.
Problem readContext(const json& object, HostContext& context) {
  if (const auto it = object.find("selection"); it != object.end()) {
    if (!it->is_array()) return "selection is not a list of URL strings";
    std::vector<platform::URL> urls;
    for (const json& element : *it) {
      auto url = urlFrom(element);
      if (!url) return "selection is not a list of URL strings";
      urls.push_back(std::move(*url));
    }
    // Set only once every element has parsed. An empty array still sets the selection, to an empty
    // list, which differs from no selection at all.
    context.selection = std::move(urls);
  }
  if (const auto it = object.find("target"); it != object.end()) {
    context.target = urlFrom(*it);
    if (!context.target) return "target is not a URL string";
  }
  if (const auto it = object.find("appearance"); it != object.end()) {
    if (!it->is_string()) return "appearance is not a string";
    context.appearance = it->get<std::string>();
  }
  if (const auto it = object.find("mouse"); it != object.end()) {
    double xy[2];
    if (readNumbers(*it, 2, xy)) return "mouse is not two numbers";
    context.mouse = platform::Point{xy[0], xy[1]};
  }
  if (const auto it = object.find("screens"); it != object.end()) {
    if (!it->is_array()) return "screens is not a list of four numbers each";
    for (const json& screen : *it) {
      double frame[4];
      if (readNumbers(screen, 4, frame)) return "screens is not a list of four numbers each";
      // The four numbers are x, y, width and height: [0, 0, 1920, 1080] gives origin (0, 0) and
      // size 1920 by 1080.
      context.screens.push_back({{frame[0], frame[1]}, {frame[2], frame[3]}});
    }
  }
  return std::nullopt;
}

Problem readOperation(const json& object, const std::string& op, Request& request) {
  if (op == "menu") {
    const auto kind = object.find("kind");
    if (kind == object.end()) return "kind is missing";
    // nlohmann stores a non-negative integer literal as unsigned, so -1 (signed) and 1.0 (floating
    // point) are both refused.
    if (!kind->is_number_unsigned()) return "kind is not an integer in 0…2^64−1";
    request.operation = MenuRequest{kind->get<platform::MenuKind>()};
  } else if (op == "click") {
    const auto tag = object.find("tag");
    if (tag == object.end()) return "tag is missing";
    // is_number_integer holds for signed and unsigned storage alike, so only unsigned values need
    // the upper bound: 9223372036854775807 passes and 9223372036854775808 does not. An integer too
    // large for 64 bits is stored as floating point and fails the first test.
    const bool fits = tag->is_number_integer() &&
                      (!tag->is_number_unsigned() ||
                       tag->get<std::uint64_t>() <=
                           static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
    if (!fits) return "tag is not a signed 64-bit integer";
    request.operation = ClickRequest{tag->get<std::int64_t>()};
  } else if (op == "directories") {
    request.operation = DirectoriesRequest{};
  } else {
    return "unknown op";
  }
  return std::nullopt;
}

}  // namespace

std::variant<Request, RequestError> referenceParseRequest(std::string_view line) {
  // Refused before parsing, so that no parser ever sees a line deep enough
  // to exhaust the stack.
  if (text::firstTooDeepBracket(line)) return RequestError{nullptr, "request nests too deeply"};
  if (std::memchr(line.data(), '\0', line.size()) != nullptr) {
    return RequestError{nullptr, "request holds a NUL byte"};
  }
  // With exceptions off, malformed text gives a discarded value, which is not an object, so it
  // gets the same message as valid JSON such as [1].
  json object = json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (!object.is_object()) return RequestError{nullptr, "request is not a JSON object"};

  const auto id = object.find("id");
  const bool hasId = id != object.end() && id->is_number_integer();
  // Errors found from here on carry the request's id if it is an integer, else null.
  auto error = [&](std::string message) {
    return RequestError{hasId ? *id : json(nullptr), std::move(message)};
  };
  if (!hasId) return error("id is not an integer");
  const auto op = object.find("op");
  if (op == object.end() || !op->is_string()) return error("op is not a string");

  Request request;
  request.id = *id;
  // The operation is judged before the context: {"id":7,"op":"x","mouse":1} answers "unknown op"
  // with id 7 and never reaches the mouse check.
  if (Problem problem = readOperation(object, op->get_ref<const std::string&>(), request)) {
    return error(std::move(*problem));
  }
  if (Problem problem = readContext(object, request.context)) return error(std::move(*problem));
  return request;
}

}  // namespace ravelnook::fuzzing
