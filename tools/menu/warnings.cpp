// Each check looks at one entry at a time; the walk below visits the JSON
// object and the decoded Item of every entry together.
#include "tools/menu/warnings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "RavelNookFinder/menu/visibility.h"
#include "RavelNookFinder/selection/kind_names.h"
#include "tools/menu/quoting.h"
#include "tools/menu/reach.h"
#include "tools/menu/repeated_keys.h"
#include "tools/menu/suggest.h"

namespace ravelnook::menutool {
namespace {

using config::CodingKeys;
using config::Item;
using config::JsonValue;
using selection::kKindNames;

// Words people reach for instead of the key or kind they mean.
constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kKeySynonyms = {{
    {"name", "title"},
    {"label", "title"},
    {"icon", "symbol"},
    {"image", "symbol"},
    {"command", "action"},
    {"background", "onBackground"},
    {"kind", "onlyKind"},
    {"kinds", "onlyKinds"},
    {"folders", "onlyFolders"},
    {"min", "minItems"},
    {"submenu", "children"},
    {"items", "children"},
    {"entries", "children"},
}};

// The words on the left must be in lower case, because synonym lowers only the written text before
// comparing.
constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kKindSynonyms = {{
    {"directory", "folder"},
    {"dir", "folder"},
    {"zip", "archive"},
    {"compressed", "archive"},
    {"document", "pdf"},
    {"photo", "image"},
    {"picture", "image"},
    {"jpeg", "image"},
    {"jpg", "image"},
    {"png", "image"},
    {"movie", "video"},
    {"film", "video"},
    {"mp4", "video"},
    {"music", "audio"},
    {"sound", "audio"},
    {"mp3", "audio"},
}};

template <std::size_t N>
std::optional<std::string> synonym(
    std::string_view written,
    const std::array<std::pair<std::string_view, std::string_view>, N>& table) {
  std::string lower(written);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // The whole word is tried before a final "s" is dropped. The key table depends on this: "kinds"
  // means "onlyKinds", while cutting the "s" first would turn it into "kind" and suggest
  // "onlyKind".
  for (const auto& [word, meant] : table) {
    if (lower == word) return std::string(meant);
  }
  // A plural of a word in the table: "photos", "movies".
  if (lower.size() > 1 && lower.ends_with('s')) {
    lower.pop_back();
    for (const auto& [word, meant] : table) {
      if (lower == word) return std::string(meant);
    }
  }
  return std::nullopt;
}

// The result holds views, not copies, and unknownKeys keeps it in a static vector, so the texts
// behind the views must last as long as the program.
std::vector<std::string_view> keyTexts() {
  std::vector<std::string_view> texts;
  for (CodingKeys key : config::kAllCodingKeys) texts.push_back(config::stringValue(key));
  return texts;
}

// The result closes the clause before it with a question or a full stop, so callers add no
// punctuation of their own in front of what follows.
std::string didYouMean(const std::optional<std::string>& suggestion) {
  return suggestion ? "; did you mean " + inQuotes(*suggestion) + "?" : std::string(".");
}

bool isKindName(std::string_view text) {
  return std::find(std::begin(kKindNames), std::end(kKindNames), text) != std::end(kKindNames);
}

// Spelling comes before meaning: a near miss of a real kind wins over the synonym table. "other"
// is offered only where it can match, which is in "onlyKinds" and not in "onlyKind".
std::optional<std::string> kindSuggestion(std::string_view written, bool otherAllowed) {
  std::vector<std::string_view> known(std::begin(kKindNames), std::end(kKindNames));
  if (otherAllowed) known.push_back(menu::kOtherKind);
  if (auto near = nearestName(written, known)) return near;
  return synonym(written, kKindSynonyms);
}

std::string kindList() {
  std::string list = "the kinds are ";
  for (std::size_t i = 0; i < kKindNames.size(); ++i) {
    if (i > 0) list += i + 1 == kKindNames.size() ? " and " : ", ";
    list += '"';
    list += kKindNames[i];
    list += '"';
  }
  return list;
}

// A key whose value is null counts as absent.
bool has(const JsonValue& object, CodingKeys key) {
  auto member = object.find(std::string(config::stringValue(key)));
  return member != object.end() && !member->is_null();
}

// True when the title looks like a separator but is not exactly "-".
bool looksLikeSeparator(const std::string& title) {
  if (title == menu::kSeparatorTitle || title.empty()) return false;
  // Needed so that a title made only of blanks is not taken for a separator: "- -" counts, while
  // two spaces do not.
  bool hyphen = false;
  for (char c : title) {
    if (c == '-') {
      hyphen = true;
    } else if (c != ' ' && c != '\t') {
      return false;
    }
  }
  return hyphen || title == "\u2014" || title == "\u2013";
}

// Collects the warnings for one description. list and entry call each other down through the
// submenus, so an entry's own warnings come before those of its children. An object serves for one
// walk, because take moves the warnings out.
class Walk final {
 public:
  Walk(std::map<std::string, std::vector<std::string>> repeated, platform::SymbolImages* symbols)
      : repeated_(std::move(repeated)), symbols_(symbols) {}

