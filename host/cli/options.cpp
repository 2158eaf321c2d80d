/*
 * Turns the command-line words into an Options value in one left-to-right pass, then checks the
 * rules that span several flags. Each flag that takes a value pulls it through one shared lambda,
 * which moves the loop index on, and numeric values go through strict helpers that accept a text
 * only if all of it is a number. The first problem found ends the parse with a message in the
 * caller's error string.
 */
#include "host/cli/options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace ravelnook::host::cli {
namespace {

bool parseDouble(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it cannot use, so "12x" leaves the end pointer short and
  // fails. The finite test turns down "inf", "nan" and values that overflow, such as "1e999".
  return end == text.c_str() + text.size() && std::isfinite(value);
}

// "A,B,…" with exactly `count` finite numbers.
bool parseNumbers(const std::string& text, std::size_t count, std::vector<double>& values) {
  values.clear();
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    double value;
    // At the last piece comma is npos, and substr cuts the huge length down to what is left. An
    // empty piece fails in parseDouble, so "1,,2" and "1,2," are both refused.
    if (!parseDouble(text.substr(start, comma - start), value)) return false;
    values.push_back(value);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return values.size() == count;
}

// from_chars takes a minus sign but no leading space or plus sign, and reports a number too large
// for long long as an error. On failure the value may be left unset, so callers must test the
// result before reading it.
bool parseInteger(const std::string& text, long long& value) {
  const char* end = text.data() + text.size();
  const auto [rest, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && rest == end && !text.empty();
}

}  // namespace

// The timeout range given here is repeated in the check and the message in parseOptions; change
// them together.
const char* const kUsage =
    "usage: ravelnook-host (--items PATH… | --background DIR) [--target DIR]\n"
    "                      [--mouse X,Y] [--screen X,Y,W,H]… [--appearance dark|light]\n"
    "                      [--click TAG] [--open] [--json] [--extension PATH] [--timeout MS]\n"
    "       ravelnook-host --help | --version\n"
    "\n"
    "Asks the extension for the menu of selected items or of a folder's background,\n"
    "as a file manager does, prints it as a tree, and clicks an entry when asked.\n"
    "\n"
    "  --items PATH…           the selected files and folders\n"
    "  --background DIR        the folder whose background was clicked\n"
    "  --target DIR            the folder the menu is for (default: the items' folder)\n"
    "  --mouse X,Y             the pointer, origin at the first screen's bottom-left, y up\n"
    "  --screen X,Y,W,H        a screen's frame (once per screen, the main one first)\n"
    "  --appearance dark|light the appearance of the symbols (default: the desktop's)\n"
    "  --click TAG             clicks the entry with this tag and prints its link\n"
    "  --open                  opens the ravelnook: link the click gives\n"
    "  --json                  prints the extension's raw replies\n"
    "  --extension PATH        the extension executable to start\n"
    "  --timeout MS            how long to wait for each reply (1 to 3600000)\n"
    "  --help                  prints this text\n"
    "  --version               prints the version\n"
    "\n"
    "Exit status: 0 when the menu was printed (and the click made); 1 when the\n"
    "extension failed or refused; 2 for a command line not shown above.\n";

// Flags may come in any order. A repeated single-value flag keeps its last value, while items and
// screens add up.
std::optional<Options> parseOptions(const std::vector<std::string>& arguments, std::string& error) {
  Options options;
  bool itemsGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    // A reference to the element itself, so messages still name the flag after the index has moved
    // on to its value.
    const std::string& flag = arguments[i];
    // The value of a flag that takes one.
    auto value = [&](std::string& out) {
      if (i + 1 >= arguments.size()) {
        error = flag + " needs a value";
        return false;
      }
      // Moving the index here keeps the loop from reading the value as a flag. The word is taken
      // whatever it starts with, which lets "--mouse -5,3" through.
      out = arguments[++i];
      if (out.empty()) {
        error = flag + " needs a value, not an empty one";
        return false;
      }
      return true;
    };
    std::string text;
    std::vector<double> numbers;
    if (flag == "--items") {
      itemsGiven = true;
      // Paths run up to the next word that starts with two dashes: "--items a b --json" takes a
      // and b, then the loop goes on at --json. A word with a single dash counts as a path.
      while (i + 1 < arguments.size() && arguments[i + 1].rfind("--", 0) != 0) {
        if (arguments[i + 1].empty()) {
          error = "--items takes paths, and an empty one names nothing";
          return std::nullopt;
        }
        options.items.push_back(arguments[++i]);
      }
      // Looks at the whole list, including paths from an earlier --items.
      if (options.items.empty()) {
        error = "--items needs at least one path";
        return std::nullopt;
      }
    } else if (flag == "--background") {
      if (!value(text)) return std::nullopt;
      options.background = text;
    } else if (flag == "--target") {
      if (!value(text)) return std::nullopt;
      options.target = text;
    } else if (flag == "--mouse") {
      if (!value(text)) return std::nullopt;
      if (!parseNumbers(text, 2, numbers)) {
        error = "--mouse needs X,Y (two numbers), not \"" + text + "\"";
        return std::nullopt;
      }
      options.mouse = {numbers[0], numbers[1]};
    } else if (flag == "--screen") {
      if (!value(text)) return std::nullopt;
      if (!parseNumbers(text, 4, numbers)) {
        error = "--screen needs X,Y,W,H (four numbers), not \"" + text + "\"";
        return std::nullopt;
      }
      // Kept in the order given, since the main screen is expected first.
      options.screens.push_back({numbers[0], numbers[1], numbers[2], numbers[3]});
    } else if (flag == "--appearance") {
      if (!value(text)) return std::nullopt;
      if (text != "dark" && text != "light") {
        error = "--appearance is dark or light, not \"" + text + "\"";
        return std::nullopt;
      }
      options.appearance = text;
    } else if (flag == "--click") {
      if (!value(text)) return std::nullopt;
      long long tag;
      if (!parseInteger(text, tag)) {
        error = "--click needs an integer tag, not \"" + text + "\"";
        return std::nullopt;
      }
      options.click = tag;
    } else if (flag == "--open") {
      options.open = true;
    } else if (flag == "--json") {
      options.json = true;
    } else if (flag == "--extension") {
      if (!value(text)) return std::nullopt;
      options.extension = text;
    } else if (flag == "--timeout") {
      if (!value(text)) return std::nullopt;
      long long ms;
      // The parse comes first because ms has no value if it fails. The upper bound also makes the
      // cast to int below lossless.
      if (!parseInteger(text, ms) || ms <= 0 || ms > 3600000) {
        error = "--timeout needs milliseconds between 1 and 3600000, not \"" + text + "\"";
        return std::nullopt;
      }
      options.timeoutMs = static_cast<int>(ms);
    } else if (flag == "--help" || flag == "-h") {
      options.help = true;
      // Returns at once, so the checks after the loop don't apply and --help works without a menu
      // to ask for; an error in an earlier argument still wins.
      return options;
    } else if (flag == "--version") {
      options.version = true;
      return options;
    } else {
      error = "unknown argument \"" + flag + "\"";
      return std::nullopt;
    }
  }
  // The two sides are equal when both flags are given or neither is, so this one test refuses both
  // cases.
  if (itemsGiven == options.background.has_value()) {
    error = "give either --items PATH… or --background DIR";
    return std::nullopt;
  }
  // Tests whether a tag was given, not its value, so "--click 0 --open" passes.
  if (options.open && !options.click) {
    error = "--open needs --click TAG";
    return std::nullopt;
  }
  return options;
}

}  // namespace ravelnook::host::cli
