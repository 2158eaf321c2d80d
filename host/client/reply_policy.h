// What the host accepts from the extension. The extension runs sandboxed but
// is not trusted: every host (ravelnook-host and the file-manager modules)
// reads its lines through these rules, so that a broken or hostile extension
// can neither open arbitrary links nor hold the host's thread or memory.
#pragma once

#include <chrono>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "RavelNookFinder/text/input_rules.h"

namespace ravelnook::host {

// The longest line the host reads from the extension. A menu of the most
// entries allowed below, each with a rasterised symbol, fits in it.
inline constexpr std::size_t kMaxReplyLength = 8u << 20;
// More menu entries than anyone could read (counted at every depth): such
// a menu is refused as a whole.
inline constexpr std::size_t kMaxMenuEntries = 4096;
// The only scheme the host opens: the companion application's links.
inline constexpr std::string_view kOpenableScheme = "ravelnook";

// What a request asks for, and so what its reply must hold.
enum class RequestKind { kMenu, kClick, kDirectories };

// The kind of a request whose "op" is `op`, or none for an unknown op.
std::optional<RequestKind> requestKindOf(std::string_view op);

// Whether the host may open `url`: a ravelnook: link made only of the
// characters a URI can hold (printable ASCII, no space).
bool isOpenableLink(std::string_view url);

// Parses one line from the extension into `message` within the caps: at
// most text::kMaxNestingDepth deep, at most kMaxMenuEntries objects in "items"
// lists, no NUL byte, and done by `deadline` (the parse stops as soon as it
// passes). Gives none on success, else one line saying why the line was
// refused; `outOfTime` tells whether the deadline was the reason.
std::optional<std::string> parseExtensionLine(std::string_view line,
                                              std::chrono::steady_clock::time_point deadline,
                                              nlohmann::json& message, bool& outOfTime);

// Whether `reply` (an object with the request's id) answers a request of
// `kind`: an error reply ({"error": TEXT}), or for a menu {"menu": OBJECT},
// for a click {"done": true}, for the directories {"directoryURLs": [TEXT…]},
// and in no case a line that carries an "op" or another request's answer.
// Gives none when it does, else what is wrong.
std::optional<std::string> replyShapeProblem(const nlohmann::json& reply, RequestKind kind);

}  // namespace ravelnook::host
