/*
 * Builds a throwaway desktop under one temporary folder and points the process environment at it.
 * Tests and child processes then talk through plain files: publish and controlFake write what the
 * extension side reads, while the start, request and link logs are read back line by line. One
 * shared instance holds it all, so create has to run before get, and nothing may use the reference
 * after destroy.
 */
#include "test_desktop.h"

#include <glib.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace ravelnook::nautilus::testing {
namespace {

TestDesktop* theDesktop = nullptr;

void writeFile(const std::filesystem::path& path, const std::string& text) {
  // An ofstream does not create folders, so the parent must exist first. Opening truncates, so a
  // second write replaces the earlier text.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

std::vector<std::string> readLines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  // A file that does not exist yet gives no lines, so counts start at 0 before anything has been
  // logged.
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string xmlEscaped(const std::string& text) {
  char* escaped = g_markup_escape_text(text.c_str(), -1);
  std::string result(escaped);
  g_free(escaped);
  return result;
}

}  // namespace

// Members initialise in the order the header declares them, and each path is built from an earlier
// one, so that order must stay.
TestDesktop::TestDesktop()
    : root_(folder_.path()),
      home_(root_ / "home"),
      config_(home_ / ".config"),
      links_(root_ / "links"),
      control_(root_ / "fake-control.json"),
      starts_(root_ / "fake-starts"),
      requests_(root_ / "fake-requests") {}

void TestDesktop::create(const std::string& extension, bool linkHandler) {
  theDesktop = new TestDesktop();
  TestDesktop& d = *theDesktop;
  const std::filesystem::path data = d.home_ / ".local/share";
  std::filesystem::create_directories(d.config_);

  const std::filesystem::path stub = d.root_ / "link-stub";
  if (linkHandler) {
    // The link is an argument to printf, not its format, so percent escapes in it reach the file
    // unchanged, one link per line.
    writeFile(stub, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + d.links_.string() + "'\n");
    std::filesystem::permissions(stub, std::filesystem::perms::owner_all);
    writeFile(data / "applications/ravelnook-link-stub.desktop",
              "[Desktop Entry]\nType=Application\nName=RavelNook link stub\nExec=" + stub.string() +
                  " %u\nMimeType=x-scheme-handler/ravelnook;\nNoDisplay=true\n");
    writeFile(d.config_ / "mimeapps.list",
              "[Default Applications]\nx-scheme-handler/ravelnook=ravelnook-link-stub.desktop\n");
  }

  testsupport::ScopedEnvironment::Changes environment = {
      {"HOME", d.home_.string()},
      {"XDG_CONFIG_HOME", d.config_.string()},
      {"XDG_DATA_HOME", data.string()},
      {"XDG_CACHE_HOME", (d.home_ / ".cache").string()},
      {"GSETTINGS_BACKEND", "memory"},
      {"GIO_USE_VFS", "local"},
      // No session bus: GIO must not try to start one.
      {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ravelnook-test-bus"},
      {"DISPLAY", std::nullopt},
      {"WAYLAND_DISPLAY", std::nullopt},
      {"RAVELNOOK_EXTENSION", extension},
      {"RAVELNOOK_FAKE_CONTROL", d.control_.string()},
      {"RAVELNOOK_FAKE_STARTS", d.starts_.string()},
      {"RAVELNOOK_FAKE_REQUESTS", d.requests_.string()},
  };
  if (!linkHandler) {
    // Nor one the system's data folders could name.
    std::filesystem::create_directories(d.root_ / "no-data");
    // An unset XDG_DATA_DIRS would fall back to the standard system folders, so it has to name a
    // folder, here an empty one.
    environment.emplace_back("XDG_DATA_DIRS", (d.root_ / "no-data").string());
  }
  d.environment_ = std::make_unique<testsupport::ScopedEnvironment>(environment);
}

void TestDesktop::destroy() {
  if (theDesktop == nullptr) return;
  // Members go in reverse order of declaration: the environment is released before the temporary
  // folder.
  delete theDesktop;
  theDesktop = nullptr;
}

TestDesktop& TestDesktop::get() { return *theDesktop; }

std::string TestDesktop::makeFile(const std::string& relative) const {
  writeFile(home_ / relative, "x");
  return (home_ / relative).string();
}

std::string TestDesktop::makeFolder(const std::string& relative) const {
  std::filesystem::create_directories(home_ / relative);
  return (home_ / relative).string();
}

void TestDesktop::publish(const std::string& menuJson, const std::string& token) const {
  // A plist data element holds base64, so the JSON needs no XML escaping; the token is a plain
  // string element and does.
  char* data = g_base64_encode(reinterpret_cast<const guchar*>(menuJson.data()), menuJson.size());
  std::ostringstream plist;
  plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        << "<plist version=\"1.0\"><dict>\n"
        << "<key>ravelNookMenu</key><data>" << data << "</data>\n"
        << "<key>ravelNookLinkToken</key><string>" << xmlEscaped(token) << "</string>\n"
        << "</dict></plist>\n";
  g_free(data);
  writeFile(config_ / "defaults/local.ravelnook.plist", plist.str());
}

void TestDesktop::controlFake(const nlohmann::json& control) const {
  writeFile(control_, control.dump());
}

std::size_t TestDesktop::fakeStarts() const { return readLines(starts_).size(); }

std::vector<nlohmann::json> TestDesktop::fakeRequests() const {
  std::vector<nlohmann::json> requests;
  for (const std::string& line : readLines(requests_)) {
    // With exceptions off, a malformed line becomes a discarded value, so there is still one entry
    // per line.
    requests.push_back(nlohmann::json::parse(line, nullptr, false));
  }
  return requests;
}

std::vector<std::string> TestDesktop::waitForLinks(std::size_t count) const {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::vector<std::string> links = readLines(links_);
  while (links.size() < count && std::chrono::steady_clock::now() < limit) {
    // Dispatches whatever is pending without blocking. The link file is written by another
    // process, so it is polled every 10 ms; on timeout the caller gets fewer links than it asked
    // for.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    links = readLines(links_);
  }
  return links;
}

}  // namespace ravelnook::nautilus::testing
