// A private desktop for one test process: its own home, configuration and
// data folders, and a stub application registered for ravelnook: links that
// writes each link it is given to a file, so tests see the exact link that
// GIO's default handler delivered.
#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

namespace ravelnook::nautilus::testing {

class TestDesktop final {
 public:
  // Creates the folders and sets the environment (before anything reads it)
  // for this process and the extension processes it starts.
  // Without `linkHandler`, no application is registered for ravelnook: links.
  static void create(const std::string& extension, bool linkHandler = true);
  // Removes the folders and puts the environment back.
  static void destroy();
  static TestDesktop& get();

  const std::filesystem::path& home() const { return home_; }

  // Makes a file or folder below the home folder and returns its path.
  std::string makeFile(const std::string& relative) const;
  std::string makeFolder(const std::string& relative) const;

  // Publishes a preference value as the companion application does, in the
  // domain local.ravelnook (a property list in the configuration folder).
  void publish(const std::string& menuJson, const std::string& token) const;

  // What the fake extension reads on every request.
  void controlFake(const nlohmann::json& control) const;
  // How many times the fake extension has started.
  std::size_t fakeStarts() const;
  // Every request line the fake extension has received, parsed.
  std::vector<nlohmann::json> fakeRequests() const;

  // Runs the main loop until the stub has received `count` links in all (or
  // a generous safety limit passes) and returns every link received so far.
  std::vector<std::string> waitForLinks(std::size_t count) const;

 private:
  TestDesktop();
  testsupport::TemporaryFolder folder_;
  std::filesystem::path root_, home_, config_, links_, control_, starts_, requests_;
  std::unique_ptr<testsupport::ScopedEnvironment> environment_;
};

}  // namespace ravelnook::nautilus::testing
