/*
 * Asks one extension process for menus and sends it the clicks made on them. Every message passes
 * through exchange(), which notes the deadline, logs the change between failing and answering, and
 * forgets what was known of the process after a failure. menuItems() learns the monitored
 * directories first, then serveMenu() fetches the menu, and the items built from it keep their
 * request. A click returns through that request; if another was served since, the menu is fetched
 * again and the item's title compared before the click goes out.
 */
#include "host/nautilus/extension_host.h"

#include <glib.h>

#include "host/nautilus/link_opener.h"
#include "host/nautilus/menu_items.h"

namespace ravelnook::nautilus {
namespace {

using Outcome = host::Exchange::Outcome;

// The switch has no default, so a compiler can warn when an Outcome is added without a text.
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

// The clicks of the items one reply built go back with the request that
// built them. Holds the host weakly: items may outlive the module.
class RequestClicks final : public ClickTarget {
 public:
  RequestClicks(std::weak_ptr<ExtensionHost> host, std::shared_ptr<const MenuRequest> request)
      : host_(std::move(host)), request_(std::move(request)) {}

  void clicked(long long tag, const std::string& title) override {
    // A click after the host is gone does nothing. The locked pointer also keeps the host alive
    // until click() returns.
    if (auto host = host_.lock()) host->click(request_, tag, title);
  }

