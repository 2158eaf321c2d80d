// The kind names a selected item can have. Menu descriptions match them in
// "onlyKind" and "onlyKinds", so they are part of the description's format.
#pragma once

#include <array>
#include <string_view>

namespace ravelnook::selection {

inline constexpr std::string_view kFolderKind = "folder";
inline constexpr std::string_view kArchiveKind = "archive";
inline constexpr std::string_view kPdfKind = "pdf";
inline constexpr std::string_view kImageKind = "image";
inline constexpr std::string_view kVideoKind = "video";
inline constexpr std::string_view kAudioKind = "audio";

// Every kind, in the order people read them.
inline constexpr std::array<std::string_view, 6> kKindNames = {
    kFolderKind, kArchiveKind, kPdfKind, kImageKind, kVideoKind, kAudioKind};

// Stands for "no kind" among the selection's kinds; never a kind of its own.
inline constexpr std::string_view kOtherKind = "other";

}  // namespace ravelnook::selection
