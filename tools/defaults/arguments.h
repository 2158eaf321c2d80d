// The command line of ravelnook-defaults.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ravelnook::defaultstool {

enum class Verb { kHelp, kVersion, kRead, kWrite, kDelete };
enum class ValueSource { kString, kStringFile, kHex, kFile };

struct Command final {
  Verb verb = Verb::kHelp;
  std::string domain;
  std::optional<std::string> key;  // read and delete: absent means the whole domain
  ValueSource source = ValueSource::kString;
  std::string value;  // the text, the hex digits, or the file name ("-": standard input)
};

// Parses argv[1..]. Gives none and sets `error` (one line) when the command
// line is not one of the forms that usageText() lists.
std::optional<Command> parseArguments(int argc, const char* const* argv, std::string* error);

std::string_view usageText();

}  // namespace ravelnook::defaultstool
