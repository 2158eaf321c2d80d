/*
 * Makes a uniquely named folder that file() and folder() fill and the destructor removes, next to
 * free functions for reading and writing whole files. The constructor sets path_, on which the
 * other members build.
 */
#include "tests/support/temporary_folder.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace ravelnook::testsupport {
namespace fs = std::filesystem;

TemporaryFolder::TemporaryFolder() {
  const char* base = std::getenv("TMPDIR");
  const std::string pattern = std::string(base && *base ? base : "/tmp") + "/ravelnook-test-XXXXXX";
  // mkdtemp replaces the six X in place, so it needs a writable, null-terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
  path_ = name.data();
}

TemporaryFolder::~TemporaryFolder() {
  // Taking an error code keeps remove_all from reporting a failure by an exception, which must not
  // leave a destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string TemporaryFolder::file(const std::string& relative, const std::string& content) const {
  const fs::path path = fs::path(path_) / relative;
  // Opening a file for writing does not make its folders, so they come first.
  fs::create_directories(path.parent_path());
  writeFile(path.string(), content);
  return path.string();
}

std::string TemporaryFolder::folder(const std::string& relative) const {
  const fs::path path = fs::path(path_) / relative;
  fs::create_directories(path);
  return path.string();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void makeFolders(const std::string& path) { fs::create_directories(path); }

}  // namespace ravelnook::testsupport
