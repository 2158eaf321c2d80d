// How ravelnook-defaults read prints values.
#pragma once

#include <plist/plist.h>

#include <string>
#include <string_view>

namespace ravelnook::defaultstool {

// A value alone, for `read DOMAIN KEY`: a string's text and "\n"; data as
// its raw bytes; integers, reals, booleans (1/0) and dates (ISO 8601, UTC)
// as text and "\n"; arrays and dictionaries as an XML property list.
std::string valueAlone(plist_t value);

// One line for `read DOMAIN`: KEY = TYPE VALUE, with strings (and keys
// that are not plain words) quoted with C escapes and data as
// {length = N, bytes = 0x…}. Ends with "\n".
std::string keyLine(std::string_view key, plist_t value);

// `text` in double quotes with \" \\ \n \t \r and \xHH for other controls.
std::string quoted(std::string_view text);

}  // namespace ravelnook::defaultstool
