// A file-info object as the file manager passes to menu providers, standing
// in for its own (which only exist inside the file manager).
#pragma once

#include <gio/gio.h>

#include <string>
#include <vector>
extern "C" {
#include <nautilus-extension.h>
}

namespace ravelnook::nautilus::testing {

// A file-info for `uri`, whose folder is `parentUri` (empty: none). The file
// manager's URIs never end in "/" except the root's.
NautilusFileInfo* newFakeFileInfo(const std::string& uri, const std::string& parentUri,
                                  bool isDirectory);

// A file-info for a local path.
NautilusFileInfo* newLocalFileInfo(const std::string& path, bool isDirectory);

// A list of file-infos as get_file_items receives it; owns its elements.
class FileList final {
 public:
  FileList() = default;
  FileList(std::initializer_list<NautilusFileInfo*> files);
  ~FileList();
  FileList(const FileList&) = delete;
  FileList& operator=(const FileList&) = delete;
  GList* get() const { return list_; }

 private:
  GList* list_ = nullptr;
};

}  // namespace ravelnook::nautilus::testing
