// The links the file manager's menu opens, read back strictly. A link is
// outside input: anything on the machine may open a ravelnook: link, so
// whatever does not have exactly the shape the extension writes is refused.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ravelnook::companion {

// A link longer than this is refused before it is read (a selection of
// thousands of long paths stays well below it).
inline constexpr std::size_t kMaxLinkBytes = std::size_t{8} << 20;

struct ClickLink final {
  std::string action;                 // not empty
  std::optional<std::string> target;  // an absolute path
  std::vector<std::string> paths;     // absolute paths, in the link's order
  std::optional<std::string> at;      // the click point, as the extension wrote it
  std::string token;                  // compared, never shown

  friend bool operator==(const ClickLink&, const ClickLink&) = default;
};

// Why a link was refused: one sentence for a person. It never quotes the
// link or any of its values, so the token cannot leak through it.
struct LinkRefusal final {
  std::string reason;
  friend bool operator==(const LinkRefusal&, const LinkRefusal&) = default;
};

// Reads `link`: exactly "ravelnook://click?" and a query of name=value
// pairs joined by "&", nothing after it (no fragment). Names are action,
// target, path, at and token; action and token exactly once, target and at
// at most once, path any number of times. Values are percent-decoded (a "+"
// is a plus sign) and may hold any byte but NUL; target and every path must
// be absolute. Raw characters outside a URL query's set (spaces, controls,
// non-ASCII, "#") are refused, as are malformed escapes.
std::variant<ClickLink, LinkRefusal> parseLink(std::string_view link);

}  // namespace ravelnook::companion
