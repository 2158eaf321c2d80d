// The JSON reader: nlohmann's iterative SAX parser feeding a value builder
// that enforces the reader's own rules (nesting bound, first key wins).
#include "RavelNookFinder/config/json_reader.h"

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "RavelNookFinder/text/input_rules.h"

namespace ravelnook::config {
namespace {

using ObjectStorage = JsonValue::object_t::Container;

// Objects up to this many keys are searched for a repeated key directly;
// larger ones get a hash set, so a huge object costs linear time.
constexpr std::size_t kLinearKeySearchLimit = 32;

// Builds the value from SAX events. A value under a repeated key is parsed
// (the text must still be valid) but discarded, subtree and all.
class ValueBuilder final {
 public:
  bool null() { return addScalar(JsonValue(nullptr)); }
  bool boolean(bool value) { return addScalar(JsonValue(value)); }
  bool number_integer(std::int64_t value) { return addScalar(JsonValue(value)); }
  bool number_unsigned(std::uint64_t value) { return addScalar(JsonValue(value)); }
  bool number_float(double value, const std::string& literal) {
    // The parser turns an integer literal it cannot hold into a double,
    // rounding it; -9223372036854775809 would come out as INT64_MIN.
    if (literal.find_first_of(".eE") == std::string::npos) {
      value = literal.starts_with('-') ? -std::numeric_limits<double>::infinity()
                                       : std::numeric_limits<double>::infinity();
    }
    return addScalar(JsonValue(value));
  }
  bool string(std::string& value) { return addScalar(JsonValue(std::move(value))); }
  bool binary(JsonValue::binary_t&) { return false; }  // JSON text has none

  bool start_object(std::size_t) { return open(JsonValue::value_t::object); }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(JsonValue::value_t::array); }
  bool end_array() { return close(); }

  bool key(std::string& key) {
    if (discarding_ > 0) return true;
    Frame& frame = stack_.back();
    if (hasKey(frame, key)) {
      discardNext_ = true;
    } else {
      pendingKey_ = std::move(key);
    }
    return true;
  }

  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& error) {
    errorPosition_ = position;
    errorText_ = error.what();
    return false;
  }

  bool tooDeep() const { return tooDeep_; }
  std::size_t errorPosition() const { return errorPosition_; }
  const std::string& errorText() const { return errorText_; }
  JsonValue takeRoot() { return std::move(root_); }

 private:
  struct Frame {
    JsonValue* container;
    std::unique_ptr<std::unordered_set<std::string>> keys;  // large objects only
  };

  bool open(JsonValue::value_t type) {
    if (++depth_ > text::kMaxNestingDepth) {
      tooDeep_ = true;
      return false;
    }
    if (discarding_ > 0) {
      ++discarding_;
      return true;
    }
    if (discardNext_) {
      discardNext_ = false;
      discarding_ = 1;
      return true;
    }
    stack_.push_back(Frame{place(JsonValue(type)), nullptr});
    return true;
  }

  bool close() {
    --depth_;
    if (discarding_ > 0) {
      --discarding_;
      return true;
    }
    stack_.pop_back();
    return true;
  }

  bool addScalar(JsonValue value) {
    if (discarding_ > 0) return true;
    if (discardNext_) {
      discardNext_ = false;
      return true;
    }
    place(std::move(value));
    return true;
  }

  // Puts `value` where the text has it and answers its place, which stays
  // put while it is the innermost open container.
  JsonValue* place(JsonValue value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Frame& frame = stack_.back();
    if (frame.container->is_array()) {
      auto& array = frame.container->get_ref<JsonValue::array_t&>();
      array.push_back(std::move(value));
      return &array.back();
    }
    // Appended directly: the key is known to be new, and the map's own
    // insertion would search every key again.
    auto& object = static_cast<ObjectStorage&>(frame.container->get_ref<JsonValue::object_t&>());
    object.emplace_back(std::move(pendingKey_), std::move(value));
    if (frame.keys) frame.keys->insert(object.back().first);
    return &object.back().second;
  }

  static bool hasKey(Frame& frame, const std::string& key) {
    auto& object = static_cast<ObjectStorage&>(frame.container->get_ref<JsonValue::object_t&>());
    if (!frame.keys && object.size() < kLinearKeySearchLimit) {
      for (const auto& member : object) {
        if (member.first == key) return true;
      }
      return false;
    }
    if (!frame.keys) {
      frame.keys = std::make_unique<std::unordered_set<std::string>>();
      for (const auto& member : object) frame.keys->insert(member.first);
    }
    return frame.keys->contains(key);
  }

  JsonValue root_;
  std::vector<Frame> stack_;
  std::string pendingKey_;
  std::size_t depth_ = 0;
  std::size_t discarding_ = 0;  // open containers under a repeated key
  bool discardNext_ = false;    // the next value belongs to a repeated key
  bool tooDeep_ = false;
  std::size_t errorPosition_ = 0;
  std::string errorText_;
};

// The reader's words without nlohmann's exception name and position, which
// the failure carries in its own fields.
std::string syntaxDetail(std::string what) {
  if (what.starts_with("[json.exception.")) {
    const std::size_t end = what.find("] ");
    if (end != std::string::npos) what.erase(0, end + 2);
  }
  if (what.starts_with("parse error")) {
    const std::size_t colon = what.find(": ");
    if (colon != std::string::npos) what.erase(0, colon + 2);
  }
  const std::string kValuePrefix = "syntax error while parsing value - ";
  if (what.starts_with(kValuePrefix)) what.erase(0, kValuePrefix.size());
  return what;
}

DecodingFailure textFailure(DecodingFailure::Reason reason, std::span<const std::uint8_t> bytes,
                            std::size_t offset, std::string detail) {
  DecodingFailure failure;
  failure.reason = reason;
  failure.position = positionOf(bytes, offset);
  failure.detail = std::move(detail);
  return failure;
}

}  // namespace

TextPosition positionOf(std::span<const std::uint8_t> bytes, std::size_t byteOffset) {
  TextPosition position;
  position.byteOffset = byteOffset;
  const std::size_t end = std::min(byteOffset, bytes.size());
  for (std::size_t i = 0; i < end; ++i) {
    if (bytes[i] == '\n') {
      ++position.line;
      position.column = 1;
    } else if ((bytes[i] & 0xC0) != 0x80) {  // not a continuation byte
      ++position.column;
    }
  }
  return position;
}

Expected<JsonValue, DecodingFailure> readJson(std::span<const std::uint8_t> bytes) {
  ValueBuilder builder;
  if (JsonValue::sax_parse(bytes.begin(), bytes.end(), &builder)) return builder.takeRoot();
  const std::string_view chars(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (builder.tooDeep()) {
    // The parser stopped at the bracket too deep, so everything before it is
    // valid JSON and the scan finds that bracket.
    return textFailure(DecodingFailure::Reason::kTooDeep, bytes,
                       text::firstTooDeepBracket(chars).value_or(bytes.size()), {});
  }
  // nlohmann counts the offending byte as read; at the end of the text it
  // counts one past the last byte.
  const std::size_t errorOffset =
      std::min(builder.errorPosition() > 0 ? builder.errorPosition() - 1 : 0, bytes.size());
  if (auto invalid = text::firstInvalidUtf8(chars, errorOffset)) {
    return textFailure(DecodingFailure::Reason::kInvalidUTF8, bytes, *invalid, {});
  }
  return textFailure(DecodingFailure::Reason::kSyntax, bytes, errorOffset,
                     syntaxDetail(builder.errorText()));
}

Expected<JsonValue, DecodingFailure> readJson(std::string_view text) {
  return readJson(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace ravelnook::config
