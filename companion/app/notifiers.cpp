#include "companion/app/notifiers.h"

#include <cstdio>
#include <string>

namespace ravelnook::companion {
namespace {

// A notice on one line: line breaks inside become spaces.
std::string oneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

}  // namespace

void DesktopNotifier::notify(const Notice& notice) {
  // D-Bus carries only UTF-8; a path in a notice may hold any bytes.
  g_autofree char* title = g_utf8_make_valid(notice.title.c_str(), -1);
  g_autofree char* body = g_utf8_make_valid(notice.body.c_str(), -1);
  g_autoptr(GNotification) notification = g_notification_new(title);
  g_notification_set_body(notification, body);
  g_notification_set_priority(
      notification, notice.failure ? G_NOTIFICATION_PRIORITY_HIGH : G_NOTIFICATION_PRIORITY_NORMAL);
  g_application_send_notification(application_, nullptr, notification);
}

void TerminalNotifier::notify(const Notice& notice) {
  const std::string line =
      "ravelnook: " + oneLine(notice.title) + ": " + oneLine(notice.body) + "\n";
  std::FILE* stream = notice.failure ? stderr : stdout;
  std::fputs(line.c_str(), stream);
  std::fflush(stream);
}

void ChoosingNotifier::notify(const Notice& notice) {
  // Without a bus GLib cannot send a notification and only complains.
  if (g_application_get_dbus_connection(application_) != nullptr) {
    desktop_.notify(notice);
  } else {
    terminal_.notify(notice);
  }
}

}  // namespace ravelnook::companion
