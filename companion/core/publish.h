// `ravelnook publish`: the user's file, checked, into the shared domain.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "RavelNookFinder/platform/status.h"
#include "RavelNookFinder/platform/symbol_images.h"

namespace ravelnook::companion {

struct PublishOutcome final {
  bool published = false;     // ravelNookMenu now holds the file's menu
  bool tokenCreated = false;  // the domain had no token and has one now
  std::string report;         // the check's report, for a person
  std::string problem;        // why the domain could not be written, if so
};

// Checks `bytes` (the user's file, named `source` in messages) and, only
// when it is valid, writes its menu as data under ravelNookMenu in
// local.ravelnook in `defaultsFolder`, and a new token under
// ravelNookLinkToken when the domain holds no text there. One locked
// replace writes both; the file is left with mode 0600, since it holds the
// token. An invalid file changes nothing.
PublishOutcome publishUserFile(std::span<const std::uint8_t> bytes, const std::string& source,
                               const std::string& defaultsFolder, platform::SymbolImages* symbols);

// Replaces the token with a new one: every link built with the old one is
// refused from now on.
platform::Status renewToken(const std::string& defaultsFolder);

}  // namespace ravelnook::companion
