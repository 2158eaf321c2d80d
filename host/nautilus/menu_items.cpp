#include "host/nautilus/menu_items.h"

#include <cstdint>
#include <exception>

namespace ravelnook::nautilus {
namespace {

constexpr int kMaxDepth = 32;

struct ItemActivation final {
  std::shared_ptr<ClickTarget> target;
  long long tag;
  std::string title;
};

void onActivate(NautilusMenuItem* /*item*/, gpointer data) {
  auto* activation = static_cast<ItemActivation*>(data);
  // No exception may cross into the file manager's C code.
  try {
    activation->target->clicked(activation->tag, activation->title);
  } catch (const std::exception& error) {
    g_warning("a click could not be delivered: %s", error.what());
  } catch (...) {
    g_warning("a click could not be delivered");
  }
}

void freeActivation(gpointer data, GClosure* /*closure*/) {
  delete static_cast<ItemActivation*>(data);
}

// Names only need to be unique within the process; the file manager makes
// its action names from them.
std::string nextItemName() {
  static std::uint64_t serial = 0;
  return "RavelNook-item-" + std::to_string(++serial);
}

const nlohmann::json* itemsOf(const nlohmann::json& menu) {
  if (!menu.is_object()) return nullptr;
  auto items = menu.find("items");
  if (items == menu.end() || !items->is_array()) return nullptr;
  return &*items;
}

std::string titleOf(const nlohmann::json& entry) {
  auto title = entry.find("title");
  return title != entry.end() && title->is_string() ? title->get<std::string>() : std::string();
}

std::optional<long long> tagOf(const nlohmann::json& entry) {
  auto tag = entry.find("tag");
  auto action = entry.find("action");
  if (tag == entry.end() || !tag->is_number_integer() || action == entry.end() ||
      action->is_null()) {
    return std::nullopt;
  }
  return tag->get<long long>();
}

bool isSeparator(const nlohmann::json& entry) {
  auto separator = entry.find("separator");
  return separator != entry.end() && separator->is_boolean() && separator->get<bool>();
}

NautilusMenuItem* newItem(const std::string& label) {
  const std::string name = nextItemName();
  return nautilus_menu_item_new(name.c_str(), label.c_str(), nullptr, nullptr);
}

void setSensitive(NautilusMenuItem* item, bool sensitive) {
  g_object_set(item, "sensitive", sensitive ? TRUE : FALSE, nullptr);
}

GList* makeItems(const nlohmann::json& menu, const std::shared_ptr<ClickTarget>& target, int depth);

NautilusMenuItem* makeItem(const nlohmann::json& entry, const std::shared_ptr<ClickTarget>& target,
                           int depth) {
  if (!entry.is_object()) return nullptr;
  if (isSeparator(entry)) {
    NautilusMenuItem* item = newItem(kSeparatorLabel);
    setSensitive(item, false);
    return item;
  }
  const std::string title = titleOf(entry);
  NautilusMenuItem* item = newItem(escapeMnemonics(title));
  auto submenu = entry.find("submenu");
  if (submenu != entry.end() && submenu->is_object()) {
    GList* children = depth < kMaxDepth ? makeItems(*submenu, target, depth + 1) : nullptr;
    if (children == nullptr) {
      setSensitive(item, false);
      return item;
    }
    NautilusMenu* menu = nautilus_menu_new();
    for (GList* l = children; l != nullptr; l = l->next) {
      nautilus_menu_append_item(menu, NAUTILUS_MENU_ITEM(l->data));
    }
    nautilus_menu_item_list_free(children);
    nautilus_menu_item_set_submenu(item, menu);
    g_object_unref(menu);
    return item;
  }
  std::optional<long long> tag = tagOf(entry);
  if (!tag) {
    setSensitive(item, false);
    return item;
  }
  g_signal_connect_data(item, "activate", G_CALLBACK(onActivate),
                        new ItemActivation{target, *tag, title}, freeActivation, GConnectFlags(0));
  return item;
}

GList* makeItems(const nlohmann::json& menu, const std::shared_ptr<ClickTarget>& target,
                 int depth) {
  const nlohmann::json* items = itemsOf(menu);
  if (items == nullptr) return nullptr;
  GList* result = nullptr;
  for (const nlohmann::json& entry : *items) {
    if (NautilusMenuItem* item = makeItem(entry, target, depth)) {
      result = g_list_prepend(result, item);
    }
  }
  return g_list_reverse(result);
}

std::optional<std::string> findTitle(const nlohmann::json& menu, long long tag, int depth) {
  const nlohmann::json* items = itemsOf(menu);
  if (items == nullptr || depth > kMaxDepth) return std::nullopt;
  for (const nlohmann::json& entry : *items) {
    if (!entry.is_object()) continue;
    if (tagOf(entry) == tag) return titleOf(entry);
    auto submenu = entry.find("submenu");
    if (submenu != entry.end()) {
      if (auto title = findTitle(*submenu, tag, depth + 1)) return title;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string escapeMnemonics(std::string_view title) {
  std::string escaped;
  escaped.reserve(title.size());
  for (char c : title) {
    escaped.push_back(c);
    if (c == '_') escaped.push_back('_');
  }
  return escaped;
}

GList* makeMenuItems(const nlohmann::json& menu, const std::shared_ptr<ClickTarget>& target) {
  return makeItems(menu, target, 0);
}

std::optional<std::string> titleOfTag(const nlohmann::json& menu, long long tag) {
  return findTitle(menu, tag, 0);
}

}  // namespace ravelnook::nautilus
