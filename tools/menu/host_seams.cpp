/*
 * Gives an in-process menu request fixed answers: one appearance, and preferences in which a
 * single key is replaced. suite wraps the machine's shared domain so that the menu key is answered
 * from the given description, while other keys and domains still come from the machine.
 */
#include "tools/menu/host_seams.h"

#include <algorithm>

namespace ravelnook::menutool {
namespace {

constexpr std::string_view kSharedDomain = "local.ravelnook";
constexpr std::string_view kMenuKey = "ravelNookMenu";

// The shared domain with its menu description replaced; every other key is
// read from the machine's own domain.
class DescriptionDomain final : public platform::PreferenceDomain {
 public:
  DescriptionDomain(std::unique_ptr<platform::PreferenceDomain> machine,
                    const std::optional<platform::Data>& description)
      : machine_(std::move(machine)), description_(description) {}

  std::optional<platform::Data> dataForKey(std::string_view key) override {
    if (key == kMenuKey) return description_;
    // The machine's domain may be null; its keys then read as absent.
    return machine_ ? machine_->dataForKey(key) : std::nullopt;
  }
  std::optional<std::string> stringForKey(std::string_view key) override {
    // Hides a string the machine may hold under this key, which would otherwise mix with the given
    // description.
    if (key == kMenuKey) return std::nullopt;
    return machine_ ? machine_->stringForKey(key) : std::nullopt;
  }

 private:
  std::unique_ptr<platform::PreferenceDomain> machine_;
  // Refers to the member of DescriptionPreferences, which must outlive the domains it hands out.
  const std::optional<platform::Data>& description_;
};

}  // namespace

std::optional<std::string> FixedAppearance::effectiveAppearanceBestMatch(
    std::span<const std::string_view> names) {
  const std::string_view wanted =
      dark_ ? platform::kAppearanceNameDarkAqua : platform::kAppearanceNameAqua;
  if (std::find(names.begin(), names.end(), wanted) == names.end()) return std::nullopt;
  return std::string(wanted);
}

std::unique_ptr<platform::PreferenceDomain> DescriptionPreferences::suite(std::string_view name) {
  if (name != kSharedDomain) return machine_.suite(name);
  return std::make_unique<DescriptionDomain>(machine_.suite(name), description_);
}

}  // namespace ravelnook::menutool
