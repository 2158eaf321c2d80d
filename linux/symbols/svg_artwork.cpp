#include "linux/symbols/svg_artwork.h"

#include <cmath>

namespace ravelnook::linuxplatform {
namespace {

bool isPositiveFinite(double value) { return std::isfinite(value) && value > 0; }

// The size the document gives itself: width and height when they resolve
// to pixels, else the viewBox.
bool naturalSizeOf(RsvgHandle* handle, platform::Size* size) {
  gdouble width = 0;
  gdouble height = 0;
  if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height) &&
      isPositiveFinite(width) && isPositiveFinite(height)) {
    *size = {width, height};
    return true;
  }
  gboolean hasViewBox = FALSE;
  RsvgRectangle viewBox{};
  rsvg_handle_get_intrinsic_dimensions(handle, nullptr, nullptr, nullptr, nullptr, &hasViewBox,
                                       &viewBox);
  if (hasViewBox && isPositiveFinite(viewBox.width) && isPositiveFinite(viewBox.height)) {
    *size = {viewBox.width, viewBox.height};
    return true;
  }
  return false;
}

}  // namespace

std::shared_ptr<const SvgArtwork> SvgArtwork::load(const std::string& path) {
  // Read as plain bytes: the path is never taken for a URI, no GIO virtual
  // file system is started, and the artwork cannot pull in other files.
  g_autofree gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) return nullptr;
  g_autoptr(GError) error = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(contents), length, &error);
  if (handle == nullptr) return nullptr;
  // Owned here until the artwork takes it over.
  g_autoptr(GObject) owned = G_OBJECT(handle);
  rsvg_handle_set_dpi(handle, 96);
  platform::Size natural;
  if (!naturalSizeOf(handle, &natural)) return nullptr;
  return std::shared_ptr<const SvgArtwork>(
      new SvgArtwork(RSVG_HANDLE(g_steal_pointer(&owned)), natural));
}

SvgArtwork::~SvgArtwork() { g_object_unref(handle_); }

bool SvgArtwork::render(cairo_t* cairo, double x, double y, double width, double height) const {
  cairo_save(cairo);
  cairo_translate(cairo, x, y);
  cairo_scale(cairo, width / natural_.width, height / natural_.height);
  const RsvgRectangle viewport{0, 0, natural_.width, natural_.height};
  g_autoptr(GError) error = nullptr;
  const bool rendered = rsvg_handle_render_document(handle_, cairo, &viewport, &error);
  cairo_restore(cairo);
  return rendered;
}

}  // namespace ravelnook::linuxplatform
