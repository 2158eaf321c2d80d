// Environment variables set (or unset) for a scope and restored after it.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ravelnook::testsupport {

class ScopedEnvironment final {
 public:
  // Each name set to its value, or unset where the value is none.
  using Changes = std::vector<std::pair<std::string, std::optional<std::string>>>;
  explicit ScopedEnvironment(const Changes& changes);
  ScopedEnvironment(std::string name, const std::optional<std::string>& value)
      : ScopedEnvironment(Changes{{std::move(name), value}}) {}
  // Puts every variable back as it was, in the reverse order.
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  Changes previous_;
};

}  // namespace ravelnook::testsupport
