// Decoding Item records field by field, in field order.
#include "RavelNookFinder/config/item_decoding.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "RavelNookFinder/text/input_rules.h"

namespace ravelnook::config {
namespace {

// One step of the path from the top-level value to an element, kept on the
// stack and rendered only when a failure needs it.
struct PathStep final {
  // Points to a step in a calling function's stack frame, so a chain is valid only while those
  // calls run. Null marks the outermost step.
  const PathStep* parent = nullptr;
  std::string_view key;  // a key step when not empty, else an index step
  std::size_t index = 0;
};

// The chain runs from the innermost step outwards, so the steps are collected first and then
// written in reverse. Index 1, key children, index 0 gives "[1].children[0]".
std::string render(const PathStep* step) {
  std::vector<const PathStep*> steps;
  for (; step != nullptr; step = step->parent) steps.push_back(step);
  std::string path;
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
    if ((*it)->key.empty()) {
      path += '[';
      path += std::to_string((*it)->index);
      path += ']';
    } else {
      // No dot at the start: a path that begins with a key, as when a single Item is decoded,
      // reads "children[0]".
      if (!path.empty()) path += '.';
      path += (*it)->key;
    }
  }
  return path;
}

// Walks the value recursively: list() calls item() for each element, and item() comes back to
// list() through optionalChildren(). The field helpers return no value on success and the failure
// otherwise, and write to their output only on success. The decoder has no fields; path and depth
// travel as parameters.
class Decoder final {
 public:
  Expected<std::vector<Item>, DecodingFailure> list(const JsonValue& value, const PathStep* path,
                                                    std::size_t depth) {
    // Bounds the recursion for values that did not pass through the reader. Depth counts arrays
    // and objects alike: the top list is 1, its items 2, a children array 3, the items in it 4.
    if (depth > text::kMaxNestingDepth) return tooDeep(path);
    if (!value.is_array()) return mismatch(path, {}, {}, JsonExpected::kArray, foundType(value));
    std::vector<Item> items;
    items.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
      // Lives in this loop pass only, which is long enough because a failure renders its path to a
      // string before item() returns.
      const PathStep element{path, {}, i};
      auto decoded = item(value[i], &element, depth + 1);
      if (!decoded) return decoded.error();
      items.push_back(std::move(decoded).value());
    }
    return items;
  }

  Expected<Item, DecodingFailure> item(const JsonValue& value, const PathStep* path,
                                       std::size_t depth) {
    // Comes before the type test, so even a plain scalar past the limit is reported as too deep,
    // not as a wrong type.
    if (depth > text::kMaxNestingDepth) return tooDeep(path);
    if (!value.is_object()) return mismatch(path, {}, {}, JsonExpected::kObject, foundType(value));

    // Each member under the key its text names; unknown texts are ignored.
    std::array<const JsonValue*, kAllCodingKeys.size()> members{};
    for (const auto& [text, member] : value.items()) {
      if (auto key = codingKey(std::string_view(text))) {
        auto& slot = members[static_cast<std::size_t>(*key)];
        // Only an empty slot is filled, so the first member with a given key would win over a
        // later one.
        if (slot == nullptr) slot = &member;
      }
    }
    // Null here means that the key is missing; a JSON null is a real value. The required fields
    // report the two differently.
    auto member = [&](CodingKeys key) { return members[static_cast<std::size_t>(key)]; };

    Item item;
    std::optional<DecodingFailure> failure;
    // Once a field has failed, the later ones are skipped. The failure reported is thus the first
    // in field order, whatever the order in the text: with both title and minItems wrong, title is
    // named.
    auto ok = [&] { return !failure.has_value(); };
    failure = requiredText(member(CodingKeys::title), path, CodingKeys::title, &item.title);
    if (ok())
      failure = optionalText(member(CodingKeys::action), path, CodingKeys::action, &item.action);
    if (ok())
      failure = optionalText(member(CodingKeys::symbol), path, CodingKeys::symbol, &item.symbol);
    if (ok()) {
      failure = requiredBoolean(member(CodingKeys::onBackground), path, CodingKeys::onBackground,
                                &item.onBackground);
    }
    if (ok()) {
      failure =
          optionalText(member(CodingKeys::onlyKind), path, CodingKeys::onlyKind, &item.onlyKind);
    }
    if (ok()) {
      failure = optionalBoolean(member(CodingKeys::onlyFolders), path, CodingKeys::onlyFolders,
                                &item.onlyFolders);
    }
    if (ok()) failure = optionalTexts(member(CodingKeys::onlyKinds), path, &item.onlyKinds);
    if (ok()) failure = optionalInteger(member(CodingKeys::minItems), path, &item.minItems);
    if (ok()) failure = optionalChildren(member(CodingKeys::children), path, depth, &item.children);
    // Tested before the item is returned, so a partly filled Item is dropped here.
    if (failure) return *std::move(failure);
    return item;
  }

