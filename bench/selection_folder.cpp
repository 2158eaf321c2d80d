/*
 * Builds the benchmarks' files on disk lazily: the constructor makes only the folders, and paths()
 * and urls() add the items through makeItems() before they name them. An item's name and kind
 * follow from its index alone, so itemPath() needs no stored list. publish() writes its preference
 * file under the same temporary base, which the destructor removes as a whole. A failed step while
 * making any of this ends the process through die().
 */
#include "bench/selection_folder.h"

#include <fcntl.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace ravelnook::bench {
namespace {

constexpr std::array<std::string_view, 10> kEndings = {"",     ".jpg", ".png",    ".pdf", ".mp4",
                                                       ".mp3", ".zip", ".tar.gz", ".txt", ""};

// Prints the text for the current errno, so it belongs directly after the call that failed.
[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "ravelnook-bench: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

std::string temporaryBase() {
  const char* tmp = std::getenv("TMPDIR");
  // mkdtemp() replaces the trailing XXXXXX in place, so pattern holds the real path afterwards. An
  // unset or empty TMPDIR falls back to /tmp.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ravelnook-bench-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) die("cannot make a temporary folder");
  return pattern;
}

}  // namespace

SelectionFolder& SelectionFolder::shared() {
  static SelectionFolder folder;
  return folder;
}

SelectionFolder::SelectionFolder()
    : base_(temporaryBase()), root_(base_ + "/Selection"), configHome_(base_ + "/config") {
  if (::mkdir(root_.c_str(), 0755) != 0) die(root_);
  if (::mkdir(configHome_.c_str(), 0755) != 0) die(configHome_);
  const std::string defaults = configHome_ + "/defaults";
  if (::mkdir(defaults.c_str(), 0755) != 0) die(defaults);
}

void SelectionFolder::makeItems(std::size_t count) {
  // itemsMade_ is a high-water mark: after urls(10), urls(1000) makes only items 10 to 999, and a
  // smaller count makes nothing.
  for (; itemsMade_ < count; ++itemsMade_) {
    const std::string path = itemPath(itemsMade_);
    if (isFolder(itemsMade_)) {
      if (::mkdir(path.c_str(), 0755) != 0) die(path);
      continue;
    }
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
    if (fd < 0) die(path);
    ::close(fd);
    // 99,999 % 10 is 9, so the marked item is a plain file with a README name.
    if (itemsMade_ == kMaxItems - 1) {
      constexpr std::string_view kMark = "0083;65f1a2b3;Safari;";
      if (::setxattr(path.c_str(), "user.com.apple.quarantine", kMark.data(), kMark.size(), 0) !=
          0) {
        die("cannot set the quarantine mark on " + path);
      }
    }
  }
}

SelectionFolder::~SelectionFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(base_, ignored);
}

std::string SelectionFolder::itemPath(std::size_t i) const {
  char name[32];
  // Item 7 becomes item-000007.tar.gz and item 9 becomes README-000009.
  std::snprintf(name, sizeof name, "/%s-%06zu", i % 10 == 9 ? "README" : "item", i);
  return root_ + name + std::string(kEndings[i % 10]);
}

std::vector<std::string> SelectionFolder::paths(std::size_t count) {
  makeItems(std::min(count, kMaxItems));
  std::vector<std::string> result;
  result.reserve(count);
  for (std::size_t i = 0; i < count; ++i) result.push_back(itemPath(i));
  return result;
}

std::vector<platform::URL> SelectionFolder::urls(std::size_t count) {
  makeItems(std::min(count, kMaxItems));
  std::vector<platform::URL> result;
  result.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    result.push_back(platform::URL::fileURLWithPath(itemPath(i), isFolder(i)));
  }
  return result;
}

void SelectionFolder::publish(std::string_view json) const {
  const std::string file = configHome_ + "/defaults/local.ravelnook.plist";
  if (json.empty()) {
    std::remove(file.c_str());
    return;
  }
  // The dictionary takes ownership of both nodes, so plist_free() frees them with it; the encoded
  // bytes are a separate buffer with its own plist_to_bin_free().
  plist_t dict = plist_new_dict();
  plist_dict_set_item(dict, "ravelNookMenu", plist_new_data(json.data(), json.size()));
  plist_dict_set_item(dict, "ravelNookLinkToken", plist_new_string("bench-token"));
  char* bytes = nullptr;
  std::uint32_t length = 0;
  plist_to_bin(dict, &bytes, &length);
  plist_free(dict);
  if (bytes == nullptr) die("cannot encode the preference file");
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes, length);
  plist_to_bin_free(bytes);
  if (!out) die(file);
}

}  // namespace ravelnook::bench
