/*
 * Supplies the parts of item building that do not depend on the toolkit: stable names, decoded
 * image bytes and the click connection.
 */
#include "host/gtk3/item_builder.h"

#include "host/core/toolkit_boundary.h"

namespace ravelnook::gtk3 {

// Position "2.0" gives "RavelNook-2.0-" and the first 12 hex digits of the title's digest, so a
// changed title changes the name.
std::string itemName(std::string_view position, std::string_view title) {
  g_autofree char* digest = g_compute_checksum_for_data(
      G_CHECKSUM_SHA1, reinterpret_cast<const guchar*>(title.data()), title.size());
  return "RavelNook-" + std::string(position) + "-" + std::string(digest, 12);
}

std::optional<std::string> pngOf(const nlohmann::json& image) {
  if (!image.is_object()) return std::nullopt;
  auto png = image.find("png");
  if (png == image.end() || !png->is_string() || png->get_ref<const std::string&>().empty())
    return std::nullopt;
  gsize length = 0;
  // The bytes are only decoded here; IconFiles::pathFor checks that they start like a PNG.
  g_autofree guchar* bytes = g_base64_decode(png->get_ref<const std::string&>().c_str(), &length);
  if (bytes == nullptr || length == 0) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(bytes), length);
}

namespace detail {

void connectClick(GObject* item, const std::shared_ptr<host::core::ClickTarget>& clicks,
                  long long tag, const std::string& title) {
  // The closure owns the new ItemClick and frees it through freeItemClick.
  g_signal_connect_data(item, "activate", G_CALLBACK(host::core::deliverItemClick),
                        new host::core::ItemClick{clicks, tag, title}, host::core::freeItemClick,
                        GConnectFlags(0));
}

}  // namespace detail
}  // namespace ravelnook::gtk3