 private:
  using Failure = std::optional<DecodingFailure>;

  static DecodingFailure mismatch(const PathStep* path, std::optional<CodingKeys> key,
                                  std::optional<std::size_t> index, JsonExpected expected,
                                  JsonFound found) {
    DecodingFailure failure;
    failure.reason = DecodingFailure::Reason::kWrongValue;
    // Rendered now, because the steps are gone once the calling functions return.
    failure.path = render(path);
    if (key) failure.key = std::string(stringValue(*key));
    failure.index = index;
    failure.expected = expected;
    failure.found = found;
    return failure;
  }

  // Leaves the position unset, which makes describe() word the failure with the path.
  static DecodingFailure tooDeep(const PathStep* path) {
    DecodingFailure failure;
    failure.reason = DecodingFailure::Reason::kTooDeep;
    failure.path = render(path);
    return failure;
  }

  static Failure requiredText(const JsonValue* value, const PathStep* path, CodingKeys key,
                              std::string* out) {
    if (value == nullptr)
      return mismatch(path, key, {}, JsonExpected::kString, JsonFound::kMissing);
    // A JSON null ends up here too and is reported as "must be a string, found null", not as
    // missing.
    if (!value->is_string())
      return mismatch(path, key, {}, JsonExpected::kString, foundType(*value));
    *out = value->get_ref<const std::string&>();
    return std::nullopt;
  }

  static Failure optionalText(const JsonValue* value, const PathStep* path, CodingKeys key,
                              std::optional<std::string>* out) {
    // Missing and null both leave the field absent, so requiredText() below can fail only on a
    // wrong type.
    if (value == nullptr || value->is_null()) return std::nullopt;
    std::string text;
    if (auto failure = requiredText(value, path, key, &text)) return failure;
    *out = std::move(text);
    return std::nullopt;
  }

  static Failure requiredBoolean(const JsonValue* value, const PathStep* path, CodingKeys key,
                                 bool* out) {
    if (value == nullptr)
      return mismatch(path, key, {}, JsonExpected::kBoolean, JsonFound::kMissing);
    // Nothing is converted: 0, 1 and "true" are failures.
    if (!value->is_boolean()) {
      return mismatch(path, key, {}, JsonExpected::kBoolean, foundType(*value));
    }
    *out = value->get<bool>();
    return std::nullopt;
  }

  static Failure optionalBoolean(const JsonValue* value, const PathStep* path, CodingKeys key,
                                 std::optional<bool>* out) {
    if (value == nullptr || value->is_null()) return std::nullopt;
    // Decoded into a local first, so the output stays absent when the value has the wrong type.
    bool flag = false;
    if (auto failure = requiredBoolean(value, path, key, &flag)) return failure;
    *out = flag;
    return std::nullopt;
  }

  // An empty array gives a present, empty list, distinct from an absent one. A single element that
  // is not a string fails the whole field, and its index goes into the failure.
  static Failure optionalTexts(const JsonValue* value, const PathStep* path,
                               std::optional<std::vector<std::string>>* out) {
    if (value == nullptr || value->is_null()) return std::nullopt;
    if (!value->is_array()) {
      return mismatch(path, CodingKeys::onlyKinds, {}, JsonExpected::kArray, foundType(*value));
    }
    std::vector<std::string> texts;
    texts.reserve(value->size());
    for (std::size_t i = 0; i < value->size(); ++i) {
      const JsonValue& element = (*value)[i];
      if (!element.is_string()) {
        return mismatch(path, CodingKeys::onlyKinds, i, JsonExpected::kString, foundType(element));
      }
      texts.push_back(element.get_ref<const std::string&>());
    }
    *out = std::move(texts);
    return std::nullopt;
  }

