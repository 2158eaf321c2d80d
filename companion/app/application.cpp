#include "companion/app/application.h"

#include <gtk/gtk.h>

#include <memory>

#include "companion/app/notifiers.h"
#include "companion/app/settings_window.h"
#include "companion/core/link_handler.h"
#include "companion/core/user_file.h"
#include "companion/system/file_sources.h"
#include "companion/system/run_log_file.h"
#include "companion/system/subprocess_runner.h"
#include "companion/system/xattr_mark_remover.h"

namespace ravelnook::companion {
namespace {

constexpr const char* kApplicationId = "local.ravelnook";
// How long an idle instance started for a link stays, so the next click
// finds it running.
constexpr guint kInactivityTimeoutMs = 10000;

// Every real part, owned here for the life of the application.
struct Companion final {
  explicit Companion(GApplication* app, bool graphical)
      : application(app),
        environment(linuxplatform::Environment::fromProcess()),
        tokens(environment),
        actions(userFilePath(environment.configHome)),
        log(stateFolder()),
        notifier(app) {
    if (graphical) {
      settings = std::make_unique<SettingsWindow>(
          GTK_APPLICATION(app),
          SettingsPlaces{environment, userFilePath(environment.configHome), stateFolder()});
    } else {
      settings = std::make_unique<NoSettingsWindow>();
    }
    handler = std::make_unique<LinkHandler>(HandlerSeams{tokens, actions, runner, marks, *settings,
                                                         notifier, log, clock, environment.home});
  }

  GApplication* application;
  linuxplatform::Environment environment;
  DomainTokenSource tokens;
  UserFileSource actions;
  SubprocessRunner runner;
  XattrMarkRemover marks;
  RunLogFile log;
  SystemClock clock;
  ChoosingNotifier notifier;
  std::unique_ptr<SettingsPresenter> settings;
  std::unique_ptr<LinkHandler> handler;
  int status = 0;
};

void onOpen(GApplication* app, GFile** files, gint count, const gchar*, gpointer data) {
  auto* companion = static_cast<Companion*>(data);
  for (gint i = 0; i < count; ++i) {
    // The link exactly as it was opened; a file name or another scheme is
    // refused by the parser like any other malformed link.
    g_autofree char* link = g_file_get_uri(files[i]);
    g_application_hold(app);
    companion->handler->handle(link != nullptr ? link : "", [companion, app](bool succeeded) {
      if (!succeeded) companion->status = 1;
      g_application_release(app);
    });
  }
}

void onStartup(GApplication* app, gpointer) {
  // Alone in its process (no session bus), nobody else can send it a link:
  // it ends as soon as its work is done.
  if (g_application_get_dbus_connection(app) == nullptr)
    g_application_set_inactivity_timeout(app, 0);
}

void onActivate(GApplication*, gpointer data) {
  // Started with no link: the settings, when there is a display for them.
  auto* companion = static_cast<Companion*>(data);
  if (!companion->settings->present()) {
    companion->notifier.notify(Notice{
        "ravelnook", "no display for the settings; give a link, or see ravelnook --help", true});
    companion->status = 1;
  }
}

}  // namespace

int runApplication(int argc, char** argv, bool graphical) {
  g_set_application_name("RavelNook");
  const GApplicationFlags flags = G_APPLICATION_HANDLES_OPEN;
  g_autoptr(GApplication) app = graphical
                                    ? G_APPLICATION(gtk_application_new(kApplicationId, flags))
                                    : g_application_new(kApplicationId, flags);
  g_application_set_inactivity_timeout(app, kInactivityTimeoutMs);
  Companion companion(app, graphical);
  g_signal_connect(app, "startup", G_CALLBACK(onStartup), &companion);
  g_signal_connect(app, "open", G_CALLBACK(onOpen), &companion);
  g_signal_connect(app, "activate", G_CALLBACK(onActivate), &companion);
  const int status = g_application_run(app, argc, argv);
  return status != 0 ? status : companion.status;
}

}  // namespace ravelnook::companion
