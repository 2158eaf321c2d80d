// ravelnook-host: the Finder's side of the extension as a command. It asks
// the extension for the menu of some selected items or of a folder's
// background, prints it, and clicks an entry when asked to, printing (and
// with --open, opening) the links the click gives.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "host/cli/desktop.h"
#include "host/cli/file_urls.h"
#include "host/cli/menu_tree.h"
#include "host/cli/options.h"
#include "host/client/extension_connection.h"
#include "ravelnook/version.h"

namespace ravelnook::host::cli {

using nlohmann::json;

// The result is the exit status for a failed run, so a caller can report and return in one
// statement; exchange() uses only the message.
int fail(const std::string& message) {
  std::cerr << "ravelnook-host: " << message << "\n";
  return 1;
}

// The extension beside this command (in the build tree), else the installed one.
std::string defaultExtension() {
  std::error_code error;
  // The link names the running binary wherever it was started from. The overload with an error
  // code does not throw, so an unreadable link falls through to the installed path.
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const std::filesystem::path beside = self.parent_path() / "RavelNookFinder";
    if (access(beside.c_str(), X_OK) == 0) return beside;
  }
  return RAVELNOOK_EXTENSION_INSTALL_PATH;
}

// Any value other than "dark" counts as light.
std::string appearanceName(const std::string& appearance) {
  return appearance == "dark" ? "NSAppearanceNameDarkAqua" : "NSAppearanceNameAqua";
}

// The menu request, and the context a click repeats (selection, target).
json menuRequest(const Options& options, json& clickContext) {
  json request{{"op", "menu"}};
  if (options.background) {
    request["kind"] = 1;
    // Without an explicit target, the folder whose background is asked about is the target itself.
    clickContext["target"] = fileURL(options.target.value_or(*options.background));
  } else {
    request["kind"] = 0;
    json selection = json::array();
    for (const std::string& item : options.items) selection.push_back(fileURL(item));
    clickContext["selection"] = selection;
    // Without an explicit target, the first item's parent folder stands for the window. `items`
    // must not be empty here, since front() is read without a check.
    clickContext["target"] = fileURL(options.target.value_or(parentFolder(options.items.front())));
  }
  // Merged before the mouse, screens and appearance are added, so those go with the menu request
  // only and a later click does not repeat them.
  request.update(clickContext);
  if (options.mouse) request["mouse"] = {options.mouse->first, options.mouse->second};
  if (!options.screens.empty()) {
    json screens = json::array();
    for (const Screen& s : options.screens) screens.push_back({s.x, s.y, s.width, s.height});
    request["screens"] = screens;
  }
  request["appearance"] = appearanceName(options.appearance.value_or(desktopAppearance()));
  return request;
}

// Sends `request`; gives the reply, or none after saying what went wrong.
std::optional<Exchange> exchange(ExtensionConnection& connection, json request) {
  Exchange result = connection.send(std::move(request));
  // Goes to the error stream even when the exchange succeeded, which keeps standard output to the
  // menu and click results.
  if (auto notice = droppedLinksNotice(result)) std::cerr << "ravelnook-host: " << *notice << "\n";
  if (!result.ok()) {
    fail(result.error);
    return std::nullopt;
  }
  // An exchange can succeed as such and still bring back a refusal, so the reply is checked
  // separately from ok().
  if (result.reply.contains("error")) {
    fail("the extension refused the request: " + result.reply["error"].dump());
    return std::nullopt;
  }
  return result;
}

// Asks for the menu first and clicks over the same connection, so the tag is sent to the extension
// that has just answered the menu request. Gives 1 as soon as an exchange fails, and then nothing
// further is sent.
int run(const Options& options) {
  ConnectionOptions connectionOptions;
  connectionOptions.executable = options.extension.value_or(defaultExtension());
  connectionOptions.timeout = std::chrono::milliseconds(options.timeoutMs);
  if (access(connectionOptions.executable.c_str(), X_OK) != 0) {
    return fail("no extension executable at " + connectionOptions.executable);
  }
  ExtensionConnection connection(connectionOptions);

  json clickContext = json::object();
  // menuRequest also fills `clickContext`, which the click below needs.
  const auto menu = exchange(connection, menuRequest(options, clickContext));
  if (!menu) return 1;
  if (options.json) {
    for (const std::string& line : menu->lines) std::cout << line << "\n";
  } else {
    // A reply without "menu" is printed as an empty object rather than treated as an error.
    std::cout << menuTree(menu->reply.value("menu", json::object()));
  }
  if (!options.click) return 0;

  json click{{"op", "click"}, {"tag", *options.click}};
  click.update(clickContext);
  const auto clicked = exchange(connection, click);
  if (!clicked) return 1;
  if (options.json) {
    for (const std::string& line : clicked->lines) std::cout << line << "\n";
  } else if (clicked->opens.empty()) {
    std::cout << "the click opened nothing\n";
  }
  // One link that fails to open does not stop the others: with three links and the second failing,
  // all three are tried and the status is 1.
  int status = 0;
  for (const OpenLine& open : clicked->opens) {
    if (!options.json) {
      std::cout << "open " << open.url << (open.activates ? "  (activates)" : "") << "\n";
    }
    // The opener is a separate process that may write to the same output, so buffered text is
    // written out before it starts.
    std::cout.flush();
    if (options.open) {
      if (auto error = openLink(open.url)) status = fail(*error);
    }
  }
  return status;
}

}  // namespace ravelnook::host::cli

int main(int argc, char* argv[]) {
  namespace cli = ravelnook::host::cli;
  std::string error;
  // The program name in argv[0] is left out of the parsed list.
  const auto options = cli::parseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::cerr << "ravelnook-host: " << error << " (see ravelnook-host --help)\n";
    // Wrong usage exits with 2, which tells it apart from the 1 of a failed run.
    return 2;
  }
  if (options->help) {
    std::cout << cli::kUsage;
    return 0;
  }
  if (options->version) {
    std::cout << "ravelnook-host " RAVELNOOK_VERSION "\n";
    return 0;
  }
  return cli::run(*options);
}
