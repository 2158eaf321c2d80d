// ravelnook-menu: tools for the people who write menu descriptions.
//
//   ravelnook-menu check [FILE | - | --domain]
//   ravelnook-menu explain [FILE | - | --domain] (--items PATH… | --background DIR)
//                  [--appearance dark|light]
//
// Exit status: 0 the description is valid, 1 it is not (or nothing usable
// is published), 2 the command line is wrong or the input cannot be read.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "RavelNookFinder/RavelNookFinderSync.h"
#include "companion/core/user_file.h"
#include "host/cli/desktop.h"
#include "host/cli/file_urls.h"
#include "host/cli/menu_tree.h"
#include "linux/extensionkit/menu_json.h"
#include "linux/platform/linux_platform.h"
#include "ravelnook/version.h"
#include "tools/menu/check.h"
#include "tools/menu/description_source.h"
#include "tools/menu/explain.h"
#include "tools/menu/quoting.h"
#include "tools/menu/situation.h"

namespace ravelnook::menutool {
namespace {

// These three values are the process's exit status, so scripts depend on them; functions below
// return them straight through main.
constexpr int kValid = 0;
constexpr int kInvalid = 1;
constexpr int kUsage = 2;

constexpr const char* kUsageText =
    "usage: ravelnook-menu check [FILE | - | --domain]\n"
    "       ravelnook-menu explain [FILE | - | --domain] (--items PATH… | --background DIR)\n"
    "                      [--appearance dark|light]\n"
    "       ravelnook-menu [check | explain] --help\n"
    "       ravelnook-menu --version\n"
    "\n"
    "check    decodes a menu description exactly as the extension does: says it is valid\n"
    "         (with its entries at each depth) or names the first problem and where it is,\n"
    "         and warns about what is valid but almost surely a mistake.\n"
    "explain  runs the extension's menu request for some selected items or a folder's\n"
    "         background, says for every entry whether it is shown and which rule hid it,\n"
    "         and prints the menu as ravelnook-host shows it.\n"
    "\n"
    "FILE is a JSON file: a bare description (an array), or the companion's file\n"
    "(an object with \"menu\" and \"actions\"), whose actions check also checks; - or\n"
    "no FILE reads standard input; --domain takes what is published now under\n"
    "ravelNookMenu in the preference domain local.ravelnook.\n"
    "\n"
    "  --domain                 the description published now, instead of a FILE\n"
    "  --items PATH…            (explain) the selected files and folders\n"
    "  --background DIR         (explain) the folder whose background was clicked\n"
    "  --appearance dark|light  (explain) the appearance the symbols are drawn for\n"
    "  --help                   prints this text\n"
    "  --version                prints the version\n"
    "\n"
    "Exit status: 0 valid, 1 not valid (or nothing usable published), 2 usage or unreadable "
    "input.\n";

// The problem and the usage text go to standard error, which keeps standard output for reports and
// requested help. Returning the status lets a caller finish with a single return statement.
int usage(const std::string& problem) {
  std::cerr << "ravelnook-menu: " << problem << "\n" << kUsageText;
  return kUsage;
}

// The command line as parse understood it. A Command that parse returns never has both file and
// domain, and for explain it has exactly one of items and background. Neither file nor domain
// means standard input.
struct Command final {
  std::string name;
  std::optional<std::string> file;
  bool domain = false;
  std::vector<std::string> items;
  bool itemsGiven = false;
  std::optional<std::string> background;
  std::optional<std::string> appearance;
};

// Reads the options after the command name. The caller must pass at least one argument and must
// have checked the name, since the first argument is taken as it is. On failure the result is
// empty and problem holds the sentence to print. Rules that span several options are tested after
// the loop, so a conflict is found whichever option comes first.
std::optional<Command> parse(const std::vector<std::string>& arguments, std::string& problem) {
  Command command;
  command.name = arguments.front();
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Takes the next argument as the option's value, whatever it looks like, and moves i past it
    // so the loop does not read it again. With nothing left it sets problem and returns nothing.
    // The name argument still refers to the option after i has moved, because the reference was
    // bound before.
    auto value = [&](const char* what) -> std::optional<std::string> {
      if (i + 1 >= arguments.size()) {
        problem = argument + " needs " + what;
        return std::nullopt;
      }
      return arguments[++i];
    };
    if (argument == "--domain") {
      command.domain = true;
    } else if (argument == "--items" && command.name == "explain") {
      command.itemsGiven = true;
      // Takes paths up to the next argument that starts with two hyphens, so a FILE must stand
      // before --items or after another option. In "--items a.png menu.json" both are items; in
      // "--items a.png --appearance dark menu.json" the last one is the FILE.
      while (i + 1 < arguments.size() && !arguments[i + 1].starts_with("--")) {
        command.items.push_back(arguments[++i]);
      }
      if (command.items.empty()) {
        problem = "--items needs at least one path";
        return std::nullopt;
      }
    } else if (argument == "--background" && command.name == "explain") {
      command.background = value("a folder");
      if (!command.background) return std::nullopt;
    } else if (argument == "--appearance" && command.name == "explain") {
      command.appearance = value("dark or light");
      if (!command.appearance) return std::nullopt;
      if (*command.appearance != "dark" && *command.appearance != "light") {
        problem = "--appearance is dark or light, not " + *command.appearance;
        return std::nullopt;
      }
    } else if (argument == "-" || !argument.starts_with("-")) {
      // A lone hyphen is stored like a file name, so a hyphen together with a FILE is refused here
      // as two descriptions.
      if (command.file) {
        problem = "one description at a time: " + *command.file + " and " + argument;
        return std::nullopt;
      }
      command.file = argument;
    } else {
      // The options of explain end here too when the command is check, because their branches also
      // test the command name.
      problem = "unknown option " + argument + " for " + command.name;
      return std::nullopt;
    }
  }
  if (command.domain && command.file) {
    problem = "give a FILE or --domain, not both";
    return std::nullopt;
  }
  // The two sides are equal when both options are given and when neither is, so one comparison
  // refuses both mistakes.
  if (command.name == "explain" && command.itemsGiven == command.background.has_value()) {
    problem = "explain needs either --items PATH… or --background DIR";
    return std::nullopt;
  }
  return command;
}

// The description the command is about: from the file, standard input or
// the preference domain.
DescriptionInput input(const Command& command) {
  if (command.domain) {
    const auto environment = linuxplatform::Environment::fromProcess();
    auto preferences = linuxplatform::makePreferences(environment);
    return readPublishedDescription(*preferences,
                                    environment.defaultsFolder() + "/local.ravelnook.plist");
  }
  // Leaving out FILE and writing a hyphen come to the same thing from here on.
  return readDescriptionFile(command.file.value_or("-"));
}

// Tells what is wrong with an input that has no bytes to decode.
int reportMissing(const DescriptionInput& description) {
  // An input that could not be read gives status 2 on standard error. One that was read but offers
  // nothing usable is a finding about the description, so it goes to standard output with status
  // 1.
  if (description.unreadable) {
    std::cerr << "ravelnook-menu: " << description.problem << "\n";
    return kUsage;
  }
  std::cout << description.problem << "\n";
  if (description.storedAsText) {
    // The text is viewed in place, not copied, so the span is good only as long as description is.
    const auto* text = reinterpret_cast<const std::uint8_t*>(description.storedAsText->data());
    const std::span<const std::uint8_t> bytes(text, description.storedAsText->size());
    // Decodes the text as if it had been stored as data, to tell whether the way it is stored is
    // the only problem. No symbol source is passed, since only validity and the first failure are
    // printed here.
    const CheckResult result = checkDescription(bytes, nullptr);
    std::cout << (result.valid()
                      ? "Its text is a valid description; stored as data it would be "
                        "used."
                      : "Its text would not be valid as data either: " + result.failure->describe())
              << "\n";
  }
  // The status stays 1 even when the text would decode, because in its present form it is not
  // used.
  return kInvalid;
}

int check(const Command& command) {
  const DescriptionInput description = input(command);
  if (!description.bytes) return reportMissing(description);
  const auto environment = linuxplatform::Environment::fromProcess();
  auto symbols = linuxplatform::makeSymbolImages(environment);
  // Only a FILE or standard input may hold the companion's object; published bytes skip this test
  // and are checked as a bare description.
  if (!command.domain && companion::isUserFileText(*description.bytes)) {
    // The companion's file: the menu under "menu" and what each action runs.
    const auto check = companion::checkUserFile(*description.bytes, symbols.get());
    companion::writeUserFileReport(check, *description.bytes, description.source, std::cout);
    return check.valid() ? kValid : kInvalid;
  }
  const CheckResult result = checkDescription(*description.bytes, symbols.get());
  writeCheckReport(result, *description.bytes, description.source, command.domain, std::cout);
  return result.valid() ? kValid : kInvalid;
}

// Prints what was asked for and then what the extension made of it. The last line comes from the
// state that the request left behind, the same state that explain passes to verdictsFor, so it
// shows the values behind each verdict.
void describeSituation(const Situation& situation, const RequestOutcome& outcome) {
  const menu::MenuState& state = outcome.state;
  if (situation.background) {
    std::cout << "Menu of the background of the folder "
              << host::cli::absolutePath(*situation.background) << "\n";
  } else {
    std::cout << "Menu of " << counted(outcome.selection.size(), "selected item", "selected items")
              << ":\n";
    for (const SelectedItem& item : outcome.selection) {
      std::cout << "  " << item.path << ": "
                << (item.kind ? "kind " + inQuotes(*item.kind) : std::string("no kind (\"other\")"))
                << (item.quarantined ? ", quarantined" : "")
                << (access(item.path.c_str(), F_OK) != 0 ? " (does not exist: classified by its "
                                                           "name alone)"
                                                         : "")
                << "\n";
    }
  }
  std::string kinds;
  for (const std::string& kind : state.selectedKinds) {
    kinds += (kinds.empty() ? "" : ", ") + inQuotes(kind);
  }
  std::cout << "The extension sees: selectedKind "
            << (state.selectedKind ? inQuotes(*state.selectedKind) : std::string("none"))
            << ", selectedKinds {" << kinds << "}, selectedCount " << state.selectedCount
            << ", quarantined " << (state.quarantined ? "true" : "false") << "\n\n";
}

// Prints the situation, a verdict for each entry and the resulting menu, in that order. With no
// description, or one that does not decode, it carries on with the built-in list and returns 1
// only at the end, so the reader still sees which menu comes out.
int explain(const Command& command) {
  const DescriptionInput description = input(command);
  // Missing bytes alone do not end the command: when nothing usable is published there is still a
  // menu to explain, the built-in one.
  if (!description.bytes && description.unreadable) return reportMissing(description);

  Situation situation;
  situation.items = command.items;
  situation.background = command.background;
  // The desktop's appearance is looked up even when --appearance is given, because value_or
  // evaluates its argument first; the option still wins.
  situation.dark = command.appearance.value_or(host::cli::desktopAppearance()) == "dark";
  // The request gets the raw bytes and runs before they are checked below. That later check only
  // decides which list the verdicts are printed for, and the status.
  const RequestOutcome outcome = runMenuRequest(situation, description.bytes);
  describeSituation(situation, outcome);

  // The list the request used: the description, or the built-in list.
  std::vector<config::Item> items = RavelNookFinderSync::builtInList();
  int status = kValid;
  if (!description.bytes) {
    std::cout << description.problem << "\n\n";
    status = kInvalid;
  } else {
    const CheckResult result = checkDescription(*description.bytes, nullptr);
    if (result.valid()) {
      items = *result.items;
      std::cout << "Entries of " << description.source << ":\n";
    } else {
      std::cout << description.source
                << ": not a valid menu description: " << result.failure->describe() << "\n"
                << builtInFallbackSentence(command.domain) << "\nEntries of the built-in list:\n";
      status = kInvalid;
    }
  }
  if (!description.bytes) std::cout << "Entries of the built-in list:\n";
  writeVerdicts(verdictsFor(items, outcome.state), std::cout);

  std::cout << "\nThe menu as ravelnook-host shows it:\n";
  // The menu goes through text and is parsed again to give menuTree an nlohmann::json value.
  const auto json = extensionkit::menuToJson(*outcome.menu, linuxplatform::encodePNG);
  std::cout << host::cli::menuTree(nlohmann::json::parse(json.dump()));
  return status;
}

}  // namespace
}  // namespace ravelnook::menutool

