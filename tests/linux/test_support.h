// Temporary folders, environment variables and child processes for the
// Linux platform's tests, which run against the real file system.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ravelnook::linuxtest {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it.
class TemporaryFolder final {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Sets (or, with none, unsets) an environment variable for a scope.
class ScopedEnvironmentVariable final {
 public:
  ScopedEnvironmentVariable(std::string name, const std::optional<std::string>& value);
  ~ScopedEnvironmentVariable();
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
void makeFolders(const std::string& path);

struct ProcessResult final {
  int exitStatus = -1;  // -1 when the process did not exit normally
  std::string out;
  std::string err;
};

// Runs `argv` (argv[0] looked up in $PATH when it has no "/") with `input`
// on its standard input, in the current environment plus `extraEnv`
// ("NAME=value" entries), and waits for it.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& input = "",
                         const std::vector<std::string>& extraEnv = {});

// Whether python3 can be run.
bool havePython();

}  // namespace ravelnook::linuxtest
