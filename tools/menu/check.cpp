/*
 * Judges a menu description by running the extension's decoder on it, then words the verdict for a
 * person. checkDescription gathers the outcome in a CheckResult, and writeCheckReport prints from
 * that result together with the same bytes, which the hints need again. Failures end with the
 * sentence about the built-in entry; valid descriptions get counts by depth and their warnings.
 */
#include "tools/menu/check.h"

#include "RavelNookFinder/RavelNookFinderSync.h"
#include "RavelNookFinder/config/item_decoding.h"
#include "tools/menu/failure_hints.h"
#include "tools/menu/quoting.h"

namespace ravelnook::menutool {
namespace {

// Adds each list's size to the slot for its depth, then descends. Two top-level entries, one of
// them with three children, give {2, 3}.
void count(const std::vector<config::Item>& items, std::size_t depth,
           std::vector<std::size_t>& counts) {
  // Returning before the resize keeps an empty submenu from adding a level with a count of zero.
  if (items.empty()) return;
  if (counts.size() <= depth) counts.resize(depth + 1);
  counts[depth] += items.size();
  for (const config::Item& item : items) {
    if (item.children) count(*item.children, depth + 1, counts);
  }
}

}  // namespace

// On return exactly one of items and failure is set. The parsed value can accompany either, since
// text may be well-formed JSON and still not describe a menu.
CheckResult checkDescription(std::span<const std::uint8_t> bytes, platform::SymbolImages* symbols) {
  CheckResult result;
  // The very decoding the extension runs on the published bytes; the parsed
  // value is kept only to look at keys the decoder ignores.
  auto decoded = config::decodeItemList(bytes);
  auto value = config::readJson(bytes);
  if (value) result.value = std::move(value).value();
  if (!decoded) {
    result.failure = decoded.error();
    return result;
  }
  result.items = std::move(decoded).value();
  // Parsing is a separate call from decoding, so its result is tested before it is dereferenced.
  if (result.value) result.warnings = warningsFor(bytes, *result.value, *result.items, symbols);
  return result;
}

std::vector<std::size_t> entriesByDepth(const std::vector<config::Item>& items) {
  std::vector<std::size_t> counts;
  count(items, 0, counts);
  return counts;
}

// Taking front() requires the built-in list to hold at least one entry.
std::string builtInFallbackSentence(bool published) {
  const std::string title = inQuotes(RavelNookFinderSync::builtInList().front().title);
  if (published) {
    return "The extension ignores the whole published description and shows only its built-in "
           "entry " +
           title + ".";
  }
  return "Published as it is, the whole description would be ignored: the extension would show "
         "only its built-in entry " +
         title + ".";
}

void writeCheckReport(const CheckResult& result, std::span<const std::uint8_t> bytes,
                      std::string_view source, bool published, std::ostream& out) {
  if (!result.valid()) {
    out << source << ": not a valid menu description:\n";
    // Relies on checkDescription having set a failure whenever there are no items; a
    // default-constructed result must not be passed in.
    out << "  " << result.failure->describe() << "\n";
    for (const std::string& hint : hintsFor(*result.failure, bytes, result.value)) {
      out << "  " << hint << "\n";
    }
    out << builtInFallbackSentence(published) << "\n";
    return;
  }

  // No counts means the top-level list itself is empty, which is valid and differs from a failure:
  // the built-in entry is not shown either.
  const std::vector<std::size_t> counts = entriesByDepth(*result.items);
  if (counts.empty()) {
    out << source << ": valid menu description, an empty list: the extension adds no entries "
        << "at all, not even " << inQuotes(RavelNookFinderSync::builtInList().front().title)
        << ".\n";
  } else {
    out << source << ": valid menu description.\n";
    for (std::size_t depth = 0; depth < counts.size(); ++depth) {
      out << "  " << (depth == 0 ? std::string("top level") : "depth " + std::to_string(depth))
          << ": " << counted(counts[depth], "entry", "entries") << "\n";
    }
  }
  for (const Warning& warning : result.warnings) {
    out << "warning: " << warning.path << ": " << warning.message << "\n";
  }
  if (!result.warnings.empty()) {
    out << counted(result.warnings.size(), "warning", "warnings")
        << "; the description is used as it stands, warnings included.\n";
  }
}

}  // namespace ravelnook::menutool
