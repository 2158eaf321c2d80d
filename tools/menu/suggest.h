// Suggestions for misspelt names: the known name a person most likely meant.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ravelnook::menutool {

// The name in `known` closest to `written`, or none when nothing is close
// enough to be a plausible typo. A name that differs only in case or in
// separators ("OnlyKind", "only_kind", "only-kind") always matches; otherwise
// the edit distance (insertions, deletions, substitutions and swaps of
// neighbouring characters, case ignored) must be at most 2, and at most a
// third of the longer name, so that short unrelated words are not matched.
// Ties go to the name listed first.
std::optional<std::string> nearestName(std::string_view written,
                                       std::span<const std::string_view> known);

// Edit distance as above, on the lower-cased texts.
std::size_t editDistance(std::string_view a, std::string_view b);

}  // namespace ravelnook::menutool
