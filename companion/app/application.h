// The ravelnook application: GApplication "local.ravelnook", started by the
// desktop (over D-Bus, DBusActivatable) or from a command line, handling
// each link it is opened with.
#pragma once

namespace ravelnook::companion {

// Runs the application on the process's arguments and returns the exit
// status: with no session bus the links are handled in this process, and
// the status is 0 when every action ran and 1 when one was refused or
// failed. `graphical` picks GTK (a display is there) or GIO alone.
int runApplication(int argc, char** argv, bool graphical);

}  // namespace ravelnook::companion
