// The file manager's side of the extension, shared by every file-manager
// module: one extension process, started when first needed, restarted after
// it hangs or dies; menu requests answered without holding the file
// manager's main thread; clicks sent back with the request that built the
// entry; links opened. Main thread only.
//
// How a module uses it: on each question from its file manager it builds a
// MenuContext (SelectionBuilder / backgroundContext) and calls menuFor()
// with how long it may wait. When the reply is not there by then, it shows
// nothing, and once the reply arrives the host calls the module's
// `menuReady` handler: the module then makes its file manager ask again (an
// "items-updated" signal), and menuFor() answers that question from the
// finished reply while the selection is the same.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/core/appearance.h"
#include "host/core/extension_channel.h"
#include "host/core/menu_context.h"
#include "host/core/menu_layout.h"

namespace ravelnook::host::core {

struct HostOptions final {
  std::string executable;
  // The longest a menu request may take before the extension is given up
  // as hanging (killed, and restarted at the next request). The file manager
  // does not wait for it, so it covers very large selections.
  std::chrono::milliseconds menuTimeout{2000};
  // The first exchange with a new process also covers its start-up.
  std::chrono::milliseconds startTimeout{2000};
  std::chrono::milliseconds clickTimeout{2000};
  // A finished reply answers again for the same selection without asking
  // the extension; once it has been shown for this long, such an answer
  // also asks anew, and a different menu is announced like a late reply.
  std::chrono::milliseconds refreshAfter{2000};
  // The desktop's light or dark preference; GNOME's color-scheme when null.
  std::shared_ptr<const AppearanceSource> appearance;
};

// One menu request as it was sent; kept by the entries built from its reply.
struct MenuRequest final {
  MenuContext context;
  std::optional<std::string> appearance;
};

class MenuHost final : public std::enable_shared_from_this<MenuHost> {
 public:
  explicit MenuHost(HostOptions options);

  // Starts the extension and asks for its monitored directories without
  // waiting, so that the first menu finds it ready.
  void prepare() { knowDirectories(); }

  // Called with the kind of menu (kMenuForItems, kMenuForContainer) whose
  // reply arrived after menuFor() had returned without it.
  void setMenuReady(std::function<void(std::uint64_t kind)> menuReady);

  // The menu to show now for `context`: the finished reply for it, or the
  // reply that arrives within `wait`; none otherwise (the reply is then
  // announced through `menuReady` when it arrives), and none when the
  // folder is outside the extension's monitored directories, when the
  // extension fails (it is restarted at the next request) or refuses.
  // `wait` counts from `asked`, when the file manager's question began, so
  // that gathering a large selection uses up the wait instead of adding to it.
  std::optional<DisplayMenu> menuFor(
      MenuContext context, std::chrono::milliseconds wait,
      std::chrono::steady_clock::time_point asked = std::chrono::steady_clock::now());

  // The file manager asked for a menu of `kind` that has nothing to ask the
  // extension about (nothing selected, items that are not local files): a
  // reply still to come for an earlier selection is dropped.
  void noMenuFor(std::uint64_t kind);

  // Delivers a click on the entry with `tag` that the reply to `request`
  // built, and opens the links the extension sends back; returns at once.
  // The extension's tags refer to its latest menu request, so the request
  // that built the entry is sent again first unless it was the latest one;
  // when its entry with `tag` has another title by then, the click is dropped.
  void click(const std::shared_ptr<const MenuRequest>& request, long long tag,
             const std::string& title);

  // Lets queued work finish, up to `budget`, without the main loop (tests,
  // benchmarks).
  void settle(std::chrono::milliseconds budget);

 private:
  struct Slot final {
    std::shared_ptr<const MenuRequest> wanted;    // the latest asked for
    std::shared_ptr<const MenuRequest> asking;    // sent or queued, not answered
    std::shared_ptr<const MenuRequest> answered;  // the finished reply's request
    nlohmann::json menu;                          // its menu
    // When the finished reply was first shown; none before.
    std::optional<std::chrono::steady_clock::time_point> shownAt;
  };

  // Queues the menu request; `later`: sent from the main loop, not now.
  void ask(const std::shared_ptr<const MenuRequest>& request, bool retry, bool later = false);
  void answered(const std::shared_ptr<const MenuRequest>& request, nlohmann::json menu);
  void knowDirectories();
  // Logs a failure once, not per request, and drops what described a
  // process that has ended.
  bool accepted(const Exchange& exchange);
  void forgetProcess();
  DisplayMenu display(const std::shared_ptr<const MenuRequest>& request,
                      const nlohmann::json& menu);
  Slot& slotFor(std::uint64_t kind) { return kind == kMenuForContainer ? background_ : items_; }

  HostOptions options_;
  ExtensionChannel channel_;
  std::shared_ptr<const AppearanceSource> appearance_;
  std::function<void(std::uint64_t)> menuReady_;
  Slot items_, background_;
  // Both describe the running process and are dropped with it.
  std::optional<std::vector<std::string>> directories_;
  bool askingDirectories_ = false;
  std::shared_ptr<const MenuRequest> lastServed_;
  // The request a menuFor() call is waiting for: its reply is handed back
  // directly, not announced.
  std::shared_ptr<const MenuRequest> waitingFor_;
  bool failing_ = false;
};

}  // namespace ravelnook::host::core
