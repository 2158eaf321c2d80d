// The visibility rules, tested in order before an entry is built.
#include "RavelNookFinder/menu/visibility.h"

#include <algorithm>

namespace ravelnook::menu {
namespace {

// Every kind of the selection is listed; an empty selection always passes.
bool allKindsListed(const std::set<std::string>& selectedKinds,
                    const std::vector<std::string>& listed) {
  return std::all_of(selectedKinds.begin(), selectedKinds.end(), [&](const std::string& kind) {
    return std::find(listed.begin(), listed.end(), kind) != listed.end();
  });
}

}  // namespace

bool isSeparator(const config::Item& item) { return item.title == kSeparatorTitle; }

std::optional<HidingRule> firstHidingRule(const config::Item& item, const MenuState& state) {
  if (!state.onItems && !item.onBackground) return HidingRule::kOnBackground;
  // Must follow the background test, so onBackground can still hide a separator, and precede the
  // rest, so its other conditions are ignored.
  if (isSeparator(item)) return std::nullopt;

  // There is no onItems test here, so an entry with onlyKind is also checked in a background menu.
  if (item.onlyKind && state.selectedKind != item.onlyKind) return HidingRule::kOnlyKind;
  if (state.onItems && item.onlyFolders.value_or(false) &&
      state.selectedKind != selection::kFolderKind) {
    return HidingRule::kOnlyFolders;
  }
  // An onlyKinds that is present but empty hides the entry as soon as one kind is selected.
  if (state.onItems && item.onlyKinds && !allKindsListed(state.selectedKinds, *item.onlyKinds)) {
    return HidingRule::kOnlyKinds;
  }
  // The bound is inclusive: with minItems 2, a count of 1 hides the entry and 2 passes.
  if (item.minItems && state.selectedCount < *item.minItems) return HidingRule::kMinItems;
  if (item.action == kRemoveQuarantineAction && !state.quarantined) {
    return HidingRule::kRemoveQuarantine;
  }
  return std::nullopt;
}

}  // namespace ravelnook::menu
