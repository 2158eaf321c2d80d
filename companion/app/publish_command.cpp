/*
 * Publishes the user's menu file once, or keeps publishing it from a GLib main loop while its
 * folder is watched. Folder events pass through onFolderChanged(), which filters them and starts a
 * short timer; the timer runs republish(), which calls publishOnce() again. The callbacks share
 * one Watch that lives on publishCommand()'s stack, so none of them may run after that function
 * returns.
 */
#include "companion/app/publish_command.h"

#include <gio/gio.h>
#include <glib-unix.h>

#include <iostream>

#include "companion/core/publish.h"
#include "companion/system/file_sources.h"

namespace ravelnook::companion {
namespace {

constexpr int kPublished = 0;
constexpr int kNotPublished = 1;
constexpr int kUnreadable = 2;

// Reads the file afresh on each call. The check's report goes to standard output, while a read or
// write problem goes to standard error.
int publishOnce(const linuxplatform::Environment& environment, const std::string& file) {
  std::string bytes;
  if (platform::Status status = readUserFile(file, &bytes); !status.ok()) {
    std::cerr << "ravelnook: " << status.message() << "\n";
    return kUnreadable;
  }
  auto symbols = linuxplatform::makeSymbolImages(environment);
  const PublishOutcome outcome =
      publishUserFile({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, file,
                      environment.defaultsFolder(), symbols.get());
  std::cout << outcome.report;
  if (!outcome.problem.empty()) {
    std::cerr << "ravelnook: cannot publish: " << outcome.problem << "\n";
    return kNotPublished;
  }
  // No problem was named, but nothing was published either: the report printed above is the
  // explanation.
  if (!outcome.published) return kNotPublished;
  std::cout << "Published to " << environment.defaultsFolder() << "/local.ravelnook.plist"
            << (outcome.tokenCreated ? ", with a new link token" : "") << ".\n";
  std::cout.flush();
  return kPublished;
}

struct Watch final {
  const linuxplatform::Environment* environment;
  std::string file;
  std::string basename;
  guint pending = 0;
  GMainLoop* loop = nullptr;
};

gboolean republish(gpointer data) {
  auto* watch = static_cast<Watch*>(data);
  // Returning G_SOURCE_REMOVE destroys this timer, so its id is forgotten first; otherwise the
  // next event would try to remove a source that is gone.
  watch->pending = 0;
  // The status is dropped on purpose of the loop: an invalid save prints its report and the watch
  // goes on.
  publishOnce(*watch->environment, watch->file);
  return G_SOURCE_REMOVE;
}

// Editors save by writing in place or by renaming a new file over the old
// one, so the folder is watched and events about the file's name count.
void onFolderChanged(GFileMonitor*, GFile* changed, GFile* other, GFileMonitorEvent event,
                     gpointer data) {
  auto* watch = static_cast<Watch*>(data);
  // A rename within the folder names the new name second.
  GFile* named = event == G_FILE_MONITOR_EVENT_RENAMED && other != nullptr ? other : changed;
  g_autofree char* name = g_file_get_basename(named);
  if (name == nullptr || watch->basename != name) return;
  switch (event) {
    case G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT:
    case G_FILE_MONITOR_EVENT_CREATED:
    case G_FILE_MONITOR_EVENT_RENAMED:
    case G_FILE_MONITOR_EVENT_MOVED_IN:
      break;
    default:
      return;
  }
  // One save is often several events: publish once they have settled.
  if (watch->pending != 0) g_source_remove(watch->pending);
  // Each event restarts the 150 ms wait: events at 0, 50 and 120 ms give one publish at about 270
  // ms.
  watch->pending = g_timeout_add(150, republish, watch);
}

gboolean stop(gpointer data) {
  g_main_loop_quit(static_cast<GMainLoop*>(data));
  return G_SOURCE_REMOVE;
}

}  // namespace

int publishCommand(const linuxplatform::Environment& environment, const std::string& file,
                   bool watch) {
  if (!watch) return publishOnce(environment, file);

  // The folder is watched before the first publish, so a save made while
  // that runs is published too.
  Watch state;
  state.environment = &environment;
  state.file = file;
  g_autoptr(GFile) target = g_file_new_for_path(file.c_str());
  g_autoptr(GFile) folder = g_file_get_parent(target);
  g_autofree char* basename = g_file_get_basename(target);
  state.basename = basename;
  g_autoptr(GError) error = nullptr;
  g_autoptr(GFileMonitor) monitor =
      g_file_monitor_directory(folder, G_FILE_MONITOR_WATCH_MOVES, nullptr, &error);
  if (monitor == nullptr) {
    std::cerr << "ravelnook: cannot watch " << file << ": " << error->message << "\n";
    return kUnreadable;
  }
  g_signal_connect(monitor, "changed", G_CALLBACK(onFolderChanged), &state);
  state.loop = g_main_loop_new(nullptr, FALSE);
  // GLib runs these handlers from the main loop, so a Ctrl+C during the first publish takes effect
  // once the loop starts.
  g_unix_signal_add(SIGINT, stop, state.loop);
  g_unix_signal_add(SIGTERM, stop, state.loop);
  publishOnce(environment, file);
  std::cout << "Watching " << file << "; every save publishes it again (Ctrl+C ends).\n";
  std::cout.flush();
  g_main_loop_run(state.loop);
  g_main_loop_unref(state.loop);
  // A timer still waiting points at state, which is about to go; a save made in the last 150 ms is
  // therefore not published.
  if (state.pending != 0) g_source_remove(state.pending);
  return kPublished;
}

}  // namespace ravelnook::companion
