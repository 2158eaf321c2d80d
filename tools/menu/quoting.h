// Showing texts from a description in messages: as JSON writes them, so a
// person can search the file for exactly what the message quotes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ravelnook::menutool {

// `text` as a JSON string: in double quotes, with quotes, backslashes and
// control characters escaped. Bytes that are not UTF-8 become U+FFFD.
std::string inQuotes(std::string_view text);

// A JSON array of strings: ["image", "video"].
std::string inQuotesList(const std::vector<std::string>& texts);

// "1 entry", "2 entries".
std::string counted(std::size_t count, std::string_view one, std::string_view many);

}  // namespace ravelnook::menutool
