// The token and the user's file as the link handler reads them: from the
// real preference domain and the real file, anew on every call.
#pragma once

#include <string>

#include "companion/core/seams.h"
#include "linux/platform/linux_platform.h"

namespace ravelnook::companion {

class DomainTokenSource final : public TokenSource {
 public:
  explicit DomainTokenSource(linuxplatform::Environment environment)
      : environment_(std::move(environment)) {}
  std::optional<std::string> currentToken() override;

 private:
  linuxplatform::Environment environment_;
};

class UserFileSource final : public ActionSource {
 public:
  explicit UserFileSource(std::string path) : path_(std::move(path)) {}
  std::variant<UserFile, std::string> load() override;

 private:
  std::string path_;
};

// The largest user's file read.
inline constexpr std::size_t kMaxUserFileBytes = std::size_t{16} << 20;

// Reads the user's file at `path` whole into `bytes`; on failure a
// sentence saying why (NotFound when there is none).
platform::Status readUserFile(const std::string& path, std::string* bytes);

class SystemClock final : public Clock {
 public:
  std::string now() override;
};

}  // namespace ravelnook::companion
