#include "linux/types/gio_type_database.h"

#include <gio/gio.h>

#include <memory>
#include <string>

namespace ravelnook::linuxplatform {
namespace {

using platform::UTType;

struct GFree final {
  void operator()(gchar* text) const { g_free(text); }
};

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// A file-system node rather than content (directories, devices, links).
bool isNodeType(std::string_view mime) { return startsWith(mime, "inode/"); }

// The mime pattern a well-known identifier stands for, or the identifier
// itself when it is already a mime type. Either way a view of NUL-terminated
// text (a literal, or the identifier of `type`, which outlives the call):
// conformance is asked several times per selected item, so nothing is
// copied.
std::string_view mimePattern(const UTType& type) {
  if (type == UTType::image()) return "image/*";
  if (type == UTType::movie()) return "video/*";
  if (type == UTType::audio()) return "audio/*";
  if (type == UTType::pdf()) return "application/pdf";
  return type.identifier();
}

}  // namespace

std::optional<UTType> GioTypeDatabase::typeForFilenameExtension(std::string_view extension,
                                                                const UTType& supertype) {
  if (extension.empty() || extension.find('/') != std::string_view::npos ||
      extension.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  const std::string name = "x." + std::string(extension);
  gboolean uncertain = FALSE;
  std::unique_ptr<gchar, GFree> guessed(g_content_type_guess(name.c_str(), nullptr, 0, &uncertain));
  if (!guessed || uncertain) return std::nullopt;
  UTType type(guessed.get());
  if (isNodeType(type.identifier()) || !conforms(type, supertype)) return std::nullopt;
  return type;
}

bool GioTypeDatabase::conforms(const UTType& type, const UTType& other) {
  if (type == other) return true;
  if (other == UTType::package() || type == UTType::package()) return false;
  if (type == UTType::data()) return false;  // data descends from nothing tested here
  if (other == UTType::data()) return !isNodeType(type.identifier());
  const std::string_view mime = mimePattern(type);
  const std::string_view base = mimePattern(other);
  if (mime == base) return true;
  // A family pattern ("image/*") conforms to nothing narrower than itself.
  if (mime.ends_with("/*")) return false;
  return g_content_type_is_a(mime.data(), base.data());
}

}  // namespace ravelnook::linuxplatform
