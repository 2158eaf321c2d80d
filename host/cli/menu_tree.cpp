/*
 * Turns a JSON menu into indented text by walking it depth first and appending to one string
 * shared by the whole recursion. Numbers and images are formatted by small helpers, and a result
 * that is still empty at the end becomes a fixed placeholder line.
 */
#include "host/cli/menu_tree.h"

#include <cmath>
#include <sstream>

namespace ravelnook::host::cli {
namespace {

using nlohmann::json;

std::string number(const json& value) {
  if (!value.is_number()) return "?";
  const double v = value.get<double>();
  std::ostringstream out;
  // Whole values print without exponent or decimals, so 15.0 gives "15" and 1234567.0 stays in
  // full; the 1e15 bound keeps the cast within long long, and infinities go to the stream below.
  if (v == std::floor(v) && std::fabs(v) < 1e15) {
    out << static_cast<long long>(v);
  } else {
    out << v;
  }
  return out.str();
}

std::string imageText(const json& image) {
  // A missing size becomes a null here, which number() shows as "?".
  std::string text = "(image " + number(image.value("width", json())) + "×" +
                     number(image.value("height", json())) + " pt";
  if (image.contains("pixelsWide")) {
    text += ", " + number(image["pixelsWide"]) + "×" + number(image.value("pixelsHigh", json())) +
            " px";
  }
  if (image.value("template", false)) text += ", template";
  if (image.contains("symbol") && image["symbol"].is_string()) {
    text += ", symbol " + image["symbol"].get<std::string>();
  }
  return text + ")";
}

void appendItems(const json& menu, int depth, std::string& out) {
  const json items = menu.is_object() ? menu.value("items", json::array()) : json::array();
  if (!items.is_array()) return;
  for (const json& item : items) {
    if (!item.is_object()) continue;
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    if (item.value("separator", false)) {
      out += "---\n";
      continue;
    }
    const json title = item.value("title", json(""));
    out += title.is_string() ? title.get<std::string>() : title.dump();
    // Decided once, so that the arrow and the recursion after the line's end agree.
    const bool hasSubmenu = item.contains("submenu") && item["submenu"].is_object();
    if (hasSubmenu) out += " ▸";
    if (item.contains("tag")) out += "  [tag " + item["tag"].dump() + "]";
    if (item.contains("image") && item["image"].is_object()) out += "  " + imageText(item["image"]);
    out += '\n';
    if (hasSubmenu) appendItems(item["submenu"], depth + 1, out);
  }
}

}  // namespace

std::string menuTree(const json& menu) {
  std::string out;
  appendItems(menu, 0, out);
  return out.empty() ? "(empty menu)\n" : out;
}

}  // namespace ravelnook::host::cli
