// The menu toolkit: NSMenu and NSMenuItem, reduced to the operations the
// extension uses. A menu owns its items; an item owns its submenu and image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "RavelNookFinder/platform/image.h"

namespace ravelnook::platform {

class Menu;

// The action message the principal class answers to.
inline constexpr std::string_view kClickedSelector = "clicked:";

class MenuItem final {
 public:
  // initWithTitle:action:keyEquivalent:.
  MenuItem(std::string title, std::optional<std::string> action, std::string keyEquivalent);
  ~MenuItem();
  MenuItem(const MenuItem&) = delete;
  MenuItem& operator=(const MenuItem&) = delete;

  // separatorItem: a new item whose isSeparatorItem is true.
  static std::unique_ptr<MenuItem> separatorItem();

  const std::string& title() const { return title_; }
  const std::string& keyEquivalent() const { return keyEquivalent_; }
  bool isSeparatorItem() const { return separator_; }

  const std::optional<std::string>& action() const { return action_; }
  void setAction(std::optional<std::string> action) { action_ = std::move(action); }

  std::int64_t tag() const { return tag_; }
  void setTag(std::int64_t tag) { tag_ = tag; }

  const std::optional<Image>& image() const { return image_; }
  void setImage(std::optional<Image> image) { image_ = std::move(image); }

  Menu* submenu() const { return submenu_.get(); }
  void setSubmenu(std::unique_ptr<Menu> submenu);

 private:
  std::string title_;
  std::optional<std::string> action_;
  std::string keyEquivalent_;
  bool separator_ = false;
  std::int64_t tag_ = 0;
  std::optional<Image> image_;
  std::unique_ptr<Menu> submenu_;
};

class Menu final {
 public:
  // initWithTitle:.
  explicit Menu(std::string title) : title_(std::move(title)) {}
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  const std::string& title() const { return title_; }

  // addItem:: appends at the end; the menu keeps the item.
  void addItem(std::unique_ptr<MenuItem> item) { items_.push_back(std::move(item)); }
  // itemArray: the items in order, reflecting every add and removal at once.
  const std::vector<std::unique_ptr<MenuItem>>& itemArray() const { return items_; }
  std::size_t numberOfItems() const { return items_.size(); }
  // removeItemAtIndex:: later items move up by one. `index` must be valid.
  void removeItemAtIndex(std::size_t index);

 private:
  std::string title_;
  std::vector<std::unique_ptr<MenuItem>> items_;
};

}  // namespace ravelnook::platform
