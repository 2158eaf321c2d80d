// Fuzzes the menu description and the menu request built on it.
//
// Input: a 32-byte header that draws the situation (menu kind, selection
// of up to eight items with their metadata and quarantine answers, screens
// and mouse, appearance, symbol failures, how the description is published,
// a tag to click), then the description's bytes. Each input runs on fresh
// in-memory fakes: decodes the bytes, asks for the menu, checks the menu
// against the state the request left, and clicks one tag.
//
// Checked: nothing crashes or leaks; decoding is all or nothing (the
// published list is the decoded list, or the built-in list); tags run
// 0, 1, 2, … depth first over the clickable items and index `actions`
// exactly; kinds other than 0 and 1 give an empty menu and change no state;
// the state's invariants hold after a served request; a click changes no
// state and opens at most one link.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "RavelNookFinder/config/item_decoding.h"
#include "RavelNookFinder/config/published_menu.h"
#include "RavelNookFinder/dispatch/click.h"
#include "RavelNookFinder/menu/menu_request.h"
#include "tests/fakes/fake_platform.h"

namespace {

using ravelnook::fakes::FakePlatform;
using ravelnook::menu::MenuState;
namespace config = ravelnook::config;
namespace platform = ravelnook::platform;

constexpr std::size_t kHeaderSize = 32;

void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_menu_request: property violated: %s\n", what);
  std::abort();
}

// Names that reach every rule of kind(): types, archive suffixes in any
// case, names that are only a suffix, packages, no extension, escapes.
constexpr std::array<const char*, 16> kNames = {
    "photo.jpg",   "clip.mov",       "song.mp3",  "report.pdf", "backup.zip", "notes.tar.gz",
    ".zip",        "REPORT.ZIP",     "Photos",    "Tool.app",   "README",     "a.b.c",
    "clip.mov.gz", "My Files/ä.png", "x%41y.m4a", "dots..."};

// Walks the menu depth first and collects the tags of clickable items.
void collectTags(const platform::Menu& menu, std::vector<std::int64_t>& tags, int depth) {
  check(depth <= 1024, "menu nests deeper than the reader allows");
  for (const auto& item : menu.itemArray()) {
    if (item->action()) tags.push_back(item->tag());
    if (item->submenu() != nullptr) {
      check(item->submenu()->numberOfItems() > 0, "an empty submenu was added");
      check(!item->action(), "an entry with children is clickable");
      collectTags(*item->submenu(), tags, depth + 1);
    }
  }
}

void setUpSelection(FuzzedDataProvider& header, FakePlatform& fakes) {
  const auto count = header.ConsumeIntegralInRange<int>(0, 8);
  std::vector<platform::URL> selection;
  for (int i = 0; i < count; ++i) {
    const std::string path =
        "/home/u/" + std::string(kNames[header.ConsumeIntegral<std::uint8_t>() % kNames.size()]);
    const std::uint8_t flags = header.ConsumeIntegral<std::uint8_t>();
    const bool directoryURL = flags & 1;
    switch ((flags >> 1) & 3) {
      case 0:
        fakes.files.addFile(path);
        break;
      case 1:
        fakes.files.addDirectory(path);
        break;
      case 2:
        fakes.files.addDirectory(path, /*isPackage=*/true);
        break;
      default:
        break;  // unknown: the flags cannot be read
    }
    switch ((flags >> 3) & 3) {
      case 0:
        break;  // no attribute
      case 1:
        fakes.files.quarantine(path, flags >> 5);
        break;
      case 2:
        fakes.files.failAttribute(path, platform::Status::IOError("gone", 2));
        break;
      default:
        fakes.files.attributes[path] = platform::Status::NotFound("absent");
        break;
    }
    selection.push_back(platform::URL::fileURLWithPath(path, directoryURL));
  }
  if (header.ConsumeBool()) {
    fakes.finder.selection = std::move(selection);
  } else {
    fakes.finder.selection = std::nullopt;
  }
  fakes.finder.target = platform::URL::fileURLWithPath("/home/u", true);
}