  // The JSON array and the decoded items are matched by index, and the loop stops at the shorter
  // one. The path grows as "[0]" and then "[0].children[1]", the same form repeatedKeys uses; the
  // lookup of repeated keys fails silently if the two ever differ.
  void list(const JsonValue& array, const std::vector<Item>& items, const std::string& prefix) {
    for (std::size_t i = 0; i < items.size() && i < array.size(); ++i) {
      entry(array[i], items[i], prefix + "[" + std::to_string(i) + "]");
    }
  }

  std::vector<Warning> take() { return std::move(warnings_); }

 private:
  void warn(const std::string& path, std::string message) {
    warnings_.push_back({path, std::move(message)});
  }

  void entry(const JsonValue& object, const Item& item, const std::string& path) {
    // Key checks come before the separator test, so misspelt and repeated keys are reported for
    // separators too.
    repeatedKeys(path);
    unknownKeys(object, path);
    if (menu::isSeparator(item)) {
      separatorKeys(object, path);
      return;  // nothing else of a separator is used
    }
    if (looksLikeSeparator(item.title)) {
      warn(path,
           "the title " + inQuotes(item.title) +
               " makes an ordinary entry, not a separator; a separator's title is exactly \"-\".");
    }
    // Remembered so that reach does not say a second time, in vaguer words, that the entry is
    // never shown.
    const bool neverShown = kinds(item, path);
    if (item.children && item.action) {
      std::string message = "the entry has \"children\", so it opens a submenu and its action " +
                            inQuotes(*item.action) +
                            " is never sent; move the action into one of its entries.";
      // The action is not sent from a submenu, but it still takes part in visibility, so removing
      // it changes when the entry appears. The message says so.
      if (item.action == menu::kRemoveQuarantineAction) {
        message += " It still hides the entry unless a selected item is quarantined.";
      }
      warn(path, message);
    }
    if (item.children && item.children->empty()) {
      warn(path,
           "\"children\" is an empty list, so the entry is never shown (a submenu needs at "
           "least one entry); leave \"children\" out to make it a plain entry.");
    }
    // An empty "children" list has just been reported as never shown, so it silences reach in the
    // same way as a bad "onlyKind".
    reach(item, path, neverShown || (item.children && item.children->empty()));
    backgroundChildren(item, path);
    symbol(item, path);
    if (item.children) {
      // The raw JSON of the submenu is needed next to the decoded children, because unknown keys
      // are looked up in the raw object.
      auto children = object.find(std::string(config::stringValue(CodingKeys::children)));
      if (children != object.end()) list(*children, *item.children, path + ".children");
    }
  }

  void repeatedKeys(const std::string& path) {
    auto found = repeated_.find(path);
    if (found == repeated_.end()) return;
    for (const std::string& key : found->second) {
      warn(path, "the key " + inQuotes(key) +
                     " is written more than once; the extension reads only the first and ignores "
                     "the others (editors and validators often read the last instead).");
    }
  }

