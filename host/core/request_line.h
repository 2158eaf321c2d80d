// The request lines the host sends, encoded directly: a selection can hold
// a hundred thousand URLs, and the encoding runs on the file manager's main
// thread. The connection adds the "id".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/core/menu_context.h"

namespace ravelnook::host::core {

// Appends `text` as a JSON string. Text that is not UTF-8 has each invalid
// sequence replaced by U+FFFD, as the line must be UTF-8.
void appendJsonString(std::string& out, std::string_view text);

// The members of a menu request and of a click on `tag` for that request,
// as ExtensionConnection::begin takes them.
std::string menuRequestMembers(const MenuContext& context,
                               const std::optional<std::string>& appearance);
std::string clickRequestMembers(const MenuContext& context, long long tag);

}  // namespace ravelnook::host::core
