/*
 * Finds out by trial whether an entry can ever be shown. It builds each representative menu state,
 * asks the extension's own firstHidingRule about it, and records whether a folder background and
 * whether some selection gets through. Since the rules are not restated here, a rule that starts
 * to depend on something new in MenuState also needs that value varied in the loops.
 */
#include "tools/menu/reach.h"

#include <array>
#include <limits>
#include <string_view>

#include "RavelNookFinder/menu/menu_state.h"
#include "RavelNookFinder/menu/visibility.h"
#include "RavelNookFinder/selection/kind_names.h"

namespace ravelnook::menutool {
namespace {

// Every kind, and "other" for an item of none.
constexpr std::array<std::string_view, selection::kKindNames.size() + 1> kSelectableKinds = [] {
  std::array<std::string_view, selection::kKindNames.size() + 1> kinds{};
  for (std::size_t i = 0; i < selection::kKindNames.size(); ++i)
    kinds[i] = selection::kKindNames[i];
  kinds.back() = selection::kOtherKind;
  return kinds;
}();

bool passes(const config::Item& item, const menu::MenuState& state) {
  return !menu::firstHidingRule(item, state).has_value();
}

}  // namespace

Reach reachOf(const config::Item& item) {
  Reach reach;
  menu::MenuState background;
  background.onItems = false;
  reach.background = passes(item, background);

  // Each bit stands for one selectable kind, so seven kinds give 128 sets, and mask 0 is the empty
  // selection. The search stops after the first set that passes.
  for (unsigned mask = 0; mask < (1u << kSelectableKinds.size()) && !reach.someSelection; ++mask) {
    menu::MenuState state;
    state.onItems = true;
    for (std::size_t i = 0; i < kSelectableKinds.size(); ++i) {
      if (mask & (1u << i)) state.selectedKinds.emplace(kSelectableKinds[i]);
    }
    // A single kind exists only when one real kind is selected; a mixture, or "other" alone,
    // leaves it unset.
    if (state.selectedKinds.size() == 1 && *state.selectedKinds.begin() != menu::kOtherKind) {
      state.selectedKind = *state.selectedKinds.begin();
    }
    const auto fewest = static_cast<std::int64_t>(state.selectedKinds.size());
    // Nothing selected is one situation; any selected item has a kind or
    // "other", so a selection with kinds has at least that many items.
    const std::array<std::int64_t, 2> counts = {
        fewest, fewest == 0 ? 0 : std::numeric_limits<std::int64_t>::max()};
    for (std::int64_t count : counts) {
      state.selectedCount = count;
      for (bool quarantined : {false, true}) {
        if (quarantined && count == 0) continue;
        state.quarantined = quarantined;
        if (passes(item, state)) reach.someSelection = true;
      }
    }
  }
  return reach;
}

}  // namespace ravelnook::menutool
