// The extension's rendered images as files a GTK 3 file manager can show.
//
// Nemo, Caja and Thunar take a menu item's icon only as a string: a themed
// icon name or a file's absolute path (Nemo and Caja load anything else as a
// missing icon). The exact bitmap the extension sent can therefore only be
// shown from a file, which is kept in a folder of this process's own below
// $XDG_RUNTIME_DIR: the folder is private to the user (0700), each file is
// 0600, written under a temporary name and renamed into place, and named
// after a digest of its bytes, so the file managers' icon caches (keyed by
// path) never show an older bitmap under a reused name. Files stay while
// the process may still draw them; the least recently handed-out ones are
// removed beyond a small number, and the whole folder when this object is
// destroyed. Folders left behind by processes that no longer run are
// removed on creation.
#pragma once

#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <string_view>

namespace ravelnook::gtk3 {

class IconFiles final {
 public:
  // Files of `runtimeDir` (normally $XDG_RUNTIME_DIR; empty: images are not
  // shown), at most `keep` of them at a time.
  explicit IconFiles(std::string runtimeDir, std::size_t keep = 256);
  ~IconFiles();
  IconFiles(const IconFiles&) = delete;
  IconFiles& operator=(const IconFiles&) = delete;

  // The absolute path of a file holding exactly `png`, written if needed;
  // none (logged once) when it cannot be written.
  std::optional<std::string> pathFor(std::string_view png);

  // The folder the files are in (created on first use).
  const std::string& folder() const { return folder_; }

 private:
  bool ensureFolder();
  void removeStaleFolders() const;

  std::string runtimeDir_;
  std::string folder_;
  std::size_t keep_;
  bool folderReady_ = false;
  bool failed_ = false;         // logged once
  std::list<std::string> lru_;  // file names, most recently used first
};

}  // namespace ravelnook::gtk3
