// A fresh folder for one test, removed with everything in it afterwards.
#pragma once

#include <string>

namespace ravelnook::testsupport {

class TemporaryFolder final {
 public:
  // A new folder under $TMPDIR (or /tmp); throws when none can be made.
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::string& path() const { return path_; }
  // The path of `relative` inside the folder; nothing is made.
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

  // Makes `relative` (and the folders above it) holding `content`, and gives
  // its path.
  std::string file(const std::string& relative, const std::string& content = "") const;
  // Makes the folder `relative` (and those above it), and gives its path.
  std::string folder(const std::string& relative) const;

 private:
  std::string path_;
};

// Writes `bytes` to `path`, replacing what was there; throws when it cannot.
void writeFile(const std::string& path, const std::string& bytes);
// The bytes of `path`; empty when it cannot be read.
std::string readFile(const std::string& path);
// Makes `path` and every folder above it.
void makeFolders(const std::string& path);

}  // namespace ravelnook::testsupport
