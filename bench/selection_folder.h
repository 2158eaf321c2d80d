// The real files the menu-request benchmarks select: one temporary folder of
// kMaxItems items of mixed kinds, made once per process and removed at exit,
// and a configuration folder whose preference domain the benchmarks publish
// menu descriptions in.
//
// Item i is, by i % 10: a folder, .jpg, .png, .pdf, .mp4, .mp3, .zip,
// .tar.gz, .txt, or a name without an extension. Only the very last item
// (index kMaxItems - 1, a plain file) carries the quarantine mark, so every
// quarantine scan runs to the end of its selection: selections shorter than
// kMaxItems hold no marked item, the full one finds the mark at its last
// item.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "RavelNookFinder/platform/url.h"

namespace ravelnook::bench {

inline constexpr std::size_t kMaxItems = 100'000;

class SelectionFolder final {
 public:
  // The folders, made on first use; items are made as paths() or urls()
  // first ask for them. Exits with a message when they cannot be made.
  static SelectionFolder& shared();

  const std::string& root() const { return root_; }
  // ${XDG_CONFIG_HOME} for the platform and the extension process.
  const std::string& configHome() const { return configHome_; }

  // The first `count` items, as file-system paths (no trailing "/").
  std::vector<std::string> paths(std::size_t count);
  // The first `count` items as the host sends them: file URLs, a folder's
  // ending with "/".
  std::vector<platform::URL> urls(std::size_t count);
  // Whether item i is a folder.
  static bool isFolder(std::size_t i) { return i % 10 == 0; }

  // Publishes `json` as the menu description (a data value in
  // "local.ravelnook", binary property list); an empty view removes it, so
  // the built-in list is used.
  void publish(std::string_view json) const;

  ~SelectionFolder();

 private:
  SelectionFolder();
  void makeItems(std::size_t count);
  std::string itemPath(std::size_t i) const;

  std::size_t itemsMade_ = 0;

  std::string base_;  // what is removed at exit
  std::string root_;
  std::string configHome_;
};

}  // namespace ravelnook::bench
