// One GTK 3 file manager's module, loaded the way that file manager loads it
// (its entry points, its provider type) and asked the questions it asks,
// with fake file-infos of its own type. Each test executable links exactly
// one implementation (nemo_module.cpp, caja_module.cpp, thunar_module.cpp),
// so the shared tests (module_behaviour_test.cpp) run against each.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace ravelnook::gtk3::testing {

class FileManagerUnderTest {
 public:
  virtual ~FileManagerUnderTest() = default;

  // The one per process; loads MODULE_PATH on first use.
  static FileManagerUnderTest& get();

  // Whether the toolkit has separator items in the selection's menu (Nemo).
  virtual bool separatorItems() const = 0;
  // Whether late replies are announced with "items-updated" (Nemo, Caja).
  virtual bool announcesLateReplies() const = 0;

  // The provider's items (the caller's list) for the selection of local
  // (path, is a folder) items, or of items given by URI; for the background
  // of a folder given by its URI.
  virtual GList* fileItems(const std::vector<std::pair<std::string, bool>>& paths) = 0;
  virtual GList* fileItemsForUris(const std::vector<std::string>& uris) = 0;
  virtual GList* backgroundItems(const std::string& folderUri) = 0;

  // The items of a submenu object (the item's "menu"), the caller's list.
  virtual GList* submenuItems(GObject* menu) = 0;
  // Emits "activate" on an item, as the file manager does when it is chosen.
  virtual void activate(GObject* item) = 0;

  // How many times the provider has emitted "items-updated".
  virtual std::size_t updates() const = 0;
};

// Reads back what the module gave the file manager. One line per item, as
// the user sees it: the label as given to the toolkit, " (off)" when
// insensitive, " [icon]" with an icon, "----" for a separator item, submenu
// entries indented by two.
std::string outline(GList* items);

// The icon strings of the items, depth first.
std::vector<std::string> icons(GList* items);

// Activates the item reached by following labels through submenus; false
// when there is none.
bool activate(GList* items, const std::vector<std::string>& labels);

// A provider's list, owned.
class Items final {
 public:
  explicit Items(GList* items) : items_(items) {}
  ~Items() { g_list_free_full(items_, g_object_unref); }
  Items(const Items&) = delete;
  Items& operator=(const Items&) = delete;
  Items(Items&& other) noexcept : items_(std::exchange(other.items_, nullptr)) {}
  Items& operator=(Items&& other) noexcept {
    std::swap(items_, other.items_);
    return *this;
  }
  GList* get() const { return items_; }
  bool empty() const { return items_ == nullptr; }
  std::string outline() const { return testing::outline(items_); }

 private:
  GList* items_;
};

// Runs the main loop for `duration`, or until `done` is true.
template <typename Done>
bool runUntil(std::chrono::milliseconds duration, Done done) {
  const auto limit = std::chrono::steady_clock::now() + duration;
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(2000);
  }
  return true;
}

}  // namespace ravelnook::gtk3::testing
