// CodingKeys: key texts and the lookup from text to key.
#include "RavelNookFinder/config/item.h"

namespace ravelnook::config {

// codingKey() matches input against these texts and failure messages quote them, so changing one
// changes both the accepted JSON key and the messages.
std::string_view stringValue(CodingKeys key) {
  switch (key) {
    case CodingKeys::title:
      return "title";
    case CodingKeys::action:
      return "action";
    case CodingKeys::symbol:
      return "symbol";
    case CodingKeys::onBackground:
      return "onBackground";
    case CodingKeys::onlyKind:
      return "onlyKind";
    case CodingKeys::onlyFolders:
      return "onlyFolders";
    case CodingKeys::onlyKinds:
      return "onlyKinds";
    case CodingKeys::minItems:
      return "minItems";
    case CodingKeys::children:
      return "children";
  }
  return {};
}

// Compares the text with each key in turn. Text that matches none gives no key, which the decoder
// takes as a member to ignore.
std::optional<CodingKeys> codingKey(std::string_view text) {
  for (CodingKeys key : kAllCodingKeys) {
    if (stringValue(key) == text) return key;
  }
  return std::nullopt;
}

}  // namespace ravelnook::config
