/*
 * Turns the argument vector into a Command, or into a one-line error and no Command. Help and
 * version are matched first by their word count, then the first word picks the verb and the count
 * decides whether its form fits. Only the shape is checked: the domain name, the key's encoding,
 * hex digits and file names pass through as given. The usage text describes the same forms, so the
 * two have to change together.
 */
#include "tools/defaults/arguments.h"

#include <vector>

namespace ravelnook::defaultstool {

// The view points into a string literal, which lives as long as the program, so a caller may keep
// it. The raw literal ends at the first closing parenthesis followed by a double quote, so the
// text cannot contain that pair.
std::string_view usageText() {
  return R"(usage: ravelnook-defaults read DOMAIN [KEY]
       ravelnook-defaults write DOMAIN KEY (-string TEXT | -string-file FILE |
                                            -data HEX | -data-file FILE)
       ravelnook-defaults delete DOMAIN [KEY]
       ravelnook-defaults --help | --version

Reads and changes preference domains: the property-list files
${XDG_CONFIG_HOME:-$HOME/.config}/defaults/DOMAIN.plist, XML or binary.

  read DOMAIN         prints every key, one a line: KEY = TYPE VALUE, where a
                      string is quoted with C escapes and data is printed as
                      {length = N, bytes = 0x<hex>}
  read DOMAIN KEY     prints the value alone: a string's text and a newline;
                      data as its raw bytes, exactly as stored, with nothing
                      added (so `read D K > f` and `write D K -data-file f`
                      round-trip); numbers, booleans (1 or 0) and dates as
                      text; arrays and dictionaries as an XML property list
  write DOMAIN KEY    stores a string given on the command line (-string TEXT)
                      or read from a file (-string-file FILE, without one
                      final line feed; "-" reads standard input, so a secret
                      never appears in a command line), or data given as hex
                      digits (-data 48656c6c6f) or read from a file
                      (-data-file FILE; "-" reads standard input). Every other
                      key and the file's format are kept; a new domain is
                      written as XML. The file is replaced atomically (a
                      temporary file in the same folder, flushed to disk, then
                      renamed), so a reader never sees a partial file. A file
                      that does not parse as a property list dictionary is
                      never overwritten. Two writers at once take turns (a
                      lock on the folder's .lock file, waited for at most 3
                      seconds), so neither loses the other's key.
  delete DOMAIN KEY   removes one key, keeping the rest as write does
  delete DOMAIN       removes the domain's file (under the same lock)

DOMAIN must name a file in the folder: not empty, "." or "..", and without "/".
Keys and strings must be UTF-8.
Exit status: 0 on success; 1 on an error (a missing domain or key included),
with a one-line message on standard error; 2 for a command line not shown above.
)";
}

std::optional<Command> parseArguments(int argc, const char* const* argv, std::string* error) {
  // The program's name is dropped, so argc must be at least 1 and args[0] is the verb.
  const std::vector<std::string> args(argv + 1, argv + argc);
  Command command;
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
    command.verb = Verb::kHelp;
    return command;
  }
  // VERB --help: the same text, which describes every verb's options.
  if (args.size() == 2 && (args[1] == "--help" || args[1] == "-h")) {
    // Decided ahead of the verbs, so "delete --help" shows the text instead of deleting a domain
    // called --help. With three words, as in "read D --help", the last one is a key.
    command.verb = Verb::kHelp;
    return command;
  }
  if (args.size() == 1 && args[0] == "--version") {
    command.verb = Verb::kVersion;
    return command;
  }
  if (args.empty()) {
    *error = "missing command";
    return std::nullopt;
  }
  const std::string& verb = args[0];
  if (verb == "read" || verb == "delete") {
    // The counts include the verb: two words mean the whole domain, three add a key.
    if (args.size() < 2 || args.size() > 3) {
      *error = verb + " takes a domain and at most one key";
      return std::nullopt;
    }
    command.verb = verb == "read" ? Verb::kRead : Verb::kDelete;
    command.domain = args[1];
    // An empty argument still counts as a key. Only a missing one leaves the optional empty, which
    // for delete means the whole domain.
    if (args.size() == 3) command.key = args[2];
    return command;
  }
  if (verb == "write") {
    // The five words are the verb, domain, key, option and value. Position alone decides, so a
    // value may begin with a dash.
    if (args.size() != 5) {
      *error =
          "write takes a domain, a key, and one of -string, -string-file, -data, -data-file with "
          "its value";
      return std::nullopt;
    }
    command.verb = Verb::kWrite;
    command.domain = args[1];
    command.key = args[2];
    const std::string& option = args[3];
    if (option == "-string") {
      command.source = ValueSource::kString;
    } else if (option == "-string-file") {
      command.source = ValueSource::kStringFile;
    } else if (option == "-data") {
      command.source = ValueSource::kHex;
    } else if (option == "-data-file") {
      command.source = ValueSource::kFile;
    } else {
      *error = "unknown value type " + option + " (use -string, -string-file, -data or -data-file)";
      return std::nullopt;
    }
    // Stored unread: hex digits are not decoded and no file is opened here, so source must travel
    // with value to tell what it holds.
    command.value = args[4];
    return command;
  }
  *error = "unknown command " + verb;
  return std::nullopt;
}

}  // namespace ravelnook::defaultstool
