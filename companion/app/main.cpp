// ravelnook: the companion of the file manager's RavelNook menu.
//
//   ravelnook publish [FILE] [--watch]   check the menu file and publish it
//   ravelnook [LINK…]                    handle links; with none, the settings
//
// Links normally arrive over D-Bus (the desktop file is DBusActivatable);
// without a session bus, `ravelnook LINK` handles the link in this process
// and exits 0 when its action ran, 1 when it was refused or failed.
#include <gtk/gtk.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "companion/app/application.h"
#include "companion/app/publish_command.h"
#include "companion/core/user_file.h"
#include "ravelnook/version.h"

namespace {

constexpr const char* kUsage =
    "usage: ravelnook publish [FILE] [--watch]\n"
    "       ravelnook [LINK…]\n"
    "       ravelnook --help | --version\n"
    "\n"
    "publish  checks FILE (by default ${XDG_CONFIG_HOME:-~/.config}/ravelnook/menu.json) as\n"
    "         ravelnook-menu check does, plus its actions, and when it is valid publishes\n"
    "         its menu to the file manager (the preference domain local.ravelnook), with a\n"
    "         link token the first time. --watch publishes it again on every save.\n"
    "LINK     a ravelnook://click link from the menu: its action is run. With no LINK,\n"
    "         the settings window opens.\n"
    "\n"
    "  --watch     (publish) publishes again whenever FILE is saved\n"
    "  --help      prints this text\n"
    "  --version   prints the version\n"
    "\n"
    "Exit status: 0 done, 1 refused, invalid or failed, 2 usage or unreadable file.\n";

int publish(const std::vector<std::string>& arguments) {
  std::optional<std::string> file;
  bool watch = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == "--watch") {
      watch = true;
    } else if (arguments[i] == "--help" || arguments[i] == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (!arguments[i].starts_with('-') && !file) {
      file = arguments[i];
    } else {
      std::cerr << "ravelnook: unexpected " << arguments[i] << "\n" << kUsage;
      return 2;
    }
  }
  const auto environment = ravelnook::linuxplatform::Environment::fromProcess();
  return ravelnook::companion::publishCommand(
      environment, file.value_or(ravelnook::companion::userFilePath(environment.configHome)),
      watch);
}

// GTK only where a display is there to be opened; otherwise GIO alone, so
// that links are still handled on a console.
bool haveDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0')) return false;
  return gtk_init_check();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (!arguments.empty() && arguments.front() == "publish") return publish(arguments);
  if (!arguments.empty() && (arguments.front() == "--help" || arguments.front() == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (arguments.size() == 1 && arguments.front() == "--version") {
    std::cout << "ravelnook " RAVELNOOK_VERSION "\n";
    return 0;
  }
  return ravelnook::companion::runApplication(argc, argv, haveDisplay());
}
