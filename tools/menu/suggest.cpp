/*
 * Picks the known name nearest to a misspelt one. Names that are equal once case and separators
 * are dropped win outright; otherwise the candidates are compared by edit distance, and a limit
 * that depends on length rejects weak matches.
 */
#include "tools/menu/suggest.h"

#include <algorithm>
#include <vector>

namespace ravelnook::menutool {
namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lower);
  return out;
}

// Lower case with the separators people use between words removed.
std::string folded(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != '_' && c != '-' && c != ' ' && c != '.') out.push_back(lower(c));
  }
  return out;
}

}  // namespace

std::size_t editDistance(std::string_view a, std::string_view b) {
  const std::string x = lowered(a), y = lowered(b);
  // Optimal string alignment distance over three rolling rows.
  std::vector<std::size_t> before(y.size() + 1), previous(y.size() + 1), current(y.size() + 1);
  for (std::size_t j = 0; j <= y.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= x.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= y.size(); ++j) {
      const std::size_t cost = x[i - 1] == y[j - 1] ? 0 : 1;
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
      // Two swapped neighbours cost one step instead of two, so "tilte" is at distance 1 from
      // "title".
      if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1]) {
        current[j] = std::min(current[j], before[j - 2] + 1);
      }
    }
    // After both swaps previous holds the row just finished and before the one above it; current
    // holds an old row that the next round overwrites. The result is therefore read from previous.
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return previous[y.size()];
}

std::optional<std::string> nearestName(std::string_view written,
                                       std::span<const std::string_view> known) {
  for (std::string_view name : known) {
    if (folded(name) == folded(written)) return std::string(name);
  }
  std::optional<std::string> best;
  std::size_t bestDistance = 0;
  for (std::string_view name : known) {
    const std::size_t distance = editDistance(written, name);
    const std::size_t longer = std::max(written.size(), name.size());
    // One edit needs a longer name of at least 3 characters, and two edits need at least 6.
    if (distance > 2 || distance * 3 > longer) continue;
    // The strict comparison keeps the earlier name on a tie.
    if (!best || distance < bestDistance) {
      best = std::string(name);
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace ravelnook::menutool
