/*
 * Turns a decoding failure into extra lines that show where it happened and suggest a fix.
 * hintsFor splits the work: a failure of the text gets an excerpt with a caret and advice drawn
 * from the bytes, while a wrong value goes to valueHints, which finds the entry with elementAt and
 * picks advice by key and type. The parsed value may be absent, so the steps on that side accept a
 * null pointer and fall back to general wording. Nothing is kept between calls, and the pointers
 * passed around point into the caller's value.
 */
#include "tools/menu/failure_hints.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "tools/menu/quoting.h"
#include "tools/menu/suggest.h"

namespace ravelnook::menutool {
namespace {

using config::DecodingFailure;
using config::JsonExpected;
using config::JsonFound;
using config::JsonValue;

// Counted in characters, not bytes, and without the ellipses added at a cut end.
constexpr std::size_t kExcerptWidth = 72;

// One non-ASCII character as it can be shown: U+FFFD when its bytes are not
// UTF-8.
std::string displayable(const std::string& character) {
  // inQuotes does the replacing; the quote it adds at each end is then cut off.
  const std::string text = inQuotes(character);
  return text.substr(1, text.size() - 2);
}

// The line of `bytes` that holds `position`, cut to a readable width around
// the column, and a caret under the column.
std::vector<std::string> excerpt(std::span<const std::uint8_t> bytes,
                                 const config::TextPosition& position) {
  // A failure at the end of the text can have an offset equal to the size or beyond it, so the
  // offset is clamped before it is used to search for the line.
  const std::size_t offset = std::min(position.byteOffset, bytes.size());
  std::size_t begin = offset;
  while (begin > 0 && bytes[begin - 1] != '\n') --begin;
  std::size_t end = offset;
  while (end < bytes.size() && bytes[end] != '\n') ++end;

  // Characters of the line, each with its bytes, so the caret lands under
  // the character that holds the offending byte.
  std::vector<std::string> characters;
  std::size_t caret = 0;
  for (std::size_t i = begin; i < end;) {
    std::size_t length = 1;
    while (i + length < end && (bytes[i + length] & 0xC0) == 0x80) ++length;
    if (i <= offset && offset < i + length) caret = characters.size();
    std::string character(reinterpret_cast<const char*>(&bytes[i]), length);
    // A tab becomes one space and other control characters a question mark, so that each takes one
    // column and the caret stays aligned.
    if (character == "\t") {
      character = " ";
    } else if (character.size() == 1 && static_cast<unsigned char>(character[0]) < 0x20) {
      character = "?";
    } else if (static_cast<unsigned char>(character[0]) >= 0x80) {
      character = displayable(character);
    }
    characters.push_back(std::move(character));
    i += length;
  }
  // The offset is on the newline or at the end of the text, so the caret goes just past the last
  // character.
  if (offset >= end) caret = characters.size();

  std::size_t first = 0;
  // The window moves only when the caret would fall outside it. With the caret at 100 in a line of
  // 200 characters, first is 64 and last is 136, so the caret has 36 characters before it.
  if (caret >= kExcerptWidth) first = caret - kExcerptWidth / 2;
  const std::size_t last = std::min(characters.size(), first + kExcerptWidth);
  std::string line = first > 0 ? "…" : "";
  for (std::size_t i = first; i < last; ++i) line += characters[i];
  if (last < characters.size()) line += "…";

  const std::string number = std::to_string(position.line);
  std::string marker(number.size(), ' ');
  // The extra space makes up for the leading ellipsis: for a caret at 100 and first at 64, that is
  // 37 spaces. The blank gutter is as wide as the line number above it.
  marker += " | " + std::string(caret - first + (first > 0 ? 1 : 0), ' ') + "^";
  return {number + " | " + line, marker};
}

// The usual slips from other formats that JSON does not allow.
std::optional<std::string> syntaxAdvice(std::span<const std::uint8_t> bytes, std::size_t offset) {
  if (offset >= bytes.size()) return std::nullopt;
  const char at = static_cast<char>(bytes[offset]);
  if (at == '/' && offset + 1 < bytes.size() &&
      (bytes[offset + 1] == '/' || bytes[offset + 1] == '*')) {
    return "JSON has no comments; remove it (a key the entry does not know, such as \"comment\", "
           "is ignored, with a warning).";
  }
  if (at == '\'') return "JSON strings and keys take double quotes, not single ones.";
  if (at == ']' || at == '}') {
    // The offset is at the closing bracket, not at the comma, so the search goes backwards over
    // white space. In "[1, ]" the offset is 4; before stops at 3, and byte 2 is the comma.
    std::size_t before = offset;
    while (before > 0 && std::isspace(bytes[before - 1])) --before;
    if (before > 0 && bytes[before - 1] == ',') {
      return "remove the comma before it: JSON allows no comma after the last element.";
    }
  }
  return std::nullopt;
}

// A short rendering of a found value.
std::string shown(const JsonValue& value) {
  // The replace handler matters: with the library's default, dump throws on a string that is not
  // valid UTF-8.
  std::string text = value.dump(-1, ' ', false, JsonValue::error_handler_t::replace);
  if (text.size() > 40) text = text.substr(0, 37) + "…";
  return text;
}

bool parsesAsInteger(const std::string& text) {
  long long number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole text must be used up, so "2" and "-3" pass, while "2x", "+2", an empty text and a
  // number too large for long long do not.
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// The fix for a value of the wrong type under `key`.
std::optional<std::string> typeAdvice(const DecodingFailure& failure, const JsonValue* found) {
  const std::string key = failure.key.value_or("");
  // Comes first because the failure lies inside the list: advice about the key as a whole would
  // tell the user to write a list that is already there.
  if (failure.index && key == "onlyKinds") {
    return "each element of \"onlyKinds\" is a kind name in double quotes, such as \"image\".";
  }
  // Decided before the expected type, since the advice for null is the same whichever type the key
  // wants.
  if (failure.found == JsonFound::kNull) {
    return "null stands for a missing value, which is allowed only for optional keys; " +
           inQuotes(key) + " is required.";
  }
  switch (failure.expected) {
    case JsonExpected::kBoolean:
      if (found && found->is_string()) {
        const auto& text = found->get_ref<const std::string&>();
        if (text == "true" || text == "false") return "write " + text + " without quotes.";
      }
      return "write true or false, without quotes.";
    case JsonExpected::kInteger:
      if (failure.found == JsonFound::kFractionalNumber) {
        return "\"minItems\" counts selected items: write a whole number, such as 2.";
      }
      if (failure.found == JsonFound::kOutOfRange) {
        return "write a whole number from -9223372036854775808 to 9223372036854775807.";
      }
      // Only a string that would be valid once unquoted is echoed as the fix: "3" leads to 3,
      // while "three" gets the general advice.
      if (found && found->is_string() && parsesAsInteger(found->get_ref<const std::string&>())) {
        return "write the number without quotes: " + found->get_ref<const std::string&>() + ".";
      }
      return "write a whole number, such as 2, without quotes.";
    case JsonExpected::kString:
      if (found && (found->is_number() || found->is_boolean())) {
        // Quotes are added around the rendered value, so a title given as 5 is suggested as "5".
        return "put the text in double quotes: " + inQuotes(shown(*found)) + ".";
      }
      return inQuotes(key) + " holds a text in double quotes.";
    case JsonExpected::kArray:
      if (key == "onlyKinds") {
        if (found && found->is_string()) {
          // No quotes are added here, because the dumped string already carries its own.
          return "write a list, even of one kind: \"onlyKinds\": [" + shown(*found) + "].";
        }
        return "write a list of kind names: \"onlyKinds\": [\"image\", \"video\"].";
      }
      if (key == "children") {
        if (found && found->is_object()) {
          return "write a list, even of one entry: \"children\": [ {…} ].";
        }
        return "\"children\" is a list of entries: \"children\": [ {\"title\": …, "
               "\"onBackground\": …} ].";
      }
      break;
    case JsonExpected::kObject:
      break;
  }
  return std::nullopt;
}

// A key of `entry` that is probably a misspelling of the missing `key`.
std::optional<std::string> misspeltAs(const JsonValue* entry, const std::string& key) {
  if (entry == nullptr || !entry->is_object()) return std::nullopt;
  // The search runs in reverse: the only known name is the missing key, and each key the entry
  // does have is compared with it. The first close one is returned.
  const std::string_view known[] = {key};
  for (const auto& [written, value] : entry->items()) {
    if (nearestName(written, known)) return written;
  }
  return std::nullopt;
}

std::vector<std::string> valueHints(const DecodingFailure& failure, const JsonValue* root) {
  std::vector<std::string> hints;
  // The failure locates its value in three steps: path leads to the entry, key to a member of it,
  // and index to an element of that member's list.
  const JsonValue* element = root ? elementAt(*root, failure.path) : nullptr;

  if (!failure.key) {  // the value itself: the list, or one of its elements
    if (failure.path.empty()) {
      // An object with a title at the top level is taken for a single entry written without its
      // list, which needs only brackets around it.
      if (element && element->is_object() && element->contains("title")) {
        hints.push_back(
            "the description is a list of entries, even for one entry: put [ ] "
            "around it.");
      } else {
        hints.push_back(
            "the description is a list of entries: [ {\"title\": \"Open\", "
            "\"onBackground\": false}, … ].");
      }
    } else {
      if (element) hints.push_back("found: " + shown(*element));
      hints.push_back(
          "each entry is an object, such as {\"title\": \"Open\", \"onBackground\": "
          "false}.");
    }
    return hints;
  }

  const std::string& key = *failure.key;
  if (failure.found == JsonFound::kMissing) {
    // A likely misspelling goes before the general advice, since telling the user to add a title
    // would puzzle someone who can see one in the entry.
    if (auto written = misspeltAs(element, key)) {
      hints.push_back("the entry has " + inQuotes(*written) +
                      "; keys are case-sensitive, so write " + inQuotes(key) + ".");
    } else if (key == "title") {
      hints.push_back("every entry needs a \"title\" (exactly \"-\" for a separator).");
    } else if (key == "onBackground") {
      hints.push_back(
          "every entry needs \"onBackground\": true to appear on folder backgrounds "
          "too, or false for the menu of selected items only.");
    }
    return hints;
  }

  const JsonValue* found = nullptr;
  if (element && element->is_object()) {
    auto member = element->find(key);
    if (member != element->end()) found = &*member;
    // If the index does not fit the list, found stays at the whole member instead of reading past
    // the end.
    if (found && failure.index && found->is_array() && *failure.index < found->size()) {
      found = &(*found)[*failure.index];
    }
  }
  if (found && failure.found != JsonFound::kNull) hints.push_back("found: " + shown(*found));
  if (auto advice = typeAdvice(failure, found)) hints.push_back(*advice);
  return hints;
}

}  // namespace

const JsonValue* elementAt(const JsonValue& root, std::string_view path) {
  // Each round takes one step: "[1].children[0]" goes to element 1, skips the dot, finds the
  // member children and goes to its element 0. An empty path takes no step and returns the root
  // itself.
  const JsonValue* at = &root;
  std::size_t i = 0;
  while (i < path.size()) {
    if (path[i] == '.') {
      ++i;
      continue;
    }
    if (path[i] == '[') {
      const std::size_t close = path.find(']', i);
      if (close == std::string_view::npos || !at->is_array()) return nullptr;
      std::size_t index = 0;
      auto [end, error] = std::from_chars(path.data() + i + 1, path.data() + close, index);
      // The digits must fill the brackets, so "[]", "[-1]" and "[1x]" lead nowhere. The bounds are
      // checked here because indexing a constant array past its end is undefined.
      if (error != std::errc() || end != path.data() + close || index >= at->size()) return nullptr;
      at = &(*at)[index];
      i = close + 1;
      continue;
    }
    std::size_t next = path.find_first_of(".[", i);
    if (next == std::string_view::npos) next = path.size();
    if (!at->is_object()) return nullptr;
    auto member = at->find(std::string(path.substr(i, next - i)));
    if (member == at->end()) return nullptr;
    at = &*member;
    i = next;
  }
  return at;
}

std::vector<std::string> hintsFor(const DecodingFailure& failure,
                                  std::span<const std::uint8_t> bytes,
                                  const std::optional<JsonValue>& value) {
  switch (failure.reason) {
    case DecodingFailure::Reason::kSyntax:
    case DecodingFailure::Reason::kInvalidUTF8:
    case DecodingFailure::Reason::kTooDeep: {
      std::vector<std::string> hints;
      // An empty text counts as blank too, since all_of is true for an empty range. There is then
      // no line worth quoting.
      const bool blank = std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) {
        return b == ' ' || b == '\n' || b == '\r' || b == '\t';
      });
      // This assignment replaces the whole list, so it has to come before any advice is added.
      if (failure.position && !blank) hints = excerpt(bytes, *failure.position);
      if (failure.reason == DecodingFailure::Reason::kInvalidUTF8) {
        hints.push_back("save the file as UTF-8.");
      } else if (failure.reason == DecodingFailure::Reason::kTooDeep) {
        hints.push_back("nest at most " + std::to_string(text::kMaxNestingDepth) +
                        " arrays and objects, the top-level list included.");
      } else if (blank) {
        hints.push_back("the text is empty; an empty menu is written [].");
      } else if (failure.position) {
        if (auto advice = syntaxAdvice(bytes, failure.position->byteOffset))
          hints.push_back(*advice);
      }
      return hints;
    }
    case DecodingFailure::Reason::kWrongValue:
      return valueHints(failure, value ? &*value : nullptr);
  }
  return {};
}

}  // namespace ravelnook::menutool
