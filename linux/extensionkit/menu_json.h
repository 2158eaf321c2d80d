// A menu as the host connection carries it:
//   {"title":T,"items":[…]} with each item either {"separator":true} or
//   {"title":T[,"tag":N,"action":A][,"image":{…}][,"submenu":{menu}]}.
// "tag" and "action" appear only when the item's action is set. A bitmap
// image is {"width","height","pixelsWide","pixelsHigh","template","png"}
// (its first representation, PNG in base64); an unrasterised symbol image
// is {"width","height","template","symbol"[,"tint"]}, the tint being the
// first palette colour it was configured with as {"white","alpha"}.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "RavelNookFinder/platform/menu.h"

namespace ravelnook::extensionkit {

// PNG bytes of a bitmap; empty when it cannot be encoded (the image then
// goes without "png").
using PNGEncoder = std::function<std::string(const platform::BitmapImageRep&)>;

nlohmann::ordered_json menuToJson(const platform::Menu& menu, const PNGEncoder& encodePNG);

// Standard base64 with padding.
std::string base64(std::string_view bytes);

}  // namespace ravelnook::extensionkit