  void unknownKeys(const JsonValue& object, const std::string& path) {
    // Built on the first call and shared by all later ones.
    static const std::vector<std::string_view> known = keyTexts();
    for (const auto& [key, value] : object.items()) {
      if (config::codingKey(key)) continue;
      // A similar spelling is tried first, and the table of other words only if there is none.
      // "Title" leads to "title" by spelling, while "kind" is too far from "onlyKind", four
      // insertions away, and is found in the table.
      std::optional<std::string> suggestion = nearestName(key, known);
      if (!suggestion) suggestion = synonym(key, kKeySynonyms);
      std::string message = "unknown key " + inQuotes(key) + " is ignored" + didYouMean(suggestion);
      if (suggestion) message += " Keys are case-sensitive.";
      warn(path, message);
    }
  }

  void separatorKeys(const JsonValue& object, const std::string& path) {
    std::vector<std::string> ignored;
    for (CodingKeys key : config::kAllCodingKeys) {
      // The two keys left out here are the ones a separator may carry without a warning.
      if (key == CodingKeys::title || key == CodingKeys::onBackground) continue;
      if (has(object, key)) ignored.emplace_back(config::stringValue(key));
    }
    if (ignored.empty()) return;
    std::string keys;
    for (std::size_t i = 0; i < ignored.size(); ++i) {
      // Joins the names as in a sentence: two become "a" and "b", three become "a", "b" and "c".
      keys += (i == 0 ? "" : i + 1 == ignored.size() ? " and " : ", ") + inQuotes(ignored[i]);
    }
    warn(path, "the title \"-\" makes this entry a separator, which ignores " + keys +
                   "; give it another title to make it an entry.");
  }

  // True when it said the entry is never shown.
  bool kinds(const Item& item, const std::string& path) {
    // Only a bad "onlyKind" sets this, since that one value must match. A wrong name in
    // "onlyKinds" just removes one alternative, and the others may still let the entry through.
    bool neverShown = false;
    if (item.onlyKind) {
      const std::string& kind = *item.onlyKind;
      if (kind == menu::kOtherKind) {
        warn(path,
             "\"onlyKind\": \"other\" never matches, so the entry is never shown: a selection "
             "of items of no kind has no single kind. Use \"onlyKinds\": [\"other\"] instead.");
        neverShown = true;
      } else if (!isKindName(kind)) {
        neverShown = true;
        warn(path, "\"onlyKind\": " + inQuotes(kind) +
                       " is not a kind name, so the entry is never "
                       "shown" +
                       didYouMean(kindSuggestion(kind, false)) + " (" + kindList() + ")");
      }
    }
    if (item.onlyKinds) {
      const auto& listed = *item.onlyKinds;
      for (std::size_t i = 0; i < listed.size(); ++i) {
        if (isKindName(listed[i]) || listed[i] == menu::kOtherKind) continue;
        warn(path, "\"onlyKinds\"[" + std::to_string(i) + "]: " + inQuotes(listed[i]) +
                       " is not a kind name and matches nothing" +
                       didYouMean(kindSuggestion(listed[i], true)) + " (" + kindList() +
                       ", and \"other\" for items of none of them)");
      }
    }
    return neverShown;
  }

  // The entry's conditions, as they are written, for a message.
  static std::vector<std::string> conditions(const Item& item) {
    // Conditions that restrict nothing are left out: "onlyFolders" when false or absent, and
    // "minItems" of 0 or less, because a selection never has fewer than 0 items.
    std::vector<std::string> parts;
    if (item.onlyKind) parts.push_back("\"onlyKind\": " + inQuotes(*item.onlyKind));
    if (item.onlyFolders.value_or(false)) parts.push_back("\"onlyFolders\": true");
    if (item.onlyKinds) parts.push_back("\"onlyKinds\": " + inQuotesList(*item.onlyKinds));
    if (item.minItems && *item.minItems > 0) {
      parts.push_back("\"minItems\": " + std::to_string(*item.minItems));
    }
    // An entry without an action compares unequal here, so no separate test for a missing value is
    // needed.
    if (item.action == menu::kRemoveQuarantineAction)
      parts.push_back("the action \"removeQuarantine\"");
    return parts;
  }

