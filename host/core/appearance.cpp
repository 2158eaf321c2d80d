/*
 * Reads the desktop's colour scheme through GSettings and maps it to one of two appearance names.
 * The constructor leaves settings_ null if the schema source, schema or key is absent, and name()
 * then gives none.
 */
#include "host/core/appearance.h"

namespace ravelnook::host::core {
namespace {

constexpr const char* kInterfaceSchema = "org.gnome.desktop.interface";
constexpr const char* kColorSchemeKey = "color-scheme";

}  // namespace

DesktopAppearance::DesktopAppearance() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (source == nullptr) return;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, kInterfaceSchema, TRUE);
  if (schema == nullptr) return;
  // GSettings aborts the process when asked for a missing schema or key, so both are looked up
  // first.
  if (g_settings_schema_has_key(schema, kColorSchemeKey)) {
    settings_ = g_settings_new_full(schema, nullptr, nullptr);
  }
  g_settings_schema_unref(schema);
}

DesktopAppearance::~DesktopAppearance() {
  if (settings_ != nullptr) g_object_unref(settings_);
}

std::optional<std::string> DesktopAppearance::name() const {
  if (settings_ == nullptr) return std::nullopt;
  gchar* scheme = g_settings_get_string(settings_, kColorSchemeKey);
  const bool dark = g_strcmp0(scheme, "prefer-dark") == 0;
  g_free(scheme);
  return std::string(dark ? kDarkAppearance : kLightAppearance);
}

}  // namespace ravelnook::host::core
