// published: the menu description the companion application publishes in
// its preference domain, or the built-in list when there is none to use.
#include "RavelNookFinder/RavelNookFinderSync.h"
#include "RavelNookFinder/config/item_decoding.h"
#include "RavelNookFinder/config/shared_settings.h"
#include "RavelNookFinder/platform/platform.h"

namespace ravelnook {

const std::vector<RavelNookFinderSync::Item>& RavelNookFinderSync::builtInList() {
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

std::vector<RavelNookFinderSync::Item> RavelNookFinderSync::published() {
  // A new handle, a new read and a new decoder on every call: what the
  // companion publishes, changes or removes shows at the next request.
  std::optional<platform::Data> data;
  {
    auto domain = platform::userDefaults().suite(config::kSharedDomain);
    if (!domain) return builtInList();
    data = domain->dataForKey(config::kMenuKey);
  }
  if (!data) return builtInList();
  // The failure says what is wrong for the menu tools; here it is dropped,
  // and a description that fails anywhere is not used at all.
  auto decoded = config::decodeItemList(*data);
  if (!decoded) return builtInList();
  return std::move(decoded).value();
}

}  // namespace ravelnook
