// The host's side of the platform for an in-process menu request: what the
// file manager would report about the window (selection, folder, mouse,
// screens, appearance), a workspace that opens nothing, and preferences that
// serve a menu description given as bytes instead of the published one.
//
// These stand where the host connection stands in the extension process;
// they decide nothing about the menu.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "RavelNookFinder/platform/appearance.h"
#include "RavelNookFinder/platform/finder_sync.h"
#include "RavelNookFinder/platform/preferences.h"
#include "RavelNookFinder/platform/window_system.h"
#include "RavelNookFinder/platform/workspace.h"

namespace ravelnook::menutool {

class ReportedWindow final : public platform::FinderSyncController {
 public:
  ReportedWindow(std::optional<std::vector<platform::URL>> selection,
                 std::optional<platform::URL> target)
      : selection_(std::move(selection)), target_(std::move(target)) {}

  void setDirectoryURLs(std::set<platform::URL> urls) override { directories_ = std::move(urls); }
  std::set<platform::URL> directoryURLs() const override { return directories_; }
  const std::vector<platform::URL>* selectedItemURLs() override {
    return selection_ ? &*selection_ : nullptr;
  }
  std::optional<platform::URL> targetedURL() override { return target_; }

 private:
  std::optional<std::vector<platform::URL>> selection_;
  std::optional<platform::URL> target_;
  std::set<platform::URL> directories_;
};

// No screen is known, as when ravelnook-host is given no --screen: a
// background menu then has no click point, which changes nothing shown.
class NoScreens final : public platform::WindowSystem {
 public:
  std::vector<platform::Rect> screenFrames() override { return {}; }
  platform::Point mouseLocation() override { return {}; }
};

// The appearance the host would send: dark or light (Aqua).
class FixedAppearance final : public platform::Application {
 public:
  explicit FixedAppearance(bool dark) : dark_(dark) {}
  std::optional<std::string> effectiveAppearanceBestMatch(
      std::span<const std::string_view> names) override;

 private:
  bool dark_;
};

// Keeps the links it is asked to open, and opens none.
class QuietWorkspace final : public platform::Workspace {
 public:
  void open(const platform::URL& url, const platform::OpenConfiguration&) override {
    opened_.push_back(url);
  }
  const std::vector<platform::URL>& opened() const { return opened_; }

 private:
  std::vector<platform::URL> opened_;
};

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
