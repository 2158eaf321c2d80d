// A menu reply of the host connection as an indented tree, one item a line:
//   Compress  [tag 0]
//   ---
//   Images ▸
//     Rotate  [tag 1]
//   RavelNook Settings…  [tag 2]  (image 15×13 pt, 30×26 px)
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace ravelnook::host::cli {

// The tree of `menu` ({"title","items"}); "(empty menu)" when it has no
// items. Parts of an item that are missing or of another type are left out.
std::string menuTree(const nlohmann::json& menu);

}  // namespace ravelnook::host::cli
