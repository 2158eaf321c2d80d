// Fuzzes what the companion reads from outside: links and the user's file.
//
// The first byte picks the mode:
//   0: the rest as a link: parseLink never fails but with a refusal, and
//      what it accepts has an action, absolute paths and no NUL anywhere;
//   1: the rest as link parts: the link the extension builds from them (with
//      absolute paths) reads back to exactly those parts;
//   2: the rest as the user's file: the check and its report never fail; a
//      valid file's published menu decodes to its menu, and every command
//      it holds expands for a click without changing its program or turning
//      a value into an option.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "RavelNookFinder/config/item_decoding.h"
#include "RavelNookFinder/dispatch/link.h"
#include "companion/core/command.h"
#include "companion/core/link.h"
#include "companion/core/user_file.h"

namespace {

using namespace ravelnook;

void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_companion: property violated: %s\n", what);
  std::abort();
}

void rawLink(const std::string& text) {
  const auto result = companion::parseLink(text);
  const auto* link = std::get_if<companion::ClickLink>(&result);
  if (link == nullptr) return;
  check(!link->action.empty(), "an accepted link has no action");
  for (const std::string& path : link->paths) {
    check(path.starts_with('/'), "an accepted path is not absolute");
    check(path.find('\0') == std::string::npos, "an accepted path holds a NUL");
  }
  check(!link->target || link->target->starts_with('/'), "an accepted target is not absolute");
}

void builtLink(FuzzedDataProvider& in) {
  dispatch::LinkParts parts;
  parts.action = in.ConsumeRandomLengthString(32);
  if (parts.action.empty()) parts.action = "a";
  if (in.ConsumeBool()) parts.target = "/" + in.ConsumeRandomLengthString(32);
  const int count = in.ConsumeIntegralInRange(0, 5);
  for (int i = 0; i < count; ++i) parts.paths.push_back("/" + in.ConsumeRandomLengthString(32));
  if (in.ConsumeBool()) parts.at = in.ConsumeRandomLengthString(16);
  parts.token = in.ConsumeRemainingBytesAsString();
  auto hasNul = [](const std::string& s) { return s.find('\0') != std::string::npos; };
  bool nul = hasNul(parts.action) || (parts.target && hasNul(*parts.target)) ||
             (parts.at && hasNul(*parts.at)) || hasNul(*parts.token);
  for (const std::string& path : parts.paths) nul = nul || hasNul(path);

  const auto url = dispatch::linkURL(parts);
  check(url.has_value(), "no link was formed");
  const auto result = companion::parseLink(url->absoluteString());
  if (nul) {
    check(std::holds_alternative<companion::LinkRefusal>(result), "a NUL was accepted");
    return;
  }
  const auto* link = std::get_if<companion::ClickLink>(&result);
  check(link != nullptr, "a link the extension built was refused");
  check(link->action == parts.action && link->target == parts.target &&
            link->paths == parts.paths && link->at == parts.at && link->token == *parts.token,
        "a link does not read back to its parts");

  // Every command runs its own program, and values never become options.
  const std::vector<std::string> run = {"prog", "{paths}", "{at}", "x{target}"};
  const auto expanded = companion::expandCommand(run, *link);
  if (const auto* argvs = std::get_if<0>(&expanded)) {
    for (const auto& argv : *argvs) {
      check(argv.front() == "prog", "the program changed");
      for (std::size_t i = 1; i < argv.size(); ++i) {
        check(!argv[i].starts_with('-'), "a value became an option");
      }
    }
  }
}

void userFile(const std::string& text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const companion::UserFileCheck result = companion::checkUserFile({bytes, text.size()}, nullptr);
  std::ostringstream report;
  companion::writeUserFileReport(result, {bytes, text.size()}, "menu.json", report);
  if (!result.valid()) return;
  const std::string& menu = result.file->menuBytes;
  const auto decoded =
      config::decodeItemList({reinterpret_cast<const std::uint8_t*>(menu.data()), menu.size()});
  check(static_cast<bool>(decoded) && decoded.value() == result.file->menu,
        "the published menu does not decode to the file's menu");
  companion::ClickLink link;
  link.action = "a";
  link.target = "/t";
  link.paths = {"/p", "/-q"};
  link.at = "-1,2";
  for (const auto& [name, command] : result.file->actions) {
    check(companion::commandProblems(command.run).empty(), "a valid file holds a bad command");
    const auto expanded = companion::expandCommand(command.run, link);
    if (const auto* argvs = std::get_if<0>(&expanded)) {
      for (const auto& argv : *argvs)
        check(argv.front() == command.run.front(), "the program changed");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  FuzzedDataProvider in(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      rawLink(in.ConsumeRemainingBytesAsString());
      break;
    case 1:
      builtLink(in);
      break;
    default:
      userFile(in.ConsumeRemainingBytesAsString());
      break;
  }
  return 0;
}
