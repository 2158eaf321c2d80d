/*
 * Overlays one key of one preference domain with a supplied description and forwards other
 * requests to the wrapped preferences. suite recognises the shared domain by name and wraps it in
 * a DescriptionDomain, which intercepts the menu key.
 */
#include "tools/menu/description_preferences.h"

#include "RavelNookFinder/config/shared_settings.h"

namespace ravelnook::menutool {
namespace {

using config::kMenuKey;
using config::kSharedDomain;

// The shared domain with its menu description replaced; every other key is
// read from the machine's own domain.
class DescriptionDomain final : public platform::PreferenceDomain {
 public:
  DescriptionDomain(std::unique_ptr<platform::PreferenceDomain> machine,
                    const std::optional<platform::Data>& description)
      : machine_(std::move(machine)), description_(description) {}

  std::optional<platform::Data> dataForKey(std::string_view key) override {
    // An absent description is returned as absent, without falling back to the published one.
    if (key == kMenuKey) return description_;
    return machine_ ? machine_->dataForKey(key) : std::nullopt;
  }
  std::optional<std::string> stringForKey(std::string_view key) override {
    // The description exists only as data, so a string stored under this key on the machine stays
    // hidden.
    if (key == kMenuKey) return std::nullopt;
    return machine_ ? machine_->stringForKey(key) : std::nullopt;
  }

 private:
  std::unique_ptr<platform::PreferenceDomain> machine_;
  // Refers to the member of DescriptionPreferences, which must therefore outlive this domain.
  const std::optional<platform::Data>& description_;
};

}  // namespace

std::unique_ptr<platform::PreferenceDomain> DescriptionPreferences::suite(std::string_view name) {
  if (name != kSharedDomain) return machine_.suite(name);
  return std::make_unique<DescriptionDomain>(machine_.suite(name), description_);
}

}  // namespace ravelnook::menutool