  // Why a folder background hides an entry whose onBackground is true:
  // nothing is selected there, so nothing has a kind, the count is 0 and
  // nothing is quarantined.
  static std::string backgroundReasons(const Item& item) {
    std::vector<std::string> reasons;
    if (item.onlyKind) reasons.push_back("\"onlyKind\" (no item has a kind there)");
    if (item.minItems && *item.minItems > 0) {
      reasons.push_back("\"minItems\": " + std::to_string(*item.minItems) +
                        " (0 items are selected there)");
    }
    if (item.action == menu::kRemoveQuarantineAction) {
      reasons.push_back(
          "the action \"removeQuarantine\" (shown only while a selected item is "
          "quarantined)");
    }
    std::string because;
    for (std::size_t i = 0; i < reasons.size(); ++i) {
      because += (i == 0 ? "" : i + 1 == reasons.size() ? " and " : ", ") + reasons[i];
    }
    // The verb agrees with the number of reasons, and callers continue the sentence straight after
    // it with the entry as its object.
    return because + (reasons.size() == 1 ? " hides" : " hide");
  }

  // Entries that a whole menu, or every menu, can never show.
  void reach(const Item& item, const std::string& path, bool neverShownAlready) {
    // Separates three results: shown for some selection, shown only on a background, or shown
    // nowhere. Only the last one means the entry is dead; the first still earns a warning when
    // "onBackground" is true but another rule defeats it.
    const Reach reach = reachOf(item);
    const bool backgroundHides = item.onBackground && !reach.background;
    if (reach.someSelection) {
      if (backgroundHides) {
        warn(path, "\"onBackground\" is true, but " + backgroundReasons(item) +
                       " the entry on folder-background menus; it appears only in the menu of "
                       "selected items.");
      }
      return;
    }
    // Nothing to add if an earlier warning already said it, or if the entry is meant for folder
    // backgrounds and does appear there.
    if (neverShownAlready || (item.onBackground && reach.background)) return;
    const std::vector<std::string> parts = conditions(item);
    std::string message = "no selection of items meets ";
    for (std::size_t i = 0; i < parts.size(); ++i) {
      message += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    }
    // With several conditions, each may be possible alone and only the combination impossible,
    // which this word makes clear.
    if (parts.size() > 1) message += " together";
    if (item.onBackground) {
      message += ", and " + backgroundReasons(item) + " it on folder-background menus";
    } else {
      message += ", and \"onBackground\" is false";
    }
    warn(path, message + ", so the entry is never shown.");
  }

  // A submenu meant for folder backgrounds whose entries are not.
  void backgroundChildren(const Item& item, const std::string& path) {
    // Silent unless the submenu entry itself passes on a background; otherwise its children make
    // no difference there. An empty list has its own warning in entry.
    if (!item.onBackground || !reachOf(item).background || !item.children ||
        item.children->empty()) {
      return;
    }
    // Looks one level down only, since list brings each nested submenu here in its turn.
    // Separators do not count, because a submenu with nothing else in it has no entry to offer.
    if (std::none_of(item.children->begin(), item.children->end(), [](const Item& child) {
          return child.onBackground && !menu::isSeparator(child);
        })) {
      warn(path,
           "\"onBackground\" is true, but none of its entries has \"onBackground\": true "
           "(each entry has its own; it is not inherited), so the submenu is empty and "
           "left out on folder-background menus.");
    }
  }

  void symbol(const Item& item, const std::string& path) {
    // Without a symbol source the artwork cannot be looked up, so the check is skipped and no
    // warning is given.
    if (!item.symbol || symbols_ == nullptr) return;
    if (symbols_->systemSymbol(*item.symbol)) return;
    warn(path, "there is no artwork for the symbol " + inQuotes(*item.symbol) +
                   " on this machine, so the entry is shown without an image.");
  }

  std::map<std::string, std::vector<std::string>> repeated_;
  // Borrowed from the caller and possibly null; it must outlive the walk.
  platform::SymbolImages* symbols_;
  std::vector<Warning> warnings_;
};

}  // namespace

// The three forms must come from the same description. The text is needed because repeated keys
// are lost in the parsed value, the value because unknown keys are lost in the decoded items, and
// the items because the visibility rules work on them.
std::vector<Warning> warningsFor(std::span<const std::uint8_t> text, const JsonValue& value,
                                 const std::vector<Item>& items, platform::SymbolImages* symbols) {
  Walk walk(menutool::repeatedKeys(text), symbols);
  // A value that is not an array has no entries to walk, so the result is empty.
  if (value.is_array()) walk.list(value, items, "");
  return walk.take();
}

}  // namespace ravelnook::menutool
