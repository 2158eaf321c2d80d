// The file manager's side of the extension: one extension process, started
// when first needed and kept, asked for a menu on each request and told of
// each click. Runs on the file manager's main thread only.
#pragma once

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/client/extension_connection.h"
#include "host/nautilus/appearance.h"
#include "host/nautilus/selection.h"

namespace ravelnook::nautilus {

struct HostOptions final {
  std::string executable;
  // A menu request answered later than this yields no items: the file
  // manager asks on every selection change, on its main thread.
  std::chrono::milliseconds menuTimeout{250};
  // The first exchange with a new process also covers its start-up.
  std::chrono::milliseconds startTimeout{500};
  // A click is the user's explicit choice and may wait a little longer.
  std::chrono::milliseconds clickTimeout{1000};
};

// One menu request as it was sent; kept by the items built from its reply.
struct MenuRequest final {
  MenuContext context;
  std::optional<std::string> appearance;

  nlohmann::json toJson() const;
  nlohmann::json clickJson(long long tag) const;
};

class ExtensionHost final : public std::enable_shared_from_this<ExtensionHost> {
 public:
  explicit ExtensionHost(HostOptions options);

  // New menu items for `context` (a list the caller owns), or none: when the
  // folder is outside the extension's monitored directories, when the
  // extension does not answer in time or has died (it is restarted at the
  // next request), or when it answers with an error.
  GList* menuItems(const MenuContext& context);

  // Delivers a click on the item with `tag` that the reply to `request`
  // built, and opens every link the extension sends back. The extension's
  // tags refer to its latest menu request, so the request that built the
  // item is sent again first unless it was the latest one; when its item
  // with `tag` has changed title meanwhile, the click is dropped.
  void click(const std::shared_ptr<const MenuRequest>& request, long long tag,
             const std::string& title);

 private:
  host::Exchange exchange(nlohmann::json request, std::chrono::milliseconds timeout);
  // Drops what described the process that has ended.
  void forgetProcess();
  bool knowDirectories();
  std::optional<nlohmann::json> serveMenu(const std::shared_ptr<const MenuRequest>& request,
                                          std::chrono::milliseconds timeout,
                                          host::Exchange::Outcome* outcome = nullptr);

  HostOptions options_;
  host::ExtensionConnection connection_;
  DesktopAppearance appearance_;
  // Both describe the running process and are dropped with it.
  std::optional<std::vector<std::string>> directories_;
  std::shared_ptr<const MenuRequest> lastServed_;
  bool failing_ = false;  // so that a failure is logged once, not per request
  std::chrono::steady_clock::time_point lastDeadline_;  // of the latest exchange
};

}  // namespace ravelnook::nautilus
