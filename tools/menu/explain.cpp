/*
 * Works out which entries of a description show for one menu request, and why the others do not.
 * In Walk, list and entry call each other down the submenus and append to one vector, each parent
 * ahead of its children. A verdict is not final when appended: a shown entry can still become an
 * empty submenu, and a shown separator can still be dropped, once its neighbours or children are
 * known. Printing therefore comes after the whole walk.
 */
#include "tools/menu/explain.h"

#include <algorithm>

#include "tools/menu/quoting.h"

namespace ravelnook::menutool {
namespace {

using config::Item;
using menu::HidingRule;
using menu::MenuState;
using Outcome = EntryVerdict::Outcome;

// Joins the kinds in the set's sorted order: three kinds a, b and c give "a", "b" and "c", and a
// single kind stands alone.
std::string kindsText(const std::set<std::string>& kinds) {
  std::string text;
  std::size_t i = 0;
  for (const std::string& kind : kinds) {
    text += (i == 0 ? "" : i + 1 == kinds.size() ? " and " : ", ") + inQuotes(kind);
    ++i;
  }
  return text;
}

// Why the selection has no single kind (selectedKind is absent).
std::string noSingleKind(const MenuState& state) {
  if (!state.onItems) return "nothing is selected on a folder background";
  if (state.selectedKinds.empty()) return "nothing is selected";
  if (state.selectedKinds.size() > 1) {
    return "the selection has no single kind (it holds " + kindsText(state.selectedKinds) + ")";
  }
  // Reached with exactly one recorded kind and still no selectedKind, which is the case worded as
  // "other".
  return "the selected items are of no kind (\"other\")";
}

std::string selectedCountText(const MenuState& state) {
  if (!state.onItems) return "no items are selected on a folder background";
  if (state.selectedCount == 1) return "1 item is selected";
  return std::to_string(state.selectedCount) + " items are selected";
}

// Verdicts are referred to by index, not by pointer, because the vector can reallocate while
// submenus are walked. The menu state is held by reference and must outlive the walk.
class Walk final {
 public:
  explicit Walk(const MenuState& state) : state_(state) {}

  // Verdicts for one list of entries; true when one of them shows as an
  // item other than a separator, so that a submenu of them is not empty.
  // `tidy` applies a submenu's separator rules (the top level has none).
  bool list(const std::vector<Item>& items, const std::string& prefix, std::size_t depth,
            bool reached, bool tidy) {
    std::vector<std::size_t> shown;  // this list's own entries that are shown, in order
    bool anyItem = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
      // This is the entry's own index. The last element of verdicts_ may by now be one of its
      // descendants.
      const std::size_t index =
          entry(items[i], prefix + "[" + std::to_string(i) + "]", depth, reached);
      // Entries that are not shown are passed over, so two separators with only a hidden entry
      // between them count as adjacent.
      if (verdicts_[index].outcome != Outcome::kShown) continue;
      if (verdicts_[index].separator) {
        // A separator is added unless the submenu's last item is one.
        if (tidy && !shown.empty() && verdicts_[shown.back()].separator) {
          drop(index, "it follows another separator");
          continue;
        }
      } else {
        anyItem = true;
      }
      shown.push_back(index);
    }
    if (!tidy) return anyItem;
    // Example for a submenu of separator, A, separator, separator, B, separator: the loop above
    // drops the fourth entry, this one drops the sixth, and the next one drops the first. What
    // remains is A, separator, B.
    while (!shown.empty() && verdicts_[shown.back()].separator) {
      drop(shown.back(), "it is at the end of its submenu");
      shown.pop_back();
    }
    for (std::size_t index : shown) {
      if (!verdicts_[index].separator) break;
      drop(index, "it is at the start of its submenu");
    }
    return anyItem;
  }

  std::vector<EntryVerdict> take() { return std::move(verdicts_); }