 private:
  std::weak_ptr<ExtensionHost> host_;
  std::shared_ptr<const MenuRequest> request_;
};

void addCommonFields(nlohmann::json& json, const MenuContext& context) {
  if (context.kind == kMenuForItems) json["selection"] = context.selection;
  if (context.target) json["target"] = *context.target;
}

// Any "error" key makes the reply a refusal, whatever its value: a text is returned as it is,
// anything else as JSON, so a null gives the text "null".
std::optional<std::string> errorOf(const nlohmann::json& reply) {
  auto error = reply.find("error");
  if (error == reply.end()) return std::nullopt;
  return error->is_string() ? error->get<std::string>() : error->dump();
}

}  // namespace

nlohmann::json MenuRequest::toJson() const {
  nlohmann::json json{{"op", "menu"}, {"kind", context.kind}};
  addCommonFields(json, context);
  if (appearance) json["appearance"] = *appearance;
  return json;
}

// Repeats the selection and target of the menu request but neither its kind nor its appearance.
nlohmann::json MenuRequest::clickJson(long long tag) const {
  nlohmann::json json{{"op", "click"}, {"tag", tag}};
  addCommonFields(json, context);
  return json;
}

ExtensionHost::ExtensionHost(HostOptions options)
    : options_(std::move(options)),
      connection_(host::ConnectionOptions{options_.executable, {}, {}, options_.menuTimeout}) {}

GList* ExtensionHost::menuItems(const MenuContext& context) {
  if (!connection_.running()) forgetProcess();
  if (!knowDirectories() || !isMonitored(context, *directories_)) return nullptr;
  auto request = std::make_shared<MenuRequest>(MenuRequest{context, appearance_.name()});
  // A process that has served menus but ended since, while idle, is only
  // noticed now: start a new one at once rather than leave this menu empty.
  // One that never served a menu is not retried, so a crashing extension
  // costs one start per request.
  const bool servedBefore = lastServed_ != nullptr;
  Outcome outcome = Outcome::kReply;
  std::optional<nlohmann::json> menu = serveMenu(request, options_.menuTimeout, &outcome);
  // The failed exchange has already forgotten the process, so knowDirectories() asks the new one
  // before the menu is requested again. A timeout is not retried, as that would hold up the file
  // manager a second time.
  if (!menu && outcome == Outcome::kDied && servedBefore && knowDirectories()) {
    menu = serveMenu(request, options_.menuTimeout);
  }
  if (!menu) return nullptr;
  // weak_from_this() only yields a live host if a shared_ptr owns this object; otherwise the
  // clicks of these items would go nowhere.
  GList* items = makeMenuItems(*menu, std::make_shared<RequestClicks>(weak_from_this(), request));
  // Building the items counts against the request's time, as reading the
  // reply did: the file manager is waiting on its main thread.
  if (std::chrono::steady_clock::now() >= lastDeadline_) {
    g_list_free_full(items, g_object_unref);
    g_message("the extension's menu took too long to build; it is not shown");
    return nullptr;
  }
  return items;
}

void ExtensionHost::click(const std::shared_ptr<const MenuRequest>& request, long long tag,
                          const std::string& title) {
  if (!connection_.running()) forgetProcess();
  // Compares the pointers, not the contents. With menu A shown and B served after it, a click in A
  // sends A again, which makes A the last served, so a second click in A goes straight out. After
  // a restart lastServed_ is null and the menu is always asked for first.
  if (lastServed_ != request) {
    // The menu and the click each get the whole clickTimeout: with the default 1000 ms this path
    // can take about two seconds.
    std::optional<nlohmann::json> menu = serveMenu(request, options_.clickTimeout);
    if (!menu) {
      g_message("the click is dropped: the menu could not be asked for again");
      return;
    }
    if (titleOfTag(*menu, tag) != title) {
      g_message("the click is dropped: the menu has changed since it was shown");
      return;
    }
  }
  host::Exchange reply = exchange(request->clickJson(tag), options_.clickTimeout);
  // Links the extension asked for before anything went wrong are still opened.
  for (const host::OpenLine& open : reply.opens) openLink(open.url, open.activates);
  if (reply.ok()) {
    if (auto error = errorOf(reply.reply))
      g_message("the extension refused a click: %s", error->c_str());
  }
}

host::Exchange ExtensionHost::exchange(nlohmann::json request, std::chrono::milliseconds timeout) {
  host::Exchange result = connection_.send(std::move(request), timeout);
  // Taken from failed exchanges too. After a retry, menuItems() therefore measures against the
  // second request's deadline.
  lastDeadline_ = result.deadline;
  if (auto notice = host::droppedLinksNotice(result)) g_warning("%s", notice->c_str());
  if (!result.ok()) {
    // Done for every failure, a timeout included, so the next menu request starts by asking for
    // the directories again.
    forgetProcess();
    if (!failing_) {
      g_message("the extension %s (%s); menus stay empty until it answers again",
                describe(result.outcome), result.error.c_str());
    }
    failing_ = true;
  } else if (failing_) {
    g_message("the extension answers again");
    failing_ = false;
  }
  return result;
}

void ExtensionHost::forgetProcess() {
  directories_.reset();
  lastServed_.reset();
}

bool ExtensionHost::knowDirectories() {
  if (directories_) return true;
  host::Exchange reply = exchange({{"op", "directories"}}, options_.startTimeout);
  if (!reply.ok()) return false;
  std::vector<std::string> directories;
  auto urls = reply.reply.find("directoryURLs");
  if (urls != reply.reply.end() && urls->is_array()) {
    for (const nlohmann::json& url : *urls) {
      if (!url.is_string()) continue;
      if (auto path = pathOfFileUrl(url.get<std::string>())) directories.push_back(*path);
    }
  } else {
    g_message("the extension named no monitored directories; it gets no menu requests");
  }
  // An empty list still counts as known: nothing is monitored then, and the process is not asked
  // again until it is forgotten.
  directories_ = std::move(directories);
  return true;
}

std::optional<nlohmann::json> ExtensionHost::serveMenu(
    const std::shared_ptr<const MenuRequest>& request, std::chrono::milliseconds timeout,
    Outcome* outcome) {
  host::Exchange reply = exchange(request->toJson(), timeout);
  // Set before the reply is looked at, so a refusal or a reply without a menu reads as kReply and
  // is not retried.
  if (outcome != nullptr) *outcome = reply.outcome;
  if (!reply.ok()) return std::nullopt;
  if (auto error = errorOf(reply.reply)) {
    g_message("the extension refused a menu request: %s", error->c_str());
    return std::nullopt;
  }
  auto menu = reply.reply.find("menu");
  if (menu == reply.reply.end() || !menu->is_object()) {
    g_message("the extension's menu reply holds no menu");
    return std::nullopt;
  }
  // Set only once a usable menu has arrived, because click() takes it to mean that this request's
  // tags are the current ones.
  lastServed_ = request;
  return *menu;
}

}  // namespace ravelnook::nautilus
