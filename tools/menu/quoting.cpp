/*
 * Formats quoted texts, lists and counts for the tool's messages, leaving the escaping to the JSON
 * library.
 */
#include "tools/menu/quoting.h"

#include <nlohmann/json.hpp>

namespace ravelnook::menutool {

std::string inQuotes(std::string_view text) {
  // With the default error handler dump would throw on invalid UTF-8; other non-ASCII characters
  // stay readable.
  return nlohmann::json(std::string(text))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string inQuotesList(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ", ";
    out += inQuotes(texts[i]);
  }
  return out + "]";
}

std::string counted(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace ravelnook::menutool
