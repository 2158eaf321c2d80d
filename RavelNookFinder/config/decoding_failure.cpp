// Descriptions of decoding failures, for the people who write menus.
#include "RavelNookFinder/config/decoding_failure.h"

#include "RavelNookFinder/config/json_reader.h"

namespace ravelnook::config {
namespace {

std::string describePosition(const std::optional<TextPosition>& position) {
  if (!position) return {};
  return " at line " + std::to_string(position->line) + ", column " +
         std::to_string(position->column) + " (byte " + std::to_string(position->byteOffset) + ")";
}

// The subject of a value failure: `"key"`, `"key"[i]` or the element itself.
std::string describeSubject(const DecodingFailure& failure) {
  std::string subject;
  if (failure.key) {
    subject = "\"" + *failure.key + "\"";
    // An index counts only under a key: key onlyKinds with index 2 gives "onlyKinds"[2], the key
    // in quotes.
    if (failure.index) {
      subject += '[';
      subject += std::to_string(*failure.index);
      subject += ']';
    }
    return subject;
  }
  // Without a key the failure is about the element itself, so its path becomes the subject.
  return failure.path.empty() ? "the top-level value" : failure.path;
}

}  // namespace

std::string describe(JsonExpected expected) {
  switch (expected) {
    case JsonExpected::kArray:
      return "an array";
    case JsonExpected::kObject:
      return "an object";
    case JsonExpected::kString:
      return "a string";
    case JsonExpected::kBoolean:
      return "true or false";
    case JsonExpected::kInteger:
      return "an integer";
  }
  return {};
}

std::string describe(JsonFound found) {
  switch (found) {
    case JsonFound::kMissing:
      return "missing";
    case JsonFound::kNull:
      return "null";
    case JsonFound::kBoolean:
      return "a boolean";
    case JsonFound::kNumber:
      return "a number";
    case JsonFound::kString:
      return "a string";
    case JsonFound::kArray:
      return "an array";
    case JsonFound::kObject:
      return "an object";
    case JsonFound::kFractionalNumber:
      return "a number with a fraction";
    case JsonFound::kOutOfRange:
      return "a number outside the signed 64-bit range";
  }
  return {};
}

std::string DecodingFailure::describe() const {
  switch (reason) {
    case Reason::kSyntax:
      return "JSON syntax error" + describePosition(position) + ": " + detail;
    case Reason::kInvalidUTF8:
      return "invalid UTF-8" + describePosition(position);
    case Reason::kTooDeep:
      // A position means the reader stopped in the text; without one the decoder met the depth
      // limit in a value and only the path tells where.
      if (position) {
        return "arrays and objects nested deeper than " + std::to_string(text::kMaxNestingDepth) +
               " levels" + describePosition(position);
      }
      return (path.empty() ? std::string("the top-level value") : path) + ": nested deeper than " +
             std::to_string(text::kMaxNestingDepth) + " levels";
    case Reason::kWrongValue:
      break;
  }
  // The path goes in front only when a key is the subject. Without a key, describeSubject()
  // already gives the path, and a prefix would repeat it.
  const std::string prefix = key && !path.empty() ? path + ": " : std::string();
  // Tested first because kMissing does not fit the "must be ..., found ..." sentence. Path [1]
  // with key onBackground reads: [1]: "onBackground" is missing.
  if (found == JsonFound::kMissing) return prefix + describeSubject(*this) + " is missing";
  // The config:: qualifier is needed: inside this member, plain describe would find only the
  // member itself, which takes no arguments.
  return prefix + describeSubject(*this) + " must be " + config::describe(expected) + ", found " +
         config::describe(found);
}

}  // namespace ravelnook::config
