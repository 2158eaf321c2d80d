#include "linux/defaults/plist_preferences.h"

#include <cstdint>

#include "linux/defaults/domain_name.h"
#include "linux/defaults/property_list_file.h"

namespace ravelnook::linuxplatform {
namespace {

// Calls `use` with the value under `key` when it has `type`; the tree lives
// only for that call.
template <typename Result, typename Use>
std::optional<Result> withValue(const std::string& path, std::string_view key, plist_type type,
                                Use use) {
  // A key with a NUL byte cannot be asked of libplist, and no file holds it.
  if (key.find('\0') != std::string_view::npos) return std::nullopt;
  PropertyList list;
  if (!readPropertyList(path, &list).ok()) return std::nullopt;
  plist_t value = plist_dict_get_item(list.root.get(), std::string(key).c_str());
  if (value == nullptr || plist_get_node_type(value) != type) return std::nullopt;
  return use(value);
}

}  // namespace

std::unique_ptr<platform::PreferenceDomain> PlistPreferences::suite(std::string_view name) {
  if (!isValidDomainName(name)) return nullptr;
  return std::make_unique<PlistDomain>(domainFilePath(folder_, name));
}

std::unique_ptr<platform::PreferenceDomain> PlistPreferences::standardUserDefaults() {
  return std::make_unique<PlistDomain>(domainFilePath(folder_, kGlobalDomainName));
}

std::optional<platform::Data> PlistDomain::dataForKey(std::string_view key) {
  return withValue<platform::Data>(path_, key, PLIST_DATA, [](plist_t value) {
    uint64_t length = 0;
    const char* bytes = plist_get_data_ptr(value, &length);
    const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes);
    return bytes ? platform::Data(begin, begin + length) : platform::Data();
  });
}

std::optional<std::string> PlistDomain::stringForKey(std::string_view key) {
  return withValue<std::string>(path_, key, PLIST_STRING, [](plist_t value) {
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(value, &length);
    return text ? std::string(text, length) : std::string();
  });
}

}  // namespace ravelnook::linuxplatform
