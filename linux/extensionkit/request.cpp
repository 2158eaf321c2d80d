#include "linux/extensionkit/request.h"

#include <simdjson.h>

#include <cstring>
#include <limits>

#include "RavelNookFinder/text/input_rules.h"
#include "linux/extensionkit/json_number.h"

namespace ravelnook::extensionkit {
namespace {

namespace ondemand = simdjson::ondemand;
using simdjson::error_code;
using simdjson::SUCCESS;

// A field of the request as the line gave it: absent, present with a value
// of the wrong type (an empty inner optional), or its value. When a key is
// repeated, its last value counts, as it always has on this connection.
template <typename T>
using Field = std::optional<std::optional<T>>;

struct Fields final {
  Field<JsonNumber> id, kind, tag;
  Field<std::string> op, appearance;
  Field<std::vector<platform::URL>> selection;
  Field<platform::URL> target;
  Field<platform::Point> mouse;
  Field<std::vector<platform::Rect>> screens;
};

// Makes `error` the result of the enclosing function unless it is SUCCESS.
#define RETURN_IF_ERROR(expression)                            \
  do {                                                         \
    if (const error_code error_ = (expression)) return error_; \
  } while (false)

// Reads every value of the line, so that anything the JSON grammar refuses
// anywhere refuses the line, and takes the fields the request's rules look
// at from the top-level object on the way.
class LineReader final {
 public:
  error_code readTopLevel(ondemand::object object, Fields& fields) {
    for (auto field : object) {
      std::string_view key;
      ondemand::value value;
      RETURN_IF_ERROR(field.unescaped_key().get(key));
      RETURN_IF_ERROR(field.value().get(value));
      RETURN_IF_ERROR(readField(key, value, fields));
    }
    return SUCCESS;
  }

 private:
  error_code readField(std::string_view key, ondemand::value value, Fields& fields) {
    if (key == "id") return readNumber(value, fields.id);
    if (key == "kind") return readNumber(value, fields.kind);
    if (key == "tag") return readNumber(value, fields.tag);
    if (key == "op") return readString(value, fields.op);
    if (key == "appearance") return readString(value, fields.appearance);
    if (key == "target") return readURL(value, fields.target);
    if (key == "selection") return readSelection(value, fields.selection);
    if (key == "mouse") return readMouse(value, fields.mouse);
    if (key == "screens") return readScreens(value, fields.screens);
    return skip(value);
  }

  // Any value: read to its end and checked, nothing kept.
  error_code skip(ondemand::value value) {
    ondemand::json_type type;
    RETURN_IF_ERROR(value.type().get(type));
    switch (type) {
      case ondemand::json_type::object: {
        ondemand::object object;
        RETURN_IF_ERROR(value.get_object().get(object));
        for (auto field : object) {
          std::string_view key;
          ondemand::value member;
          RETURN_IF_ERROR(field.unescaped_key().get(key));
          RETURN_IF_ERROR(field.value().get(member));
          RETURN_IF_ERROR(skip(member));
        }
        return SUCCESS;
      }
      case ondemand::json_type::array: {
        ondemand::array array;
        RETURN_IF_ERROR(value.get_array().get(array));
        for (auto element : array) {
          ondemand::value member;
          RETURN_IF_ERROR(element.get(member));
          RETURN_IF_ERROR(skip(member));
        }
        return SUCCESS;
      }
      case ondemand::json_type::number: {
        std::optional<JsonNumber> number;
        return number_(value, number);
      }
      case ondemand::json_type::string: {
        std::string_view text;
        return value.get_string().get(text);
      }
      case ondemand::json_type::boolean:
      case ondemand::json_type::null:
        return literal(value, type);
    }
    return simdjson::TAPE_ERROR;
  }

  static bool isJsonWhitespace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

  // `true`, `false` or `null`, spelt exactly so.
  static error_code literal(ondemand::value value, ondemand::json_type type) {
    std::string_view token = value.raw_json_token();
    while (!token.empty() && isJsonWhitespace(token.back())) token.remove_suffix(1);
    const bool valid =
        type == ondemand::json_type::null ? token == "null" : token == "true" || token == "false";
    return valid ? SUCCESS : simdjson::T_ATOM_ERROR;
  }

  // The number `value` is, in `number`; none when it is another type.
  static error_code number_(ondemand::value value, std::optional<JsonNumber>& number) {
    number = readJsonNumber(value.raw_json_token());
    return number ? SUCCESS : simdjson::NUMBER_ERROR;
  }

  error_code readNumber(ondemand::value value, Field<JsonNumber>& field) {
    ondemand::json_type type;
    RETURN_IF_ERROR(value.type().get(type));
    field.emplace();
    if (type != ondemand::json_type::number) return skip(value);
    return number_(value, *field);
  }