  static Failure optionalInteger(const JsonValue* value, const PathStep* path,
                                 std::optional<std::int64_t>* out) {
    if (value == nullptr || value->is_null()) return std::nullopt;
    auto integer = integerValue(*value);
    // The error of integerValue() is already the JsonFound to report, so 2.5 reads "found a number
    // with a fraction". No lower bound applies: 0 and negative integers are accepted.
    if (!integer)
      return mismatch(path, CodingKeys::minItems, {}, JsonExpected::kInteger, integer.error());
    *out = integer.value();
    return std::nullopt;
  }

  Failure optionalChildren(const JsonValue* value, const PathStep* path, std::size_t depth,
                           std::optional<std::vector<Item>>* out) {
    if (value == nullptr || value->is_null()) return std::nullopt;
    // list() has the same test, but failing here names the key children on the parent item instead
    // of the path of the array.
    if (!value->is_array()) {
      return mismatch(path, CodingKeys::children, {}, JsonExpected::kArray, foundType(*value));
    }
    // The index is unused, since a step with a key is rendered by that key.
    const PathStep children{path, stringValue(CodingKeys::children), 0};
    // The array is one level below its item, and list() adds another for each entry.
    auto decoded = list(*value, &children, depth + 1);
    if (!decoded) return decoded.error();
    *out = std::move(decoded).value();
    return std::nullopt;
  }
};

}  // namespace

JsonFound foundType(const JsonValue& value) {
  switch (value.type()) {
    case JsonValue::value_t::null:
      return JsonFound::kNull;
    case JsonValue::value_t::boolean:
      return JsonFound::kBoolean;
    case JsonValue::value_t::number_integer:
    case JsonValue::value_t::number_unsigned:
    case JsonValue::value_t::number_float:
      return JsonFound::kNumber;
    case JsonValue::value_t::string:
      return JsonFound::kString;
    case JsonValue::value_t::array:
      return JsonFound::kArray;
    case JsonValue::value_t::object:
      return JsonFound::kObject;
    // No JSON type name fits these two, so they fall through to the null answer below.
    case JsonValue::value_t::binary:
    case JsonValue::value_t::discarded:
      break;
  }
  return JsonFound::kNull;
}

// Unsigned values are tested first because is_number_integer() is true for them as well.
// 9223372036854775808 is one above the signed maximum and gives kOutOfRange instead of wrapping to
// a negative number.
Expected<std::int64_t, JsonFound> integerValue(const JsonValue& value) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  if (value.is_number_unsigned()) {
    const auto unsignedValue = value.get<std::uint64_t>();
    if (unsignedValue > static_cast<std::uint64_t>(kMax)) return JsonFound::kOutOfRange;
    return static_cast<std::int64_t>(unsignedValue);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (!value.is_number_float()) return foundType(value);
  const double number = value.get<double>();
  // The reader stores integer literals too large for 64 bits as infinity. Infinity equals its own
  // truncation, so the fraction test below would not stop it.
  if (!std::isfinite(number)) return JsonFound::kOutOfRange;
  // 2.5 differs from its truncation 2 and is refused; 1e2 equals 100 and goes on to the range
  // check.
  if (number != std::trunc(number)) return JsonFound::kFractionalNumber;
  const std::optional<std::int64_t> integer = text::truncatedToInt64(number);
  if (!integer) return JsonFound::kOutOfRange;
  return *integer;
}

// Failures of the text come back from the reader with a position; those of the decoded value carry
// a path instead.
Expected<std::vector<Item>, DecodingFailure> decodeItemList(std::span<const std::uint8_t> data) {
  auto value = readJson(data);
  if (!value) return value.error();
  return decodeItemListFromJson(value.value());
}

// The null path renders as "", the top-level value, and depth starts at 1 because the list is
// itself the first level.
Expected<std::vector<Item>, DecodingFailure> decodeItemListFromJson(const JsonValue& value) {
  return Decoder().list(value, nullptr, 1);
}

Expected<Item, DecodingFailure> decodeItemFromJson(const JsonValue& value) {
  return Decoder().item(value, nullptr, 1);
}

}  // namespace ravelnook::config
