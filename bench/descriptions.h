// Menu descriptions of a given size for the benchmarks, as JSON text.
#pragma once

#include <cstddef>
#include <string>

namespace ravelnook::bench {

// A description of `entries` top-level entries, cycling through ten kinds
// of entry a menu author writes: a separator, plain actions, entries limited
// by onlyKind / onlyKinds / onlyFolders / minItems, a "removeQuarantine"
// entry, an entry with an extra key, and a submenu of two entries. Two
// entries in ten carry a symbol. Every text differs per entry, so nothing
// repeats verbatim.
std::string menuDescription(std::size_t entries);

// The description the menu-request benchmarks publish: 60 entries.
inline constexpr std::size_t kTypicalEntries = 60;

}  // namespace ravelnook::bench
