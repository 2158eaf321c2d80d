/*
 * Applies a list of environment changes, noting each old value just before its change so the
 * destructor can undo them.
 */
#include "tests/support/scoped_environment.h"

#include <stdlib.h>

#include <cstdlib>

namespace ravelnook::testsupport {
namespace {

void assign(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

}  // namespace

ScopedEnvironment::ScopedEnvironment(const Changes& changes) {
  for (const auto& [name, value] : changes) {
    const char* old = std::getenv(name.c_str());
    previous_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    assign(name, value);
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  // With a name listed twice, the second record holds the first change's value; going backwards
  // assigns the original value last.
  for (auto it = previous_.rbegin(); it != previous_.rend(); ++it) assign(it->first, it->second);
}

}  // namespace ravelnook::testsupport
