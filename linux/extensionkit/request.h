// One request of the host connection, parsed and checked as a whole before
// anything acts on it, so that a malformed request changes no state.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "RavelNookFinder/platform/finder_sync.h"
#include "RavelNookFinder/platform/geometry.h"
#include "RavelNookFinder/platform/url.h"

namespace ravelnook::extensionkit {

// What the host reports about the situation of one request. Absent fields
// stay absent: no selection, no target, no screen, no appearance.
struct HostContext final {
  std::optional<std::vector<platform::URL>> selection;
  std::optional<platform::URL> target;
  std::optional<platform::Point> mouse;
  std::vector<platform::Rect> screens;
  std::optional<std::string> appearance;
};

struct MenuRequest final {
  platform::MenuKind kind = 0;
};
struct ClickRequest final {
  std::int64_t tag = 0;
};
struct DirectoriesRequest final {};

struct Request final {
  nlohmann::json id;  // the request's integer id, echoed in its reply
  std::variant<MenuRequest, ClickRequest, DirectoriesRequest> operation;
  HostContext context;
};

// Why a line is not a request. `id` is the line's integer id when the line
// is a JSON object that has one, and null otherwise.
struct RequestError final {
  nlohmann::json id;
  std::string message;
};

// The bytes after a request line that its parser reads (never writes)
// when it works on the line in place.
inline constexpr std::size_t kRequestLinePadding = 64;

// Parses request lines (each without its "\n"). A request is a JSON object
// with an integer "id" and an "op" of "menu" (with "kind", an integer in
// 0…2^64−1), "click" (with "tag", a signed 64-bit integer) or
// "directories"; "selection" is a list of URL strings, "target" a URL
// string, "appearance" a string, "mouse" two numbers and "screens" a list of
// four numbers each. Anything else is a RequestError; unknown keys are
// ignored, and of a repeated key the last value counts. A line nesting
// arrays and objects deeper than text::kMaxNestingDepth, or holding a NUL
// byte, is refused before it is parsed. Memory for a line stays a small
// multiple of its length (no tree of the line is built), and the buffers a
// long line needed are given back when it is done.
class RequestParser final {
 public:
  RequestParser();
  ~RequestParser();
  RequestParser(const RequestParser&) = delete;
  RequestParser& operator=(const RequestParser&) = delete;

  // `readable` is how many bytes from line.data() the parser may read: at
  // least line.size() + kRequestLinePadding spares it a copy of the line.
  std::variant<Request, RequestError> parse(std::string_view line, std::size_t readable = 0);

 private:
  struct Buffers;
  std::variant<Request, RequestError> parseFields(std::string_view line, std::size_t readable);

  std::unique_ptr<Buffers> buffers_;  // made for the first line
};

// One line with a parser of its own.
std::variant<Request, RequestError> parseRequest(std::string_view line);

}  // namespace ravelnook::extensionkit
