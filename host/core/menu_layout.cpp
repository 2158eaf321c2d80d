/*
 * Turns the JSON menu of a reply into the entries to show, and finds an entry's title again by its
 * tag. The layout recurses level by level: each level converts its items, skips those that are not
 * objects, then tidies its separators. The title lookup walks the raw JSON instead, but reads tags
 * and titles through the same helpers and stops at the same depth, so both agree on what an entry
 * is called.
 */
#include "host/core/menu_layout.h"

namespace ravelnook::host::core {
namespace {

constexpr int kMaxDepth = 32;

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

// An entry without an action, or with a null one, yields no tag even if it names one, so it is
// neither given a tag for display nor found by findTitle.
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

// Declared ahead because layoutEntry and layoutLevel call each other.
std::vector<DisplayEntry> layoutLevel(const nlohmann::json& menu, int depth);

std::optional<DisplayEntry> layoutEntry(const nlohmann::json& entry, int depth) {
  if (!entry.is_object()) return std::nullopt;
  DisplayEntry shown;
  if (isSeparator(entry)) {
    shown.kind = DisplayEntry::Kind::kSeparator;
    return shown;
  }
  shown.title = titleOf(entry);
  shown.label = escapeMnemonics(shown.title);
  if (auto image = entry.find("image"); image != entry.end() && image->is_object()) {
    shown.image = *image;
  }
  auto submenu = entry.find("submenu");
  if (submenu != entry.end() && submenu->is_object()) {
    shown.kind = DisplayEntry::Kind::kSubmenu;
    // Bounds the recursion: the top level is depth 0, so a submenu entry at depth 32 is still
    // shown, but without children.
    if (depth < kMaxDepth) shown.children = layoutLevel(*submenu, depth + 1);
    return shown;
  }
  shown.tag = tagOf(entry);
  return shown;
}

// Drops the separators that would start or end the list or follow another.
void tidySeparators(std::vector<DisplayEntry>& entries) {
  std::vector<DisplayEntry> kept;
  kept.reserve(entries.size());
  for (DisplayEntry& entry : entries) {
    const bool separator = entry.kind == DisplayEntry::Kind::kSeparator;
    // Tests the last entry kept, not the last one read, so a run of separators shrinks to one:
    // separator, A, separator, separator, B, separator becomes A, separator, B.
    if (separator && (kept.empty() || kept.back().kind == DisplayEntry::Kind::kSeparator)) {
      continue;
    }
    kept.push_back(std::move(entry));
  }
  // One removal is enough, as kept never holds two separators in a row.
  if (!kept.empty() && kept.back().kind == DisplayEntry::Kind::kSeparator) kept.pop_back();
  entries = std::move(kept);
}

std::vector<DisplayEntry> layoutLevel(const nlohmann::json& menu, int depth) {
  std::vector<DisplayEntry> entries;
  const nlohmann::json* items = itemsOf(menu);
  if (items == nullptr) return entries;
  entries.reserve(items->size());
  for (const nlohmann::json& entry : *items) {
    if (std::optional<DisplayEntry> shown = layoutEntry(entry, depth)) {
      entries.push_back(std::move(*shown));
    }
  }
  tidySeparators(entries);
  return entries;
}

std::optional<std::string> findTitle(const nlohmann::json& menu, long long tag, int depth) {
  const nlohmann::json* items = itemsOf(menu);
  if (items == nullptr || depth > kMaxDepth) return std::nullopt;
  for (const nlohmann::json& entry : *items) {
    if (!entry.is_object()) continue;
    // An entry without a tag compares unequal to every number. A match without a title gives an
    // empty string, which differs from finding nothing.
    if (tagOf(entry) == tag) return titleOf(entry);
    auto submenu = entry.find("submenu");
    if (submenu != entry.end()) {
      if (auto title = findTitle(*submenu, tag, depth + 1)) return title;
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<DisplayEntry> layoutMenu(const nlohmann::json& menu) { return layoutLevel(menu, 0); }

std::optional<std::string> titleOfTag(const nlohmann::json& menu, long long tag) {
  return findTitle(menu, tag, 0);
}

std::string escapeMnemonics(std::string_view title) {
  std::string escaped;
  escaped.reserve(title.size());
  for (char c : title) {
    escaped.push_back(c);
    // GTK labels read a single underscore as a mnemonic mark, so "a_b" becomes "a__b" to show as
    // written.
    if (c == '_') escaped.push_back('_');
  }
  return escaped;
}

}  // namespace ravelnook::host::core
