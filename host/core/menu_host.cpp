#include "host/core/menu_host.h"

#include <glib.h>

#include "host/core/link_opener.h"
#include "host/core/request_line.h"

namespace ravelnook::host::core {
namespace {

using Outcome = Exchange::Outcome;
using Clock = std::chrono::steady_clock;

const char* describe(Outcome outcome) {
  switch (outcome) {
    case Outcome::kReply:
      return "answered";
    case Outcome::kTimedOut:
      return "did not answer in time";
    case Outcome::kDied:
      return "stopped";
    case Outcome::kFailedToStart:
      return "could not be started";
    case Outcome::kProtocolError:
      return "broke the protocol";
  }
  return "failed";
}

std::optional<std::string> errorOf(const nlohmann::json& reply) {
  auto error = reply.find("error");
  if (error == reply.end()) return std::nullopt;
  return error->is_string() ? error->get<std::string>() : error->dump();
}

// The menu of a menu reply; none (logged) for a refusal or a reply without one.
std::optional<nlohmann::json> menuOf(nlohmann::json& reply) {
  if (auto error = errorOf(reply)) {
    g_message("the extension refused a menu request: %s", error->c_str());
    return std::nullopt;
  }
  auto menu = reply.find("menu");
  if (menu == reply.end() || !menu->is_object()) {
    g_message("the extension's menu reply holds no menu");
    return std::nullopt;
  }
  return std::move(*menu);
}

// A request for a large selection holds a hundred thousand strings: it is
// let go from an idle callback, not while the file manager waits for an
// answer.
constexpr std::size_t kReleasedLater = 1000;

gboolean deleteRequest(gpointer request) {
  delete static_cast<const MenuRequest*>(request);
  return G_SOURCE_REMOVE;
}

void releaseRequest(const MenuRequest* request) {
  if (request->context.selection.size() < kReleasedLater) {
    delete request;
  } else {
    g_idle_add_full(G_PRIORITY_LOW, deleteRequest, const_cast<MenuRequest*>(request), nullptr);
  }
}

bool sameAsk(const MenuRequest& a, const MenuRequest& b) {
  // A selection can hold a hundred thousand URLs: the same request is not
  // compared with itself.
  return &a == &b || (a.context == b.context && a.appearance == b.appearance);
}

// The clicks of the entries one reply built go back with the request that
// built them. Holds the host weakly: entries may outlive the module.
class RequestClicks final : public ClickTarget {
 public:
  RequestClicks(std::weak_ptr<MenuHost> host, std::shared_ptr<const MenuRequest> request)
      : host_(std::move(host)), request_(std::move(request)) {}

  void clicked(long long tag, const std::string& title) override {
    if (auto host = host_.lock()) host->click(request_, tag, title);
  }

