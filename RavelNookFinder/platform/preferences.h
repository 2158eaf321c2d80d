// Preference domains (UserDefaults). Values are typed: data and text never
// answer for each other.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravelnook::platform {

using Data = std::vector<std::uint8_t>;

class PreferenceDomain {
 public:
  virtual ~PreferenceDomain() = default;
  // dataForKey:: the data value under `key`; none when the key is missing,
  // holds another type, or the store cannot be read. Every call reads the
  // store afresh.
  virtual std::optional<Data> dataForKey(std::string_view key) = 0;
  // stringForKey:: the text value under `key`; none likewise.
  virtual std::optional<std::string> stringForKey(std::string_view key) = 0;
};

class Preferences {
 public:
  virtual ~Preferences() = default;
  // UserDefaults(suiteName:): a handle on the named domain, or none when it
  // cannot be opened. Opening reads nothing yet.
  virtual std::unique_ptr<PreferenceDomain> suite(std::string_view name) = 0;
  // UserDefaults.standard: the user's own defaults, global domain included.
  virtual std::unique_ptr<PreferenceDomain> standardUserDefaults() = 0;
};

}  // namespace ravelnook::platform
