// Differential: each input is one request line, parsed by the runtime's
// parser and by the reference parser it replaced (nlohmann's DOM and the
// same field rules). Both must give the same answer: the same error with
// the same id, or the same request down to every URL and the bits of every
// coordinate. Also checked: the parser keeps no state from one line to the
// next (one RequestParser serves every input).
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz/reference_request_parser.h"
#include "linux/extensionkit/request.h"

namespace {

namespace extensionkit = ravelnook::extensionkit;
namespace platform = ravelnook::platform;

void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_request_parser: the parsers differ: %s\n", what);
  std::abort();
}

bool sameNumber(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

void checkSameURLs(const std::vector<platform::URL>& a, const std::vector<platform::URL>& b) {
  check(a.size() == b.size(), "selection sizes");
  for (std::size_t i = 0; i < a.size(); ++i) {
    check(a[i].absoluteString() == b[i].absoluteString(), "a selected URL");
  }
}

void checkSameContext(const extensionkit::HostContext& a, const extensionkit::HostContext& b) {
  check(a.selection.has_value() == b.selection.has_value(), "selection presence");
  if (a.selection) checkSameURLs(*a.selection, *b.selection);
  check(a.target.has_value() == b.target.has_value(), "target presence");
  if (a.target) check(a.target->absoluteString() == b.target->absoluteString(), "target");
  check(a.appearance == b.appearance, "appearance");
  check(a.mouse.has_value() == b.mouse.has_value(), "mouse presence");
  if (a.mouse) {
    check(sameNumber(a.mouse->x, b.mouse->x) && sameNumber(a.mouse->y, b.mouse->y), "mouse");
  }
  check(a.screens.size() == b.screens.size(), "screen count");
  for (std::size_t i = 0; i < a.screens.size(); ++i) {
    const platform::Rect &s = a.screens[i], &t = b.screens[i];
    check(sameNumber(s.origin.x, t.origin.x) && sameNumber(s.origin.y, t.origin.y) &&
              sameNumber(s.size.width, t.size.width) && sameNumber(s.size.height, t.size.height),
          "a screen");
  }
}

void checkSameRequest(const extensionkit::Request& a, const extensionkit::Request& b) {
  check(a.id == b.id && a.id.dump() == b.id.dump(), "id");
  check(a.operation.index() == b.operation.index(), "op");
  if (const auto* menu = std::get_if<extensionkit::MenuRequest>(&a.operation)) {
    check(menu->kind == std::get<extensionkit::MenuRequest>(b.operation).kind, "kind");
  }
  if (const auto* click = std::get_if<extensionkit::ClickRequest>(&a.operation)) {
    check(click->tag == std::get<extensionkit::ClickRequest>(b.operation).tag, "tag");
  }
  checkSameContext(a.context, b.context);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static extensionkit::RequestParser parser;
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const auto parsed = parser.parse(line);
  const auto reference = ravelnook::fuzzing::referenceParseRequest(line);
  check(parsed.index() == reference.index(), "one accepts what the other refuses");
  if (const auto* error = std::get_if<extensionkit::RequestError>(&parsed)) {
    const auto& expected = std::get<extensionkit::RequestError>(reference);
    check(error->id == expected.id && error->id.dump() == expected.id.dump(), "the error's id");
    check(error->message == expected.message, "the error's message");
  } else {
    checkSameRequest(std::get<extensionkit::Request>(parsed),
                     std::get<extensionkit::Request>(reference));
  }
  return 0;
}