  error_code readString(ondemand::value value, Field<std::string>& field) {
    ondemand::json_type type;
    RETURN_IF_ERROR(value.type().get(type));
    field.emplace();
    if (type != ondemand::json_type::string) return skip(value);
    std::string_view text;
    RETURN_IF_ERROR(value.get_string().get(text));
    field->emplace(text);
    return SUCCESS;
  }

  error_code readURL(ondemand::value value, Field<platform::URL>& field) {
    ondemand::json_type type;
    RETURN_IF_ERROR(value.type().get(type));
    field.emplace();
    if (type != ondemand::json_type::string) return skip(value);
    std::string_view text;
    RETURN_IF_ERROR(textOf(value, text));
    *field = platform::URL::fromString(text);
    return SUCCESS;
  }

  // A string's text. One without an escape (every URL the hosts send) is
  // taken where it stands in the line, without a copy into the parser's
  // string buffer: its bytes were checked, as UTF-8 without a control
  // character, when the line was indexed. It is still read as a string, so
  // that the reading goes on from where it would after a copy.
  static error_code textOf(ondemand::value value, std::string_view& text) {
    std::string_view token = value.raw_json_token();
    while (token.size() > 1 && isJsonWhitespace(token.back())) token.remove_suffix(1);
    if (token.size() >= 2 && token.front() == '"' && token.back() == '"' &&
        token.find('\\') == std::string_view::npos) {
      ondemand::raw_json_string raw;
      RETURN_IF_ERROR(value.get_raw_json_string().get(raw));
      text = token.substr(1, token.size() - 2);
      return SUCCESS;
    }
    return value.get_string().get(text);
  }

  // Reads every element of a list with `readElement(member, item)`, which
  // gives each one or none. `list` gets them all, or none when `value` is
  // not a list or any element is none; every element is read all the same,
  // so the parser moves past the list.
  template <typename T, typename ReadElement>
  error_code readList(ondemand::value value, std::optional<std::vector<T>>& list,
                      ReadElement readElement) {
    ondemand::json_type type;
    RETURN_IF_ERROR(value.type().get(type));
    list.reset();
    if (type != ondemand::json_type::array) return skip(value);
    ondemand::array array;
    RETURN_IF_ERROR(value.get_array().get(array));
    std::vector<T> items;
    bool all = true;
    for (auto element : array) {
      ondemand::value member;
      RETURN_IF_ERROR(element.get(member));
      std::optional<T> item;
      RETURN_IF_ERROR(readElement(member, item));
      if (all && item) {
        items.push_back(std::move(*item));
      } else if (all) {
        all = false;
        items = {};  // the rest is only read
      }
    }
    if (all) list = std::move(items);
    return SUCCESS;
  }

  error_code readSelection(ondemand::value value, Field<std::vector<platform::URL>>& field) {
    field.emplace();
    return readList(value, *field,
                    [this](ondemand::value member, std::optional<platform::URL>& url) {
                      Field<platform::URL> read;
                      RETURN_IF_ERROR(readURL(member, read));
                      url = std::move(*read);
                      return SUCCESS;
                    });
  }

  // A list of numbers, each as a double, or none when `value` is not a list
  // of numbers alone.
  error_code readNumbers(ondemand::value value, std::optional<std::vector<double>>& numbers) {
    return readList(value, numbers, [this](ondemand::value member, std::optional<double>& number) {
      Field<JsonNumber> read;
      RETURN_IF_ERROR(readNumber(member, read));
      if (*read) number = (*read)->asDouble();
      return SUCCESS;
    });
  }

  error_code readMouse(ondemand::value value, Field<platform::Point>& field) {
    std::optional<std::vector<double>> xy;
    RETURN_IF_ERROR(readNumbers(value, xy));
    field.emplace();
    if (xy && xy->size() == 2) *field = platform::Point{(*xy)[0], (*xy)[1]};
    return SUCCESS;
  }

