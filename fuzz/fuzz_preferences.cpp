// Fuzzes the preference files: any bytes as a domain's property-list file,
// XML or binary, read as the extension reads the shared domain (the menu
// description as data, the link token as text) and the standard user
// defaults (the interface style), and parsed directly.
//
// Checked: nothing crashes or leaks; a value comes back only with the type
// asked for, and a data value and a text value of the same key never both.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "linux/defaults/plist_preferences.h"
#include "linux/defaults/property_list_file.h"

namespace {

using ravelnook::linuxplatform::PlistPreferences;

void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_preferences: property violated: %s\n", what);
  std::abort();
}

// One folder for the process, removed at exit.
struct Folder final {
  std::string path;
  Folder() {
    const char* tmp = std::getenv("TMPDIR");
    path = std::string(tmp && *tmp ? tmp : "/tmp") + "/ravelnook-fuzz-prefs-XXXXXX";
    if (::mkdtemp(path.data()) == nullptr) std::abort();
  }
  ~Folder() {
    ::unlink((path + "/local.ravelnook.plist").c_str());
    ::unlink((path + "/.GlobalPreferences.plist").c_str());
    ::rmdir(path.c_str());
  }
};

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) std::abort();
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Folder folder;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  ravelnook::linuxplatform::PropertyList parsed;
  (void)ravelnook::linuxplatform::parsePropertyList(bytes, &parsed);

  writeFile(folder.path + "/local.ravelnook.plist", data, size);
  writeFile(folder.path + "/.GlobalPreferences.plist", data, size);
  PlistPreferences preferences(folder.path);

  auto shared = preferences.suite("local.ravelnook");
  check(shared != nullptr, "the shared domain cannot be opened");
  const auto menu = shared->dataForKey("ravelNookMenu");
  const auto menuAsText = shared->stringForKey("ravelNookMenu");
  check(!(menu && menuAsText), "one key answered as both data and text");
  const auto token = shared->stringForKey("ravelNookLinkToken");
  const auto tokenAsData = shared->dataForKey("ravelNookLinkToken");
  check(!(token && tokenAsData), "one key answered as both text and data");

  auto standard = preferences.standardUserDefaults();
  check(standard != nullptr, "the standard user defaults cannot be opened");
  (void)standard->stringForKey("AppleInterfaceStyle");
  return 0;
}
