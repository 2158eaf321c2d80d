// The extension process behind a queue of exchanges that never blocks the
// file manager's main thread: one exchange at a time over the connection,
// the others waiting in order. An exchange makes progress when its pipe is
// ready (a watch on the main loop) or while a caller waits briefly for it.
// Main thread only.
#pragma once

#include <glib.h>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "host/client/extension_connection.h"

namespace ravelnook::host::core {

struct Job final {
  // What the request asks for: its reply must answer that.
  RequestKind kind = RequestKind::kMenu;
  // Asked when the job reaches the front of the queue; false drops it
  // unsent (its `done` is not called). Empty: always wanted.
  std::function<bool()> stillWanted;
  // The request's members (see ExtensionConnection::begin), encoded only
  // when the job is sent.
  std::function<std::string()> encode;
  std::chrono::milliseconds timeout{1000};
  // Called once with how the exchange ended, on the main thread.
  std::function<void(Exchange)> done;
};

class ExtensionChannel final {
 public:
  explicit ExtensionChannel(ConnectionOptions options);
  // Removes its main-loop sources; jobs still queued are dropped.
  ~ExtensionChannel();
  ExtensionChannel(const ExtensionChannel&) = delete;
  ExtensionChannel& operator=(const ExtensionChannel&) = delete;

  // Queues `job` behind the others; it is sent at once when none is under
  // way, or, when `later`, from the main loop's next idle moment (so that a
  // caller out of time does not also encode and send it).
  void enqueue(Job job, bool later = false);

  // Makes progress without the main loop, waiting on the pipe, until
  // `enough` holds, nothing is left to do, or `budget` has passed.
  void settle(std::chrono::milliseconds budget, const std::function<bool()>& enough);

  // Whether an exchange is under way or queued.
  bool busy() const { return current_.has_value() || !queue_.empty(); }
  // Whether an extension process is running now.
  bool running() const { return connection_.running(); }

 private:
  void startNext();
  // Advances the exchange under way; finishes it (and starts the next) when
  // it has ended, or waits on the main loop for what it needs next.
  void progress();
  void watch();
  void unwatch();
  static gboolean onFdReady(gint fd, GIOCondition condition, gpointer self);
  static gboolean onDeadline(gpointer self);
  static gboolean onIdle(gpointer self);

  ExtensionConnection connection_;
  std::deque<Job> queue_;
  std::optional<Job> current_;
  guint fdSource_ = 0;
  guint timeoutSource_ = 0;
  guint idleSource_ = 0;
};

}  // namespace ravelnook::host::core
