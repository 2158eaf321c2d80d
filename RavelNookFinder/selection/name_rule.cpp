// The archive name rule.
#include "RavelNookFinder/selection/name_rule.h"

namespace ravelnook::selection {

std::string lowercasedForSuffixTest(std::string_view name) {
  std::string lowered(name);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

bool hasArchiveSuffix(std::string_view name, std::span<const std::string_view> suffixes) {
  const std::string lowered = lowercasedForSuffixTest(name);
  for (std::string_view suffix : suffixes) {
    // A name that is exactly the suffix is not an archive by this entry.
    if (lowered.size() > suffix.size() && lowered.ends_with(suffix)) return true;
  }
  return false;
}

}  // namespace ravelnook::selection