 private:
  std::weak_ptr<MenuHost> host_;
  std::shared_ptr<const MenuRequest> request_;
};

}  // namespace

MenuHost::MenuHost(HostOptions options)
    : options_(std::move(options)),
      channel_(ConnectionOptions{options_.executable, {}, {}, options_.menuTimeout}),
      appearance_(options_.appearance ? options_.appearance
                                      : std::make_shared<const DesktopAppearance>()) {}

void MenuHost::setMenuReady(std::function<void(std::uint64_t)> menuReady) {
  menuReady_ = std::move(menuReady);
}

std::optional<DisplayMenu> MenuHost::menuFor(MenuContext context, std::chrono::milliseconds wait,
                                             Clock::time_point asked) {
  if (!channel_.busy() && !channel_.running()) forgetProcess();
  auto request = std::shared_ptr<const MenuRequest>(
      new MenuRequest{std::move(context), appearance_->name()}, releaseRequest);
  Slot& slot = slotFor(request->context.kind);
  if (slot.answered && sameAsk(*slot.answered, *request)) {
    slot.wanted = slot.answered;
    const bool asking = slot.asking && sameAsk(*slot.asking, *request);
    const auto now = Clock::now();
    if (!slot.shownAt) {
      slot.shownAt = now;
    } else if (!asking && now - *slot.shownAt >= options_.refreshAfter) {
      ask(request, false);
    }
    g_debug("menu of kind %" G_GUINT64_FORMAT " answered from the finished reply",
            request->context.kind);
    return display(slot.answered, slot.menu);
  }
  slot.wanted = request;
  // Asked already by an earlier call whose answer has not come: wait for that.
  const bool askedBefore = slot.asking && sameAsk(*slot.asking, *request);
  const std::shared_ptr<const MenuRequest> awaited = askedBefore ? slot.asking : request;
  waitingFor_ = awaited;
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(asked + wait - Clock::now());
  // Out of time already (a large selection took it to gather): the request
  // is encoded and sent from the main loop, after this question.
  g_debug("the question for %zu items took %.1f ms to gather", request->context.selection.size(),
          std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
  if (!askedBefore) ask(request, false, left.count() <= 0);
  if (slot.answered != awaited && slot.asking == awaited && left.count() > 0) {
    channel_.settle(left, [&slot, &awaited] { return slot.answered == awaited; });
  }
  waitingFor_.reset();
  if (slot.answered != awaited) return std::nullopt;
  slot.shownAt = Clock::now();
  return display(awaited, slot.menu);
}

void MenuHost::noMenuFor(std::uint64_t kind) { slotFor(kind).wanted.reset(); }

void MenuHost::ask(const std::shared_ptr<const MenuRequest>& request, bool retry, bool later) {
  g_debug("asking for the menu of kind %" G_GUINT64_FORMAT " (%zu items)", request->context.kind,
          request->context.selection.size());
  slotFor(request->context.kind).asking = request;
  knowDirectories();
  auto servedBefore = std::make_shared<bool>(false);
  // The jobs live in channel_, a member: `this` outlives them.
  channel_.enqueue(
      Job{
          .stillWanted =
              [this, request, retry, servedBefore] {
                Slot& slot = slotFor(request->context.kind);
                const bool current = slot.wanted && sameAsk(*slot.wanted, *request);
                if (current && !directories_ && !retry) {
                  // The process ended before it named its directories: ask a
                  // new one, once.
                  ask(request, true);
                  return false;
                }
                if (!current || !directories_ || !isMonitored(request->context, *directories_)) {
                  if (slot.asking == request) slot.asking.reset();
                  return false;
                }
                *servedBefore = lastServed_ != nullptr;
                return true;
              },
          .encode = [request] { return menuRequestMembers(request->context, request->appearance); },
          .timeout = options_.menuTimeout,
          .done =
              [this, request, retry, servedBefore](Exchange exchange) {
                Slot& slot = slotFor(request->context.kind);
                if (slot.asking == request) slot.asking.reset();
                if (!accepted(exchange)) {
                  // A process that served menus and ended since, while idle, is
                  // only noticed now: ask a new one at once rather than leave
                  // this menu empty. One that never served a menu is not
                  // retried, so a crashing extension costs one start per request.
                  if (exchange.outcome == Outcome::kDied && *servedBefore && !retry) {
                    ask(request, true);
                  }
                  return;
                }
                std::optional<nlohmann::json> menu = menuOf(exchange.reply);
                if (!menu) return;
                lastServed_ = request;
                answered(request, std::move(*menu));
              },
      },
      later);
}

void MenuHost::answered(const std::shared_ptr<const MenuRequest>& request, nlohmann::json menu) {
  Slot& slot = slotFor(request->context.kind);
  // A reply for a selection that is no longer the current one is dropped.
  if (!slot.wanted || !sameAsk(*slot.wanted, *request)) return;
  const bool unchanged = slot.answered && sameAsk(*slot.answered, *request) && slot.menu == menu;
  slot.wanted = slot.answered = request;
  slot.menu = std::move(menu);
  slot.shownAt.reset();
  if (unchanged || waitingFor_ == request) return;
  g_debug("the reply for the menu of kind %" G_GUINT64_FORMAT " (%zu items) came late: announced",
          request->context.kind, request->context.selection.size());
  if (menuReady_) menuReady_(request->context.kind);
}

void MenuHost::click(const std::shared_ptr<const MenuRequest>& request, long long tag,
                     const std::string& title) {
  auto dropped = std::make_shared<bool>(false);
  channel_.enqueue(Job{
      .stillWanted = [this, request] { return lastServed_ != request; },
      .encode = [request] { return menuRequestMembers(request->context, request->appearance); },
      .timeout = options_.clickTimeout,
      .done =
          [this, request, tag, title, dropped](Exchange exchange) {
            std::optional<nlohmann::json> menu;
            if (accepted(exchange)) menu = menuOf(exchange.reply);
            if (!menu) {
              *dropped = true;
              g_message("the click is dropped: the menu could not be asked for again");
              return;
            }
            lastServed_ = request;
            if (titleOfTag(*menu, tag) != title) {
              *dropped = true;
              g_message("the click is dropped: the menu has changed since it was shown");
            }
            // A newer reply for what may still be the current selection.
            answered(request, std::move(*menu));
          },
  });
  channel_.enqueue(Job{
      .kind = RequestKind::kClick,
      .stillWanted = [dropped] { return !*dropped; },
      .encode = [request, tag] { return clickRequestMembers(request->context, tag); },
      .timeout = options_.clickTimeout,
      .done =
          [this](Exchange exchange) {
            const bool ok = accepted(exchange);
            // Links the extension asked for before anything went wrong are
            // still opened.
            for (const OpenLine& open : exchange.opens) openLink(open.url, open.activates);
            if (!ok) return;
            if (auto error = errorOf(exchange.reply)) {
              g_message("the extension refused a click: %s", error->c_str());
            }
          },
  });
}

void MenuHost::settle(std::chrono::milliseconds budget) {
  channel_.settle(budget, [] { return false; });
}

void MenuHost::knowDirectories() {
  if (directories_ || askingDirectories_) return;
  askingDirectories_ = true;
  channel_.enqueue(Job{
      .kind = RequestKind::kDirectories,
      .stillWanted = {},
      .encode = [] { return std::string("\"op\":\"directories\""); },
      .timeout = options_.startTimeout,
      .done =
          [this](Exchange exchange) {
            askingDirectories_ = false;
            if (!accepted(exchange)) return;
            std::vector<std::string> directories;
            auto urls = exchange.reply.find("directoryURLs");
            if (urls != exchange.reply.end() && urls->is_array()) {
              for (const nlohmann::json& url : *urls) {
                if (!url.is_string()) continue;
                if (auto path = pathOfFileUrl(url.get<std::string>())) {
                  directories.push_back(*path);
                }
              }
            } else {
              g_message("the extension named no monitored directories; it gets no menu requests");
            }
            directories_ = std::move(directories);
          },
  });
}

bool MenuHost::accepted(const Exchange& exchange) {
  if (auto notice = droppedLinksNotice(exchange)) g_warning("%s", notice->c_str());
  if (!exchange.ok()) {
    forgetProcess();
    if (!failing_) {
      g_message("the extension %s (%s); menus stay empty until it answers again",
                describe(exchange.outcome), exchange.error.c_str());
    }
    failing_ = true;
    return false;
  }
  if (failing_) {
    g_message("the extension answers again");
    failing_ = false;
  }
  return true;
}

void MenuHost::forgetProcess() {
  directories_.reset();
  lastServed_.reset();
}

DisplayMenu MenuHost::display(const std::shared_ptr<const MenuRequest>& request,
                              const nlohmann::json& menu) {
  return DisplayMenu{layoutMenu(menu), std::make_shared<RequestClicks>(weak_from_this(), request)};
}

}  // namespace ravelnook::host::core
