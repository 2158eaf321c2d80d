// Telling the user: desktop notifications through the session bus, or the
// terminal when there is none.
#pragma once

#include <gio/gio.h>

#include "companion/core/seams.h"

namespace ravelnook::companion {

// GNotification, sent through `application`'s session bus.
class DesktopNotifier final : public Notifier {
 public:
  explicit DesktopNotifier(GApplication* application) : application_(application) {}
  void notify(const Notice& notice) override;

 private:
  GApplication* application_;  // not owned; outlives the notifier
};

// One line per notice: failures on standard error, reports on standard
// output, both as "ravelnook: TITLE: BODY".
class TerminalNotifier final : public Notifier {
 public:
  void notify(const Notice& notice) override;
};

// The desktop when `application` has a session bus, else the terminal.
class ChoosingNotifier final : public Notifier {
 public:
  explicit ChoosingNotifier(GApplication* application)
      : application_(application), desktop_(application) {}
  void notify(const Notice& notice) override;

 private:
  GApplication* application_;
  DesktopNotifier desktop_;
  TerminalNotifier terminal_;
};

}  // namespace ravelnook::companion
