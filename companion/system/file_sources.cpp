/*
 * Supplies the link handler with the current token, the checked user's file and the time. Nothing
 * is cached between calls, so a renewed token or an edited file counts from the next link on.
 */
#include "companion/system/file_sources.h"

#include <ctime>

#include "RavelNookFinder/config/shared_settings.h"
#include "linux/defaults/property_list_file.h"

namespace ravelnook::companion {

std::optional<std::string> DomainTokenSource::currentToken() {
  // Preferences are built afresh here, not kept as a member, so that each call looks at the domain
  // again.
  auto preferences = linuxplatform::makePreferences(environment_);
  auto domain = preferences->suite(config::kSharedDomain);
  if (!domain) return std::nullopt;
  return domain->stringForKey(config::kLinkTokenKey);
}

platform::Status readUserFile(const std::string& path, std::string* bytes) {
  const platform::Status status = linuxplatform::readRegularFile(path, kMaxUserFileBytes, bytes);
  // Reworded so that the message names the path; other failures pass through unchanged.
  if (status.isNotFound()) return platform::Status::NotFound(path + " does not exist");
  return status;
}

std::variant<UserFile, std::string> UserFileSource::load() {
  std::string bytes;
  if (platform::Status status = readUserFile(path_, &bytes); !status.ok()) return status.message();
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  // Without symbol images the artwork check gets no answers here.
  UserFileCheck check = checkUserFile({data, bytes.size()}, nullptr);
  if (!check.valid()) {
    return path_ + " is not valid; see \"ravelnook-menu check " + path_ + "\"";
  }
  return std::move(*check.file);
}

std::string SystemClock::now() {
  const std::time_t seconds = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[32];
  // A four-digit year gives 20 characters, well within the buffer.
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

}  // namespace ravelnook::companion