// Settles help, version and unknown commands before calling parse, which relies on a known command
// name in front.
int main(int argc, char* argv[]) {
  namespace tool = ravelnook::menutool;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.empty()) return tool::usage("which command: check or explain?");
  // Help counts when it is the only argument or follows one other. In a longer line it is left to
  // parse, so "check a.json --help" is reported as an unknown option.
  const bool helpAsked = arguments.back() == "--help" || arguments.back() == "-h";
  if (arguments.front() == "help" || (helpAsked && arguments.size() <= 2)) {
    std::cout << tool::kUsageText;
    return 0;
  }
  if (arguments.size() == 1 && arguments.front() == "--version") {
    std::cout << "ravelnook-menu " RAVELNOOK_VERSION "\n";
    return 0;
  }
  if (arguments.front() != "check" && arguments.front() != "explain") {
    return tool::usage("unknown command " + arguments.front());
  }
  std::string problem;
  const auto command = tool::parse(arguments, problem);
  if (!command) return tool::usage(problem);
  if (command->name == "check") {
    // Without this test a bare "check" typed at a terminal would sit waiting for keyboard input. A
    // hyphen sets file, so whoever writes it can still type the description in.
    if (!command->file && !command->domain && isatty(STDIN_FILENO)) {
      return tool::usage("check what? give a FILE, - for standard input, or --domain");
    }
    return tool::check(*command);
  }
  if (!command->file && !command->domain && isatty(STDIN_FILENO)) {
    return tool::usage("explain which description? give a FILE, - for standard input, or --domain");
  }
  return tool::explain(*command);
}