 private:
  std::size_t entry(const Item& item, const std::string& path, std::size_t depth, bool reached) {
    const std::size_t index = verdicts_.size();
    EntryVerdict verdict;
    verdict.path = path;
    verdict.depth = depth;
    verdict.title = item.title;
    verdict.separator = menu::isSeparator(item);
    // Tested before the rules, so an entry inside a submenu that is not shown gets no rule of its
    // own, even if one would hide it.
    if (!reached) {
      verdict.outcome = Outcome::kNotReached;
      verdict.reason = "it is inside a submenu that is not shown";
    } else if (auto rule = menu::firstHidingRule(item, state_)) {
      verdict.outcome = Outcome::kHidden;
      verdict.rule = rule;
      verdict.reason = hidingReason(*rule, item, state_);
    }
    // Appended before the children are walked, which puts the parent first in the output. From
    // here on the verdict is reached through index, since the local one has been moved from.
    verdicts_.push_back(std::move(verdict));
    // Absent children mean a plain item, while an empty list means an empty submenu and is handled
    // below. A separator is not descended into, so children under it get no verdict.
    if (verdicts_[index].separator || !item.children) return index;

    // The submenu is built only for an entry that passed the rules.
    const bool built = verdicts_[index].outcome == Outcome::kShown;
    // A hidden entry's children are walked too, with reached false, so that each still gets a line
    // saying why it is absent.
    const bool anyItem = list(*item.children, path + ".children", depth + 1, built, true);
    // Emptiness travels upwards: if A holds only B, and B has an empty list, B becomes an empty
    // submenu first. The list for A then reports no item, and A becomes one too.
    if (built && !anyItem) {
      verdicts_[index].outcome = Outcome::kEmptySubmenu;
      verdicts_[index].reason =
          item.children->empty()
              ? "\"children\" is an empty list, so its submenu is empty"
              : "none of its entries is shown (separators alone do not count), so its submenu "
                "is empty";
      // What the submenu still held (separators only) goes with it.
      for (std::size_t i = index + 1; i < verdicts_.size(); ++i) {
        drop(i, "its submenu is empty and left out");
      }
    }
    return index;
  }

  void drop(std::size_t index, std::string reason) {
    EntryVerdict& verdict = verdicts_[index];
    // Only a shown verdict may change, so an entry that already has a reason keeps it.
    if (verdict.outcome != Outcome::kShown) return;
    verdict.outcome = Outcome::kSeparatorDropped;
    verdict.reason = std::move(reason);
  }

  const MenuState& state_;
  std::vector<EntryVerdict> verdicts_;
};

std::string outcomeWord(Outcome outcome) {
  switch (outcome) {
    case Outcome::kShown:
      return "shown";
    case Outcome::kHidden:
    case Outcome::kEmptySubmenu:
      return "hidden";
    case Outcome::kSeparatorDropped:
      return "dropped";
    case Outcome::kNotReached:
      return "not shown";
  }
  return {};
}

}  // namespace

// The rule must be one that really hides this item under this state. The optional fields it names,
// such as onlyKind or minItems, are dereferenced without a check.
std::string hidingReason(HidingRule rule, const Item& item, const MenuState& state) {
  switch (rule) {
    case HidingRule::kOnBackground:
      return "\"onBackground\" is false, and this is a folder-background menu";
    case HidingRule::kOnlyKind:
      if (!state.selectedKind) {
        return "onlyKind " + inQuotes(*item.onlyKind) + ", but " + noSingleKind(state);
      }
      return "onlyKind " + inQuotes(*item.onlyKind) + " is not the selection's kind " +
             inQuotes(*state.selectedKind);
    case HidingRule::kOnlyFolders:
      if (!state.selectedKind) return "onlyFolders is true, but " + noSingleKind(state);
      return "onlyFolders is true, but the selection's kind is " + inQuotes(*state.selectedKind);
    case HidingRule::kOnlyKinds: {
      const auto& listed = *item.onlyKinds;
      std::string missing;
      // Names the first selected kind absent from the list, in sorted order: image and pdf
      // selected against a list of image gives pdf.
      for (const std::string& kind : state.selectedKinds) {
        if (std::find(listed.begin(), listed.end(), kind) == listed.end()) {
          missing = kind;
          break;
        }
      }
      return "onlyKinds " + inQuotesList(listed) + " does not contain " + inQuotes(missing);
    }
    case HidingRule::kMinItems:
      return "minItems " + std::to_string(*item.minItems) + ", but " + selectedCountText(state);
    case HidingRule::kRemoveQuarantine:
      return "the action \"removeQuarantine\" is shown only when a selected item is quarantined, "
             "and " +
             std::string(state.onItems ? "none is" : "nothing is selected on a folder background");
  }
  return {};
}

std::vector<EntryVerdict> verdictsFor(const std::vector<Item>& items, const MenuState& state) {
  Walk walk(state);
  walk.list(items, "", 0, true, false);  // the top level is not tidied
  return walk.take();
}

void writeVerdicts(const std::vector<EntryVerdict>& verdicts, std::ostream& out) {
  for (const EntryVerdict& verdict : verdicts) {
    // Two spaces per level, so an entry of a top-level submenu is indented by two. A separator
    // prints as a bare word in place of its title.
    out << std::string(verdict.depth * 2, ' ') << verdict.path << " "
        << (verdict.separator ? std::string("separator") : inQuotes(verdict.title)) << ": "
        << outcomeWord(verdict.outcome);
    if (!verdict.reason.empty()) out << ": " << verdict.reason;
    out << "\n";
  }
}

}  // namespace ravelnook::menutool
