/*
 * Turns a menu into an ordered JSON tree, and raw bytes into base64 text. menuToJson and
 * itemToJson call each other, so the output nests as deep as the submenus do, and an item's image
 * passes through imageToJson. The caller's PNG encoder is handed down by reference and runs only
 * for bitmap images.
 */
#include "linux/extensionkit/menu_json.h"

namespace ravelnook::extensionkit {
namespace {

using nlohmann::ordered_json;

ordered_json imageToJson(const platform::Image& image, const PNGEncoder& encodePNG) {
  ordered_json json{{"width", image.size.width}, {"height", image.size.height}};
  if (image.isBitmap()) {
    const platform::BitmapImageRep& bitmap = image.representations.front();
    json["pixelsWide"] = bitmap.pixelsWide;
    json["pixelsHigh"] = bitmap.pixelsHigh;
    json["template"] = image.isTemplate;
    // Calling an empty std::function would throw, so it is tested first. With no encoder, or no
    // bytes from it, the image keeps its sizes and goes without "png".
    if (const std::string png = encodePNG ? encodePNG(bitmap) : std::string(); !png.empty()) {
      json["png"] = base64(png);
    }
    return json;
  }
  json["template"] = image.isTemplate;
  if (image.symbol) {
    json["symbol"] = image.symbol->name;
    const auto& configuration = image.symbol->configuration;
    // An empty palette must be ruled out before front(), which is undefined on an empty vector.
    if (configuration && configuration->paletteColors && !configuration->paletteColors->empty()) {
      const platform::Color& tint = configuration->paletteColors->front();
      json["tint"] = ordered_json{{"white", tint.white}, {"alpha", tint.alpha}};
    }
  }
  return json;
}

ordered_json itemToJson(const platform::MenuItem& item, const PNGEncoder& encodePNG) {
  if (item.isSeparatorItem()) return ordered_json{{"separator", true}};
  ordered_json json{{"title", item.title()}};
  if (item.action()) {
    json["tag"] = item.tag();
    json["action"] = *item.action();
  }
  if (item.image()) json["image"] = imageToJson(*item.image(), encodePNG);
  if (item.submenu()) json["submenu"] = menuToJson(*item.submenu(), encodePNG);
  return json;
}

}  // namespace

ordered_json menuToJson(const platform::Menu& menu, const PNGEncoder& encodePNG) {
  ordered_json items = ordered_json::array();
  for (const auto& item : menu.itemArray()) items.push_back(itemToJson(*item, encodePNG));
  return ordered_json{{"title", menu.title()}, {"items", std::move(items)}};
}

std::string base64(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Four characters for every started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The casts keep a byte of 0x80 or more from sign-extending over its neighbours where char is
    // signed.
    const std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16 |
                            static_cast<std::uint8_t>(bytes[i + 1]) << 8 |
                            static_cast<std::uint8_t>(bytes[i + 2]);
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  // One byte left gives two characters and "==", two give three and "=". "M" is 77, so the indexes
  // are 19 and 16: "TQ==".
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (rest == 2) n |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace ravelnook::extensionkit
