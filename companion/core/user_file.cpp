/*
 * Turns the JSON text of a user's file into a UserFile, or into a list of everything found wrong
 * with it. checkUserFile works in stages: the file's shape, the menu through the decoder and the
 * description check, each action through readAction, and last the match between actions sent and
 * actions defined. Problems gather in one UserFileCheck instead of ending at the first, except
 * where a later stage would have nothing to work on. writeUserFileReport then words that result,
 * and needs the same bytes that were checked.
 */
#include "companion/core/user_file.h"

#include <set>

#include "RavelNookFinder/config/item_decoding.h"
#include "RavelNookFinder/config/json_reader.h"
#include "companion/core/command.h"
#include "tools/menu/quoting.h"

namespace ravelnook::companion {
namespace {

using config::Item;
using config::JsonValue;
using menutool::inQuotes;

// The actions a menu can send: those of entries without children that are
// not separators, at every depth (an entry with children sends nothing).
void collectActions(const std::vector<Item>& items, std::set<std::string, std::less<>>& out) {
  for (const Item& item : items) {
    if (item.children) {
      collectActions(*item.children, out);
    } else if (item.title != "-" && item.action) {
      // The set reports an action sent by several entries once, and in name order.
      out.insert(*item.action);
    }
  }
}

// Reads one entry of "actions". A wrong shape returns early and leaves the name out of `actions`;
// an unknown key or a problem with the command adds an error, but the action is still stored.
// Either way an error keeps the whole file from becoming valid, so a stored but faulty command is
// not handed out.
void readAction(const std::string& name, const JsonValue& value, UserFileCheck& check,
                std::map<std::string, ActionCommand, std::less<>>& actions) {
  const std::string where = "actions." + inQuotes(name);
  if (isBuiltInAction(name)) {
    check.errors.push_back(where + ": " + inQuotes(name) +
                           " is built into the companion and cannot be given a command");
    return;
  }
  if (!value.is_object()) {
    check.errors.push_back(where +
                           " must be an object such as {\"run\": [\"program\", \"{path}\"]}");
    return;
  }
  ActionCommand command;
  // Tells a missing "run" from an empty array, which leaves `command.run` just as empty but goes
  // on to commandProblems.
  bool haveRun = false;
  for (const auto& [key, field] : value.items()) {
    if (key == "run") {
      if (!field.is_array()) {
        check.errors.push_back(where + ".run must be an array of strings");
        return;
      }
      for (const JsonValue& argument : field) {
        if (!argument.is_string()) {
          check.errors.push_back(where + ".run must hold only strings");
          return;
        }
        command.run.push_back(argument.get<std::string>());
      }
      haveRun = true;
    } else if (key == "terminal") {
      // A null counts as false, as if the key were left out.
      if (!field.is_boolean() && !field.is_null()) {
        check.errors.push_back(where + ".terminal must be true or false");
        return;
      }
      command.terminal = field.is_boolean() && field.get<bool>();
    } else {
      check.errors.push_back(where + ": unknown key " + inQuotes(key) +
                             " (an action has \"run\" and optionally \"terminal\")");
    }
  }
  if (!haveRun) {
    check.errors.push_back(where + " has no \"run\"");
    return;
  }
  for (const std::string& problem : commandProblems(command.run)) {
    check.errors.push_back(where + ".run: " + problem);
  }
  actions.emplace(name, std::move(command));
}

}  // namespace

bool isBuiltInAction(std::string_view action) {
  return action == kOpenSettings || action == kRemoveQuarantine;
}

bool isUserFileText(std::span<const std::uint8_t> bytes) {
  const auto value = config::readJson(bytes);
  return value && value.value().is_object();
}

UserFileCheck checkUserFile(std::span<const std::uint8_t> bytes, platform::SymbolImages* symbols) {
  UserFileCheck check;
  auto parsed = config::readJson(bytes);
  if (!parsed) {
    // Not JSON at all: the check's own account of the text, with the line
    // and column in this file.
    check.menu = menutool::checkDescription(bytes, symbols);
    check.menuChecked = true;
    return check;
  }
  const JsonValue& root = parsed.value();
  // Leaves menuChecked false, so the report has no menu part and shows just this error.
  if (!root.is_object()) {
    check.errors.push_back(
        "the top-level value must be an object with \"menu\" (the menu description) and "
        "\"actions\" (what each action runs)");
    return check;
  }

  const JsonValue* menu = nullptr;
  const JsonValue* actions = nullptr;
  for (const auto& [key, value] : root.items()) {
    if (key == "menu") {
      menu = &value;
    } else if (key == "actions") {
      actions = &value;
    } else if (key == "$schema") {
      if (!value.is_string())
        check.errors.push_back("\"$schema\" must be a string (the schema's address)");
    } else {
      check.errors.push_back("unknown top-level key " + inQuotes(key) +
                             " (the file has \"menu\" and \"actions\")");
    }
  }
  // Without a menu there is nothing to compare the actions with, so they are not read either.
  if (menu == nullptr) {
    check.errors.push_back("the file has no \"menu\": the list of entries the menu shows");
    return check;
  }

  // The menu's bytes are what will be published; checking those very bytes
  // with the check's decoder makes the verdict the extension's own.
  UserFile file;
  // Decoding comes first because a failure here can be tied to the value under "menu"; the full
  // check runs just on a menu that decodes.
  auto decoded = config::decodeItemListFromJson(*menu);
  check.menuChecked = true;
  if (!decoded) {
    // The value is kept so that the report can write it out again and describe the failure against
    // that text.
    check.menu.value = *menu;
    check.menu.failure = decoded.error();
  } else {
    file.menuBytes = menu->dump();
    const auto* text = reinterpret_cast<const std::uint8_t*>(file.menuBytes.data());
    check.menu = menutool::checkDescription({text, file.menuBytes.size()}, symbols);
  }

  // A null "actions" is accepted like a missing one; each other non-object is an error.
  if (actions != nullptr && !actions->is_object() && !actions->is_null()) {
    check.errors.push_back(
        "\"actions\" must be an object of action names, such as "
        "{\"zipHere\": {\"run\": [\"zip\", \"-r\", \"{target}/a.zip\", "
        "\"{paths}\"]}}");
  } else if (actions != nullptr && actions->is_object()) {
    for (const auto& [name, value] : actions->items()) readAction(name, value, check, file.actions);
  }

  // Matching needs the decoded items, so it is skipped for an invalid menu, whose own failure is
  // reported instead.
  if (check.menu.valid()) {
    std::set<std::string, std::less<>> used;
    collectActions(*check.menu.items, used);
    for (const std::string& action : used) {
      if (isBuiltInAction(action) || file.actions.contains(action)) continue;
      // An entry that readAction rejected is missing from file.actions but present in the JSON,
      // and already has its error. With "zip": {"run": "zip"} the user reads that "run" must be an
      // array, and not also that "zip" has no entry.
      if (actions != nullptr && actions->is_object() && actions->contains(action)) continue;
      check.errors.push_back("the menu sends the action " + inQuotes(action) +
                             ", which is not built in and has no entry under \"actions\" "
                             "(add " +
                             inQuotes(action) + ": {\"run\": [\"program\", \"{path}\"]})");
    }
    // Built-in names cannot turn up here, since readAction refuses them.
    for (const auto& [name, command] : file.actions) {
      if (!used.contains(name)) {
        check.warnings.push_back("actions." + inQuotes(name) +
                                 " is not sent by any entry of the menu, so it never runs");
      }
    }
  }
  // The one place where `file` is set, so valid() means a valid menu and no errors; warnings do
  // not count against it. The items are copied, as the report still needs check.menu afterwards.
  if (check.menu.valid() && check.errors.empty()) {
    file.menu = *check.menu.items;
    check.file = std::move(file);
  }
  return check;
}

// The menu's part comes first and must be paired with the text its result refers to: the dumped
// menu for a wrong value, no text for a valid menu, and the whole file otherwise, as when it is
// not JSON. Errors, warnings and a closing line follow.
void writeUserFileReport(const UserFileCheck& check, std::span<const std::uint8_t> bytes,
                         std::string_view source, std::ostream& out) {
  if (check.menuChecked) {
    if (check.menu.value && !check.menu.valid() && check.menu.failure &&
        check.menu.failure->reason == config::DecodingFailure::Reason::kWrongValue) {
      // A wrong value inside "menu": the same words, about the menu's text.
      const std::string text = check.menu.value->dump();
      const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
      menutool::writeCheckReport(check.menu, {data, text.size()}, std::string(source) + " \"menu\"",
                                 /*published=*/false, out);
    } else if (check.menu.valid()) {
      menutool::writeCheckReport(check.menu, {}, std::string(source) + " \"menu\"",
                                 /*published=*/false, out);
    } else {
      menutool::writeCheckReport(check.menu, bytes, source, /*published=*/false, out);
    }
  }
  for (const std::string& error : check.errors) out << "error: " << source << ": " << error << "\n";
  for (const std::string& warning : check.warnings) {
    out << "warning: " << source << ": " << warning << "\n";
  }
  if (check.valid()) {
    out << source << ": ready to publish, with "
        << menutool::counted(check.file->actions.size(), "command", "commands") << ".\n";
  } else if (!check.errors.empty() || (check.menuChecked && !check.menu.valid())) {
    // An invalid menu counts as one problem on top of the listed errors: one error and an invalid
    // menu make 2, hence "problems". The sum is formed before the comparison with 1.
    out << source << ": not published; fix the "
        << (check.errors.size() + (check.menuChecked && !check.menu.valid() ? 1 : 0) == 1
                ? "problem"
                : "problems")
        << " above.\n";
  }
}

// Only joins the path: the caller settles the configuration folder, and nothing is created.
std::string userFilePath(const std::string& configHome) {
  return configHome + "/ravelnook/menu.json";
}

}  // namespace ravelnook::companion

namespace ravelnook::companion {

// The view refers to a string literal, so it stays valid for the whole run. When editing the text,
// give each action the menu sends an entry under "actions" unless it is built in, or checkUserFile
// will refuse the file.
std::string_view starterUserFile() {
  return R"({
  "menu": [
    {"title": "Convert to PNG", "action": "toPNG", "onlyKind": "image", "symbol": "photo", "onBackground": false},
    {"title": "Zip here", "action": "zipHere", "minItems": 1, "onBackground": false},
    {"title": "Remove Quarantine", "action": "removeQuarantine", "onBackground": false},
    {"title": "RavelNook Settings…", "action": "openSettings", "symbol": "gearshape", "onBackground": true}
  ],
  "actions": {
    "toPNG":   {"run": ["convert", "{path}", "{path}.png"]},
    "zipHere": {"run": ["zip", "-r", "{target}/archive.zip", "{paths}"]}
  }
}
)";
}

}  // namespace ravelnook::companion
