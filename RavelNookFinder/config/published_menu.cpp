// published: the companion's description when it reads and decodes whole,
// the built-in list otherwise.
#include "RavelNookFinder/config/published_menu.h"

#include <optional>

#include "RavelNookFinder/config/item_decoding.h"
#include "RavelNookFinder/config/shared_settings.h"

namespace ravelnook::config {

const std::vector<Item>& builtInList() {
  static const std::vector<Item> list = [] {
    Item settings;
    settings.title = "RavelNook Settings\u2026";  // one HORIZONTAL ELLIPSIS
    settings.action = "openSettings";
    settings.symbol = "gearshape";
    settings.onBackground = true;
    return std::vector<Item>{settings};
  }();
  return list;
}

std::vector<Item> published(platform::Preferences& preferences) {
  // A new handle, a new read and a new decoder on every call: what the
  // companion publishes, changes or removes shows at the next request.
  std::optional<platform::Data> data;
  {
    auto domain = preferences.suite(kSharedDomain);
    if (!domain) return builtInList();
    data = domain->dataForKey(kMenuKey);
  }
  if (!data) return builtInList();
  // The failure says what is wrong for the menu tools; here it is dropped,
  // and a description that fails anywhere is not used at all.
  auto decoded = decodeItemList(*data);
  if (!decoded) return builtInList();
  return std::move(decoded).value();
}

}  // namespace ravelnook::config
