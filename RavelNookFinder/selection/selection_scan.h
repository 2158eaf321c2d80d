// The one pass a menu request makes over its selection: every item's kind
// and, up to the first marked item, its quarantine mark, both from one look
// at the item. The answers are exactly those of kind() for each item and
// of anyQuarantined() for the selection; the pass only asks for them in
// fewer calls:
//
// - one metadata() look per item for both its flags and its mark (the flags
//   only when the decision list needs them, the mark only until the first
//   marked item; no look at all when neither is needed);
// - items named relative to their folder, opened once for each run of two
//   or more items in the same folder;
// - the type database asked once per name extension (ExtensionTypes);
// - each URL decoded once.
//
// Everything it opens or remembers dies when it returns.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "RavelNookFinder/platform/file_metadata.h"
#include "RavelNookFinder/platform/type_database.h"
#include "RavelNookFinder/platform/url.h"

namespace ravelnook::selection {

struct SelectionScan final {
  // anyQuarantined() of the selection.
  bool quarantined = false;
  // One element per distinct kind() answer; none (no kind) is an element
  // too.
  std::set<std::optional<std::string>> kinds;
};

SelectionScan scanSelection(const std::vector<platform::URL>& urls, platform::FileMetadata& files,
                            platform::TypeDatabase& types);

}  // namespace ravelnook::selection