  error_code readScreens(ondemand::value value, Field<std::vector<platform::Rect>>& field) {
    field.emplace();
    return readList(value, *field,
                    [this](ondemand::value member, std::optional<platform::Rect>& screen) {
                      std::optional<std::vector<double>> frame;
                      RETURN_IF_ERROR(readNumbers(member, frame));
                      if (frame && frame->size() == 4) {
                        const std::vector<double>& f = *frame;
                        screen = platform::Rect{{f[0], f[1]}, {f[2], f[3]}};
                      }
                      return SUCCESS;
                    });
  }
};

#undef RETURN_IF_ERROR

// A field check's outcome: empty when the field is fine, else the message.
using Problem = std::optional<std::string>;

Problem readOperation(const Fields& fields, const std::string& op, Request& request) {
  if (op == "menu") {
    if (!fields.kind) return "kind is missing";
    const std::optional<JsonNumber>& kind = *fields.kind;
    if (!kind || kind->type != JsonNumber::Type::kUnsigned) {
      return "kind is not an integer in 0…2^64−1";
    }
    request.operation = MenuRequest{kind->unsignedValue};
  } else if (op == "click") {
    if (!fields.tag) return "tag is missing";
    const std::optional<JsonNumber>& tag = *fields.tag;
    const bool fits =
        tag && (tag->type == JsonNumber::Type::kSigned ||
                (tag->type == JsonNumber::Type::kUnsigned &&
                 tag->unsignedValue <=
                     static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())));
    if (!fits) return "tag is not a signed 64-bit integer";
    request.operation = ClickRequest{tag->type == JsonNumber::Type::kSigned
                                         ? tag->signedValue
                                         : static_cast<std::int64_t>(tag->unsignedValue)};
  } else if (op == "directories") {
    request.operation = DirectoriesRequest{};
  } else {
    return "unknown op";
  }
  return std::nullopt;
}

// Moves each present field into `context`, in the order their problems are
// reported.
Problem readContext(Fields& fields, HostContext& context) {
  if (fields.selection) {
    if (!*fields.selection) return "selection is not a list of URL strings";
    context.selection = std::move(**fields.selection);
  }
  if (fields.target) {
    if (!*fields.target) return "target is not a URL string";
    context.target = std::move(**fields.target);
  }
  if (fields.appearance) {
    if (!*fields.appearance) return "appearance is not a string";
    context.appearance = std::move(**fields.appearance);
  }
  if (fields.mouse) {
    if (!*fields.mouse) return "mouse is not two numbers";
    context.mouse = **fields.mouse;
  }
  if (fields.screens) {
    if (!*fields.screens) return "screens is not a list of four numbers each";
    context.screens = std::move(**fields.screens);
  }
  return std::nullopt;
}

nlohmann::json idOf(const JsonNumber& id) {
  return id.type == JsonNumber::Type::kSigned ? nlohmann::json(id.signedValue)
                                              : nlohmann::json(id.unsignedValue);
}

// Lines up to this long keep the parser's buffers for the next line; a
// longer one gives them back when it is done.
constexpr std::size_t kKeptCapacity = 1u << 20;

}  // namespace

struct RequestParser::Buffers final {
  ondemand::parser parser;
  std::string padded;  // the line, with the room after it the parser reads
};

RequestParser::RequestParser() = default;
RequestParser::~RequestParser() = default;

static_assert(kRequestLinePadding >= simdjson::SIMDJSON_PADDING);

std::variant<Request, RequestError> RequestParser::parse(std::string_view line,
                                                         std::size_t readable) {
  // Refused before parsing, so that no parser ever sees a line deep enough
  // to exhaust the stack.
  if (text::firstTooDeepBracket(line)) return RequestError{nullptr, "request nests too deeply"};
  if (std::memchr(line.data(), '\0', line.size()) != nullptr) {
    return RequestError{nullptr, "request holds a NUL byte"};
  }
  if (!buffers_) buffers_ = std::make_unique<Buffers>();
  auto result = parseFields(line, readable);
  if (line.size() > kKeptCapacity) buffers_.reset();
  return result;
}

std::variant<Request, RequestError> RequestParser::parseFields(std::string_view line,
                                                               std::size_t readable) {
  const RequestError notAnObject{nullptr, "request is not a JSON object"};
  // A byte-order mark before the object is allowed, as it always was.
  if (line.substr(0, 3) == "\xEF\xBB\xBF") {
    line.remove_prefix(3);
    readable = readable >= 3 ? readable - 3 : 0;
  }
  const char* start = line.data();
  if (readable < line.size() + simdjson::SIMDJSON_PADDING) {
    std::string& padded = buffers_->padded;
    padded.reserve(line.size() + simdjson::SIMDJSON_PADDING);
    padded.assign(line);
    start = padded.data();
    readable = padded.capacity();
  }
  const simdjson::padded_string_view text(start, line.size(), readable);
  ondemand::document document;
  ondemand::object object;
  Fields fields;
  if (buffers_->parser.iterate(text).get(document) || document.get_object().get(object) ||
      LineReader().readTopLevel(object, fields) ||
      document.current_location().error() != simdjson::OUT_OF_BOUNDS) {
    return notAnObject;
  }

  const bool hasId = fields.id && *fields.id && (*fields.id)->isInteger();
  auto error = [&](std::string message) {
    return RequestError{hasId ? idOf(**fields.id) : nlohmann::json(nullptr), std::move(message)};
  };
  if (!hasId) return error("id is not an integer");
  if (!fields.op || !*fields.op) return error("op is not a string");

  Request request;
  request.id = idOf(**fields.id);
  if (Problem problem = readOperation(fields, **fields.op, request)) {
    return error(std::move(*problem));
  }
  if (Problem problem = readContext(fields, request.context)) return error(std::move(*problem));
  return request;
}

std::variant<Request, RequestError> parseRequest(std::string_view line) {
  return RequestParser().parse(line);
}

}  // namespace ravelnook::extensionkit
