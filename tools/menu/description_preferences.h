// The preferences `explain` runs the menu request with: the machine's own,
// except that the menu description in the shared domain is the one being
// explained, given as bytes, instead of the published one.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "RavelNookFinder/platform/preferences.h"

namespace ravelnook::menutool {

// The machine's preferences, except that the menu description in the shared
// domain is `description` (or nothing at all when it is none).
class DescriptionPreferences final : public platform::Preferences {
 public:
  DescriptionPreferences(platform::Preferences& machine, std::optional<platform::Data> description)
      : machine_(machine), description_(std::move(description)) {}

  std::unique_ptr<platform::PreferenceDomain> suite(std::string_view name) override;
  std::unique_ptr<platform::PreferenceDomain> standardUserDefaults() override {
    return machine_.standardUserDefaults();
  }

 private:
  platform::Preferences& machine_;
  std::optional<platform::Data> description_;
};

}  // namespace ravelnook::menutool
