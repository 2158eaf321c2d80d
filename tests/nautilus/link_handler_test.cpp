// The module on a desktop where no application handles ravelnook: links:
// the user is told once, with a desktop notification, not on every click.
// A private session bus (GTestDBus) carries a stand-in notification service.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "fake_file_info.h"
#include "menu_outline.h"
#include "module_loader.h"
#include "test_desktop.h"

namespace ravelnook::nautilus::testing {
namespace {

using ::testing::HasSubstr;

// GDBus checks the arguments of a call against this signature before the handler runs, which lets
// the handler read children 3 and 4 as strings without testing their types. Counting from 0, those
// are the summary and the body.
constexpr const char* kNotificationsXml =
    "<node><interface name='org.freedesktop.Notifications'>"
    "<method name='Notify'>"
    "<arg type='s' direction='in'/><arg type='u' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='as' direction='in'/>"
    "<arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
    "<arg type='u' direction='out'/>"
    "</method></interface></node>";

// Records the summary and body of every notification it is asked to show.
class NotificationService final {
 public:
  // Starting the test bus puts its address in the environment, so it has to come before
  // g_bus_get_sync, which would otherwise connect to the session bus of whoever runs the tests.
  // The object is registered before the name is requested: once a caller can find the name, the
  // object behind it is there.
  NotificationService() {
    bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(bus_);
    connection_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    node_ = g_dbus_node_info_new_for_xml(kNotificationsXml, nullptr);
    static const GDBusInterfaceVTable vtable = {&NotificationService::call, nullptr, nullptr, {}};
    g_dbus_connection_register_object(connection_, "/org/freedesktop/Notifications",
                                      node_->interfaces[0], &vtable, this, nullptr, nullptr);
    g_autoptr(GVariant) owned = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 0u), nullptr,
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  }
  // The connection is released first because g_test_dbus_down waits for the shared session
  // connection to go away, and a reference still held here would keep it alive.
  ~NotificationService() {
    g_dbus_node_info_unref(node_);
    g_object_unref(connection_);
    g_test_dbus_down(bus_);
    g_object_unref(bus_);
  }

  std::vector<std::pair<std::string, std::string>> shown;

 private:
  static void call(GDBusConnection*, const char*, const char*, const char*, const char*,
                   GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    const char* summary = nullptr;
    const char* body = nullptr;
    // The &s format lends pointers into the parameters instead of copying; emplace_back turns them
    // into strings of their own before the call ends.
    g_variant_get_child(parameters, 3, "&s", &summary);
    g_variant_get_child(parameters, 4, "&s", &body);
    static_cast<NotificationService*>(self)->shown.emplace_back(summary, body);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 1u));
  }

  GTestDBus* bus_;
  GDBusConnection* connection_;
  GDBusNodeInfo* node_;
};

void collectMessage(const gchar*, GLogLevelFlags, const gchar* message, gpointer messages) {
  static_cast<std::vector<std::string>*>(messages)->push_back(message);
}

TEST(LinkHandlerTest, WithoutAHandlerTheUserIsToldOnceWithANotification) {
  // Comes first so that the private bus is up before the module is loaded or asked for a menu.
  NotificationService notifications;
  TestDesktop& desktop = TestDesktop::get();
  LoadedModule& module = LoadedModule::get(MODULE_PATH);
  desktop.controlFake({{"mode", "menu"}});
  std::vector<std::string> warnings;
  const guint handler =
      g_log_set_handler("RavelNook", G_LOG_LEVEL_WARNING, collectMessage, &warnings);

  FileList files{newLocalFileInfo(desktop.makeFile("a.jpg"), false)};
  ItemList items(module.fileItemsWhenReady(files.get(), std::chrono::milliseconds(15000)));
  for (int click = 0; click < 3; ++click) ASSERT_TRUE(items.activate({"Compress__it"}));
  // Waits for both outcomes, three warnings and a notification, since either may arrive last. The
  // main loop must turn here because it also delivers the Notify call to the service above; the
  // iteration does not block, so the deadline holds.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while ((warnings.size() < 3 || notifications.shown.empty()) &&
         std::chrono::steady_clock::now() < end) {
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  LoadedModule::runFor(std::chrono::milliseconds(300));  // a second notice would be in by now
  // Removed before the assertions, which may leave the test early, because the handler keeps a
  // pointer to the local warnings.
  g_log_remove_handler("RavelNook", handler);

  ASSERT_EQ(notifications.shown.size(), 1u);
  EXPECT_EQ(notifications.shown[0].first, "RavelNook cannot open its links");
  EXPECT_THAT(notifications.shown[0].second, HasSubstr("x-scheme-handler/ravelnook"));
  ASSERT_EQ(warnings.size(), 3u) << "every click that opens nothing is logged";
  EXPECT_THAT(warnings[0], HasSubstr("no application is registered"));
}

}  // namespace
}  // namespace ravelnook::nautilus::testing
