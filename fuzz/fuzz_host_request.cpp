// Fuzzes the host connection as the extension serves it: each line of the
// input is one request line handed to RequestServer::handleLine, in order,
// on one server, so menus, clicks and errors follow one another as they do
// on a real connection. The platform below the host session is the
// in-memory fakes, with a published description that has clickable
// entries, a submenu and symbols.
//
// Checked: nothing crashes, throws or leaks; every request gets lines that
// are each one JSON object without a line break, the last being the reply
// with an "id" that is null or an integer; only a click sends `open` lines,
// each with a text "url" and a boolean "activates"; a request answered with
// an error changes no menu state.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "RavelNookFinder/RavelNookFinderSync.h"
#include "linux/extensionkit/host_session.h"
#include "linux/extensionkit/request_server.h"
#include "tests/fakes/fake_platform.h"

namespace {

using ravelnook::RavelNookFinderSync;
namespace extensionkit = ravelnook::extensionkit;
namespace platform = ravelnook::platform;

constexpr std::size_t kMaxLines = 64;

constexpr std::string_view kDescription = R"([
  {"title":"Compress","action":"compress","onBackground":false,"minItems":2},
  {"title":"-","onBackground":false},
  {"title":"Images","onBackground":true,"onlyKinds":["image"],"children":[
    {"title":"Rotate","action":"rotate","symbol":"gearshape","onBackground":true}]},
  {"title":"Remove Quarantine","action":"removeQuarantine","onBackground":false},
  {"title":"Open Here","action":"open here","onBackground":true,"onlyFolders":true},
  {"title":"RavelNook Settings…","action":"openSettings","symbol":"gearshape","onBackground":true}
])";

void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_host_request: property violated: %s\n", what);
  std::abort();
}

std::string fakePNG(const platform::BitmapImageRep& bitmap) {
  return bitmap.pixelsWide % 7 == 0 ? std::string() : std::string("\x89PNG\r\n\x1a\n", 8);
}

void checkReply(const std::vector<std::string>& lines, bool isClick) {
  check(!lines.empty(), "no reply");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    check(lines[i].find('\n') == std::string::npos, "a line holds a line break");
    const nlohmann::json json =
        nlohmann::json::parse(lines[i], nullptr, /*allow_exceptions=*/false);
    check(json.is_object(), "a line is not a JSON object");
    if (i + 1 < lines.size()) {
      check(isClick, "open lines before a reply that is not a click's");
      check(json.contains("op") && json["op"] == "open",
            "a line before the reply is not an open line");
      check(json.contains("url") && json["url"].is_string(), "an open line without a text url");
      check(json.contains("activates") && json["activates"].is_boolean(),
            "an open line without a boolean activates");
    } else {
      check(json.contains("id"), "the reply has no id");
      check(json["id"].is_null() || json["id"].is_number_integer(),
            "the reply's id is neither null nor an integer");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ravelnook::fakes::FakePlatform fakes;
  fakes.publishMenu(kDescription);
  fakes.shared().setString("ravelNookLinkToken", "t0k&n");
  fakes.files.addFile("/home/u/a.jpg");
  fakes.files.addDirectory("/home/u/Photos");
  fakes.files.quarantine("/home/u/a.jpg");

  extensionkit::HostSession session;
  platform::ScopedPlatform installed(session.compose(fakes.platform()));
  RavelNookFinderSync principal;
  extensionkit::RequestServer server(session, principal, fakePNG);

  std::string_view input(reinterpret_cast<const char*>(data), size);
  for (std::size_t served = 0; served < kMaxLines && !input.empty(); ++served) {
    const std::size_t end = input.find('\n');
    const std::string_view line = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);

    const RavelNookFinderSync::MenuState before = RavelNookFinderSync::menuState();
    const std::vector<std::string> lines = server.handleLine(line);
    const nlohmann::json request = nlohmann::json::parse(line, nullptr, false);
    const auto op = request.is_object() ? request.find("op") : request.end();
    const bool isClick = request.is_object() && op != request.end() && *op == "click";
    checkReply(lines, isClick);
    const nlohmann::json reply = nlohmann::json::parse(lines.back(), nullptr, false);
    if (reply.contains("error")) {
      check(lines.size() == 1, "an error reply came with open lines");
      check(RavelNookFinderSync::menuState() == before,
            "a request answered with an error changed the state");
    }
  }
  return 0;
}
