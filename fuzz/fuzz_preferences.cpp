// Fuzzes the preference files: any bytes as a domain's property-list file,
// XML or binary, read as the extension reads the shared domain (the menu
// description as data, the link token as text) and the standard user
// defaults (the interface style), and parsed directly.
//
// Checked: nothing crashes or leaks; a value comes back only with the type
// asked for, and a data value and a text value of the same key never both;
// a tree that parses stays within the bounds checked before parsing (its
// nodes, its text and data bytes, its nesting).
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "linux/defaults/plist_preferences.h"
#include "linux/defaults/property_list_bounds.h"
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

struct TreeSize final {
  std::uint64_t nodes = 0;
  std::uint64_t text = 0;
  std::size_t depth = 0;  // containers inside each other
};

// Measures the tree libplist built; the nesting bound keeps the recursion
// shallow.
void measure(plist_t node, std::size_t depth, TreeSize& size) {
  ++size.nodes;
  std::uint64_t length = 0;
  switch (plist_get_node_type(node)) {
    case PLIST_STRING:
      plist_get_string_ptr(node, &length);
      size.text += length;
      return;
    case PLIST_DATA:
      plist_get_data_ptr(node, &length);
      size.text += length;
      return;
    case PLIST_ARRAY:
      size.depth = depth + 1 > size.depth ? depth + 1 : size.depth;
      for (std::uint32_t i = 0; i < plist_array_get_size(node); ++i) {
        measure(plist_array_get_item(node, i), depth + 1, size);
      }
      return;
    case PLIST_DICT: {
      size.depth = depth + 1 > size.depth ? depth + 1 : size.depth;
      plist_dict_iter iterator = nullptr;
      plist_dict_new_iter(node, &iterator);
      for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, iterator, &key, &value);
        if (key == nullptr) break;
        ++size.nodes;
        size.text += std::string_view(key).size();
        std::free(key);
        measure(value, depth + 1, size);
      }
      std::free(iterator);
      return;
    }
    default:
      return;
  }
}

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
  if (ravelnook::linuxplatform::parsePropertyList(bytes, &parsed).ok()) {
    const auto& bounds = ravelnook::linuxplatform::kPropertyListBounds;
    TreeSize size;
    measure(parsed.root.get(), 0, size);
    check(size.nodes <= bounds.nodes, "a parsed tree has more nodes than the bound");
    check(size.text <= bounds.textBytes, "a parsed tree has more text than the bound");
    check(size.depth <= bounds.nesting + 1, "a parsed tree nests deeper than the bound");
  }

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