void setUpSurroundings(FuzzedDataProvider& header, FakePlatform& fakes) {
  fakes.windows.screens.clear();
  if (header.ConsumeBool()) {
    fakes.windows.screens.push_back(
        {{0, 0}, {header.ConsumeFloatingPoint<double>(), header.ConsumeFloatingPoint<double>()}});
  }
  fakes.windows.mouse = {header.ConsumeFloatingPoint<double>(),
                         header.ConsumeFloatingPoint<double>()};
  const std::uint8_t look = header.ConsumeIntegral<std::uint8_t>();
  if (look & 1) fakes.application.bestMatch = "NSAppearanceNameDarkAqua";
  if (look & 2) fakes.application.bestMatch = "NSAppearanceNameAqua";
  if (look & 4)
    fakes.preferences.standard.setString("AppleInterfaceStyle", look & 8 ? "Dark" : "dark");
  fakes.symbols.configurationFails = look & 16;
  fakes.symbols.bitmapFails = look & 32;
  fakes.symbols.symbols["terminal"] = {header.ConsumeFloatingPoint<double>(), 13.0};
}

// How the description reaches the shared domain.
void publish(std::uint8_t how, std::string_view description, FakePlatform& fakes) {
  switch (how % 4) {
    case 0:
    case 1:
      fakes.publishMenu(description);
      break;  // a data value
    case 2:
      fakes.shared().setString("ravelNookMenu", description);
      break;  // wrong type
    default:
      break;  // nothing
  }
  if (how & 4) fakes.shared().setString("ravelNookLinkToken", "token&=%");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t headerSize = std::min(size, kHeaderSize);
  FuzzedDataProvider header(data, headerSize);
  const std::span<const std::uint8_t> description(data + headerSize, size - headerSize);
  const std::string_view text(reinterpret_cast<const char*>(description.data()),
                              description.size());

  FakePlatform fakes;
  const std::uint8_t kindByte = header.ConsumeIntegral<std::uint8_t>();
  const platform::MenuKind kind = kindByte < 192 ? kindByte % 2 : kindByte;
  const std::uint8_t how = header.ConsumeIntegral<std::uint8_t>();
  const std::int64_t tag = header.ConsumeIntegralInRange<std::int64_t>(-1, 64);
  setUpSelection(header, fakes);
  setUpSurroundings(header, fakes);
  publish(how, text, fakes);

  // All or nothing: what the request reads is the decoded list or the
  // built-in one.
  const auto decoded = config::decodeItemList(description);
  const std::vector<config::Item> expected =
      (how % 4 < 2 && decoded.ok()) ? decoded.value() : config::builtInList();
  check(config::published(fakes.preferences) == expected,
        "published() is neither the decoded nor the built-in list");

  // A state that differs from the start values, so "unchanged" means something.
  MenuState state;
  state.actions = {"earlier"};
  state.clickPoint = "1,2";
  const MenuState before = state;

  const ravelnook::menu::MenuSources sources{
      fakes.finder,  fakes.files,       fakes.types,
      fakes.windows, fakes.preferences, {fakes.symbols, fakes.application, fakes.preferences}};
  const std::unique_ptr<platform::Menu> menu = ravelnook::menu::menuFor(kind, state, sources);
  check(menu != nullptr, "no menu");
  check(menu->title().empty(), "the top menu has a title");

  if (kind > 1) {
    check(menu->numberOfItems() == 0, "an unserved kind got items");
    check(state == before, "an unserved kind changed the state");
    return 0;
  }

  std::vector<std::int64_t> tags;
  collectTags(*menu, tags, 0);
  check(tags.size() == state.actions.size(), "tags and actions differ in number");
  for (std::size_t i = 0; i < tags.size(); ++i)
    check(tags[i] == static_cast<std::int64_t>(i), "tags do not run 0, 1, 2, …");

  const bool oneKind = state.selectedKinds.size() == 1 && *state.selectedKinds.begin() != "other";
  check(state.selectedKind.has_value() == oneKind, "selectedKind and selectedKinds disagree");
  if (!state.onItems) {
    check(state.selectedCount == 0 && state.selectedKinds.empty() && !state.quarantined,
          "a background request kept a selection");
  } else {
    check(!state.clickPoint, "a request for items has a click point");
  }

  // A click reads the state and changes nothing.
  const MenuState served = state;
  platform::MenuItem sender("x", std::string(platform::kClickedSelector), "");
  sender.setTag(tag);
  ravelnook::dispatch::click(sender, state, {fakes.finder, fakes.preferences, fakes.workspace});
  check(state == served, "a click changed the state");
  check(fakes.workspace.opened.size() <= 1, "a click opened more than one link");
  const bool inRange = tag >= 0 && static_cast<std::size_t>(tag) < served.actions.size();
  if (!inRange) check(fakes.workspace.opened.empty(), "a tag outside the table opened a link");
  return 0;
}
