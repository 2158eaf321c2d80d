// File-system paths as the file URLs the host connection carries.
#pragma once

#include <string>
#include <string_view>

namespace ravelnook::host::cli {

// `path` made absolute the way the kernel resolves it: its folder part is
// the real path of that folder (links followed, "." and ".." resolved on
// disk), and its last component stays as given (a link there is the link).
// A path whose folder does not exist is tidied lexically instead.
std::string absolutePath(std::string_view path);

// The file URL of `path` (made absolute): every byte other than the
// unreserved characters and "/" is percent-encoded, and a folder (followed
// through links) gets a trailing "/". A path that does not exist is still
// turned into a URL, as a file.
std::string fileURL(std::string_view path);

// The folder that holds `path` (made absolute), for the window's target.
std::string parentFolder(std::string_view path);

}  // namespace ravelnook::host::cli
