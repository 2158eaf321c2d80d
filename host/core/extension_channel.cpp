/*
 * Runs queued jobs one after another over a single connection from GLib's main loop. startNext()
 * moves a job into current_ and progress() advances it; while it is unfinished, watch() arms a
 * source for the pipe and one for the deadline, and either leads back to progress(). When the
 * exchange ends, the job's callback runs and the next job starts. settle() drives the same steps
 * with poll() for a caller that waits.
 */
#include "host/core/extension_channel.h"

#include <glib-unix.h>
#include <poll.h>

#include <algorithm>

namespace ravelnook::host::core {
namespace {

using Clock = std::chrono::steady_clock;

int millisecondsUntil(Clock::time_point deadline) {
  // Rounding up makes 0.3 ms wait 1 ms rather than spin on 0. A past deadline gives 0, and the cap
  // of 1 << 30 keeps the result, and the millisecond watch() adds, within int.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::clamp<long long>(left.count(), 0, 1 << 30));
}

}  // namespace

ExtensionChannel::ExtensionChannel(ConnectionOptions options) : connection_(std::move(options)) {}

ExtensionChannel::~ExtensionChannel() {
  // The sources hold a bare pointer to this object, so they must be removed before it is gone.
  unwatch();
  if (idleSource_ != 0) g_source_remove(idleSource_);
}

void ExtensionChannel::enqueue(Job job, bool later) {
  queue_.push_back(std::move(job));
  if (!later) {
    startNext();
  } else if (idleSource_ == 0) {
    idleSource_ = g_idle_add(&ExtensionChannel::onIdle, this);
  }
}

gboolean ExtensionChannel::onIdle(gpointer self) {
  auto* channel = static_cast<ExtensionChannel*>(self);
  // Cleared before startNext(), since a callback run from there may queue another later job, which
  // then needs a fresh idle source.
  channel->idleSource_ = 0;
  channel->startNext();
  return G_SOURCE_REMOVE;
}

void ExtensionChannel::startNext() {
  while (!current_ && !queue_.empty()) {
    Job job = std::move(queue_.front());
    queue_.pop_front();
    if (job.stillWanted && !job.stillWanted()) continue;
    connection_.begin(job.kind, job.encode ? job.encode() : std::string(), job.timeout);
    // progress() returns at once while current_ is empty, so the job is stored first.
    current_ = std::move(job);
    progress();
  }
}

void ExtensionChannel::progress() {
  if (!current_) return;
  std::optional<Exchange> ended = connection_.advance();
  if (!ended) {
    watch();
    return;
  }
  unwatch();
  Job job = std::move(*current_);
  current_.reset();
  // `done` may queue more jobs; they start after it, in order.
  if (job.done) job.done(std::move(*ended));
  startNext();
}

void ExtensionChannel::settle(std::chrono::milliseconds budget,
                              const std::function<bool()>& enough) {
  const auto end = Clock::now() + budget;
  startNext();  // what was queued for later is due now
  while (current_ && !enough()) {
    const ExtensionConnection::Wait wait = connection_.waiting();
    const auto until = std::min(end, wait.deadline);
    if (wait.fd >= 0) {
      pollfd p{wait.fd, static_cast<short>(wait.forWriting ? POLLOUT : POLLIN), 0};
      poll(&p, 1, millisecondsUntil(until));
    }
    progress();
    // Tested after the round, so even a zero budget polls and advances once; an exchange still
    // unfinished stays watched by the main loop.
    if (Clock::now() >= end) break;
  }
}

void ExtensionChannel::watch() {
  unwatch();
  const ExtensionConnection::Wait wait = connection_.waiting();
  if (wait.fd >= 0) {
    const GIOCondition condition =
        static_cast<GIOCondition>((wait.forWriting ? G_IO_OUT : G_IO_IN) | G_IO_HUP | G_IO_ERR);
    fdSource_ = g_unix_fd_add(wait.fd, condition, &ExtensionChannel::onFdReady, this);
  }
  // One millisecond late, so that the exchange has surely passed its
  // deadline when woken.
  timeoutSource_ =
      g_timeout_add(millisecondsUntil(wait.deadline) + 1, &ExtensionChannel::onDeadline, this);
}

void ExtensionChannel::unwatch() {
  if (fdSource_ != 0) g_source_remove(fdSource_);
  if (timeoutSource_ != 0) g_source_remove(timeoutSource_);
  fdSource_ = timeoutSource_ = 0;
}

gboolean ExtensionChannel::onFdReady(gint /*fd*/, GIOCondition /*condition*/, gpointer self) {
  auto* channel = static_cast<ExtensionChannel*>(self);
  channel->fdSource_ = 0;  // removed by returning G_SOURCE_REMOVE
  channel->progress();
  return G_SOURCE_REMOVE;
}

gboolean ExtensionChannel::onDeadline(gpointer self) {
  auto* channel = static_cast<ExtensionChannel*>(self);
  // Zeroed before progress(), which may call unwatch() or store a new id here.
  channel->timeoutSource_ = 0;
  channel->progress();
  return G_SOURCE_REMOVE;
}

}  // namespace ravelnook::host::core
