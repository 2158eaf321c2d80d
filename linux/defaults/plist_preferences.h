// Preference domains as property-list files, one per domain, in one folder:
// <folder>/<domain>.plist, XML or binary. Every read opens and parses the
// file afresh, so a value another process writes is seen at the next read.
// A missing or unreadable file, a corrupt one, or one whose top level is not
// a dictionary holds no values. Nothing here writes.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "RavelNookFinder/platform/preferences.h"

namespace ravelnook::linuxplatform {

class PlistPreferences final : public platform::Preferences {
 public:
  explicit PlistPreferences(std::string folder) : folder_(std::move(folder)) {}

  // None when `name` could name a file outside the folder (see
  // isValidDomainName); otherwise a handle, whether or not the file exists.
  std::unique_ptr<platform::PreferenceDomain> suite(std::string_view name) override;
  // The global domain, .GlobalPreferences.plist in the same folder.
  std::unique_ptr<platform::PreferenceDomain> standardUserDefaults() override;

 private:
  std::string folder_;
};

// One domain's file. A data value answers only dataForKey:, a string value
// only stringForKey:.
class PlistDomain final : public platform::PreferenceDomain {
 public:
  explicit PlistDomain(std::string path) : path_(std::move(path)) {}

  std::optional<platform::Data> dataForKey(std::string_view key) override;
  std::optional<std::string> stringForKey(std::string_view key) override;

 private:
  std::string path_;
};

}  // namespace ravelnook::linuxplatform
