/*
 * Shows a desktop notification over the session bus as a chain of asynchronous steps:
 * notifyDesktop() asks for the bus, connected() sends the Notify call, and shown() collects the
 * answer. The texts travel between the first two in a heap-allocated Notification. A failure to
 * get the bus or to make the call is logged and ends the chain.
 */
#include "host/core/desktop_notification.h"

#include <gio/gio.h>

#include <memory>

namespace ravelnook::host::core {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

struct Notification final {
  std::string summary;
  std::string body;
};

void shown(GObject* source, GAsyncResult* result, gpointer /*data*/) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GVariant) reply =
      g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply == nullptr) g_message("the desktop could not show a notification: %s", error->message);
}

void connected(GObject* /*source*/, GAsyncResult* result, gpointer data) {
  // Takes ownership at once, so the early return below frees the texts too.
  std::unique_ptr<Notification> notification(static_cast<Notification*>(data));
  g_autoptr(GError) error = nullptr;
  g_autoptr(GDBusConnection) bus = g_bus_get_finish(result, &error);
  if (bus == nullptr) {
    g_message("no session bus to show a notification on: %s", error->message);
    return;
  }
  // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout)
  GVariant* parameters = g_variant_new("(susssasa{sv}i)", "RavelNook", 0u, "dialog-warning",
                                       notification->summary.c_str(), notification->body.c_str(),
                                       nullptr, nullptr, -1);
  // The strings were copied into parameters, whose floating reference this call consumes, so the
  // texts need not outlive connected(). The null arrays are sent empty, and the expiry of -1
  // leaves the duration to the service.
  g_dbus_connection_call(bus, kService, kPath, kService, "Notify", parameters,
                         G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, shown,
                         nullptr);
}

}  // namespace

void notifyDesktop(const std::string& summary, const std::string& body) {
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, connected, new Notification{summary, body});
}

}  // namespace ravelnook::host::core
