/*
 * Turns a system symbol name into the icon names to try in an icon theme, best first. A lookup
 * scans a constant table for an exact match and returns that row's icons. When no row matches, the
 * symbol itself is treated as an icon name, provided it passes a check that keeps path syntax and
 * control characters out. The table is the sole shared state and nothing modifies it, so lookups
 * need no set-up and no particular order.
 */
#include "linux/symbols/symbol_names.h"

#include <algorithm>
#include <array>

namespace ravelnook::linuxplatform {
namespace {

// One row of the table. Both members are views of string literals, which live as long as the
// program, so rows and views taken from them can be handed around without copying.
struct SymbolEntry final {
  // Compared whole and case-sensitively, so "folder" doesn't cover "folder.fill"; each variant
  // needs a row of its own.
  std::string_view symbol;
  // A row written with one icon leaves the second view value-initialised, hence empty. A row with
  // three icons won't compile until the array size is raised here.
  std::array<std::string_view, 2> icons;  // best first; an empty name ends the list
};

// Symbol names as menu descriptions use them, and the Adwaita (or generic
// freedesktop) icons that draw the same thing. Where a newer theme has a
// closer icon, its name comes first and the older one follows.
const std::array kSymbolTable = {
    SymbolEntry{"gearshape", {"emblem-system-symbolic"}},
    SymbolEntry{"gearshape.fill", {"emblem-system-symbolic"}},
    SymbolEntry{"gear", {"emblem-system-symbolic", "preferences-system-symbolic"}},
    SymbolEntry{"folder", {"folder-symbolic"}},
    SymbolEntry{"folder.fill", {"folder-symbolic"}},
    SymbolEntry{"folder.badge.plus", {"folder-new-symbolic"}},
    SymbolEntry{"doc", {"text-x-generic-symbolic"}},
    SymbolEntry{"doc.text", {"x-office-document-symbolic", "text-x-generic-symbolic"}},
    SymbolEntry{"doc.badge.plus", {"document-new-symbolic"}},
    SymbolEntry{"doc.on.doc", {"edit-copy-symbolic"}},
    SymbolEntry{"doc.on.clipboard", {"edit-paste-symbolic"}},
    SymbolEntry{"doc.zipper", {"package-x-generic-symbolic"}},
    SymbolEntry{"photo", {"image-x-generic-symbolic"}},
    SymbolEntry{"photo.on.rectangle", {"image-x-generic-symbolic"}},
    SymbolEntry{"film", {"video-x-generic-symbolic"}},
    SymbolEntry{"video", {"camera-video-symbolic"}},
    SymbolEntry{"camera", {"camera-photo-symbolic"}},
    SymbolEntry{"music.note", {"audio-x-generic-symbolic"}},
    SymbolEntry{"speaker.wave.2", {"audio-volume-high-symbolic"}},
    SymbolEntry{"mic", {"audio-input-microphone-symbolic"}},
    SymbolEntry{"archivebox", {"package-x-generic-symbolic"}},
    SymbolEntry{"trash", {"user-trash-symbolic"}},
    SymbolEntry{"trash.fill", {"user-trash-full-symbolic", "user-trash-symbolic"}},
    SymbolEntry{"terminal", {"utilities-terminal-symbolic"}},
    SymbolEntry{"square.and.arrow.up", {"send-to-symbolic", "document-send-symbolic"}},
    SymbolEntry{"square.and.arrow.down", {"document-save-symbolic"}},
    SymbolEntry{"square.and.pencil", {"document-edit-symbolic"}},
    SymbolEntry{"pencil", {"document-edit-symbolic"}},
    SymbolEntry{"link", {"insert-link-symbolic"}},
    SymbolEntry{"arrow.clockwise", {"view-refresh-symbolic"}},
    SymbolEntry{"arrow.counterclockwise", {"edit-undo-symbolic"}},
    SymbolEntry{"arrow.uturn.backward", {"edit-undo-symbolic"}},
    SymbolEntry{"arrow.uturn.forward", {"edit-redo-symbolic"}},
    SymbolEntry{"arrow.triangle.2.circlepath", {"emblem-synchronizing-symbolic"}},
    SymbolEntry{"arrow.right", {"go-next-symbolic"}},
    SymbolEntry{"arrow.left", {"go-previous-symbolic"}},
    SymbolEntry{"arrow.up", {"go-up-symbolic"}},
    SymbolEntry{"arrow.down", {"go-down-symbolic"}},
    SymbolEntry{"rotate.left", {"object-rotate-left-symbolic"}},
    SymbolEntry{"rotate.right", {"object-rotate-right-symbolic"}},
    SymbolEntry{"magnifyingglass", {"system-search-symbolic", "edit-find-symbolic"}},
    SymbolEntry{"lock", {"changes-prevent-symbolic", "system-lock-screen-symbolic"}},
    SymbolEntry{"lock.open", {"changes-allow-symbolic"}},
    SymbolEntry{"key", {"dialog-password-symbolic"}},
    SymbolEntry{"eye", {"view-reveal-symbolic"}},
    SymbolEntry{"eye.slash", {"view-conceal-symbolic"}},
    SymbolEntry{"star", {"non-starred-symbolic", "starred-symbolic"}},
    SymbolEntry{"star.fill", {"starred-symbolic"}},
    SymbolEntry{"heart", {"emote-love-symbolic"}},
    SymbolEntry{"tag", {"tag-symbolic", "bookmark-new-symbolic"}},
    SymbolEntry{"bookmark", {"user-bookmarks-symbolic"}},
    SymbolEntry{"pin", {"view-pin-symbolic"}},
    SymbolEntry{"info.circle", {"dialog-information-symbolic"}},
    SymbolEntry{"questionmark.circle", {"dialog-question-symbolic", "help-about-symbolic"}},
    SymbolEntry{"exclamationmark.triangle", {"dialog-warning-symbolic"}},
    SymbolEntry{"xmark", {"window-close-symbolic", "process-stop-symbolic"}},
    SymbolEntry{"checkmark", {"object-select-symbolic", "emblem-ok-symbolic"}},
    SymbolEntry{"plus", {"list-add-symbolic"}},
    SymbolEntry{"minus", {"list-remove-symbolic"}},
    SymbolEntry{"shield", {"security-high-symbolic"}},
    SymbolEntry{"externaldrive", {"drive-harddisk-symbolic"}},
    SymbolEntry{"desktopcomputer", {"computer-symbolic"}},
    SymbolEntry{"printer", {"printer-symbolic"}},
    SymbolEntry{"network", {"network-workgroup-symbolic", "network-wired-symbolic"}},
    SymbolEntry{"wifi", {"network-wireless-symbolic"}},
    SymbolEntry{"globe", {"web-browser-symbolic"}},
    SymbolEntry{"house", {"user-home-symbolic"}},
    SymbolEntry{"person", {"avatar-default-symbolic"}},
    SymbolEntry{"person.2", {"system-users-symbolic"}},
    SymbolEntry{"envelope", {"mail-unread-symbolic"}},
    SymbolEntry{"paperplane", {"mail-send-symbolic", "document-send-symbolic"}},
    SymbolEntry{"calendar", {"x-office-calendar-symbolic"}},
    SymbolEntry{"scissors", {"edit-cut-symbolic"}},
    SymbolEntry{"wand.and.stars", {"magic-wand-symbolic", "applications-graphics-symbolic"}},
    SymbolEntry{"paintbrush", {"applications-graphics-symbolic"}},
    SymbolEntry{"hammer", {"hammer-symbolic", "applications-engineering-symbolic"}},
    SymbolEntry{"wrench", {"applications-engineering-symbolic"}},
    SymbolEntry{"ellipsis", {"view-more-horizontal-symbolic"}},
    SymbolEntry{"list.bullet", {"view-list-bullet-symbolic"}},
    SymbolEntry{"square.grid.2x2", {"view-grid-symbolic"}},
    SymbolEntry{"play", {"media-playback-start-symbolic"}},
    SymbolEntry{"pause", {"media-playback-pause-symbolic"}},
    SymbolEntry{"stop", {"media-playback-stop-symbolic"}},
    SymbolEntry{"sun.max", {"weather-clear-symbolic"}},
    SymbolEntry{"moon", {"weather-clear-night-symbolic"}},
};

// Applied just to names that the table doesn't hold, since those come from the caller and go on to
// be used as icon names.
bool canBeIconName(std::string_view name) {
  // Dots are refused only when they are the whole name: "a.b" passes, and "../x" gets past this
  // line but fails on its slash below.
  if (name.empty() || name == "." || name == "..") return false;
  // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there,
  // compare below 0x20 and be refused as a control character. NUL needs no test of its own because
  // it is below 0x20.
  return std::none_of(name.begin(), name.end(), [](char c) {
    return c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
  });
}

}  // namespace

// For example, "gear" gives its two table icons in order, "foo" gives "foo-symbolic" then "foo",
// and "a/b" gives an empty list.
std::vector<std::string> iconNamesForSymbol(std::string_view symbol) {
  // The scan stops at the first matching row, so a second row for the same symbol would have no
  // effect on the result.
  for (const SymbolEntry& entry : kSymbolTable) {
    if (entry.symbol != symbol) continue;
    std::vector<std::string> icons;
    for (std::string_view icon : entry.icons) {
      // Skips the unused second slot, which would otherwise put an empty icon name in the result.
      if (!icon.empty()) icons.emplace_back(icon);
    }
    // A table match is final: the symbol isn't also tried as an icon name. "folder" gives just
    // "folder-symbolic", never plain "folder".
    return icons;
  }
  if (!canBeIconName(symbol)) return {};
  constexpr std::string_view kSymbolic = "-symbolic";
  // A name that already has the suffix is returned alone, so "foo-symbolic" doesn't turn into
  // "foo-symbolic-symbolic".
  if (symbol.ends_with(kSymbolic)) return {std::string(symbol)};
  // The order is the preference: the symbolic form comes before the plain name.
  return {std::string(symbol) + std::string(kSymbolic), std::string(symbol)};
}

// Gives the names in table order. The views point at literals, so they stay valid after the
// returned vector is gone.
std::vector<std::string_view> knownSymbolNames() {
  std::vector<std::string_view> names;
  for (const SymbolEntry& entry : kSymbolTable) names.push_back(entry.symbol);
  return names;
}

}  // namespace ravelnook::linuxplatform
