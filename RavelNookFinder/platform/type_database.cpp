// The well-known type identities. Each is created once, on first use, and
// lives for the rest of the process.
#include "RavelNookFinder/platform/type_database.h"

namespace ravelnook::platform {

const UTType& UTType::data() {
  static const UTType type("public.data");
  return type;
}

const UTType& UTType::package() {
  static const UTType type("com.apple.package");
  return type;
}

const UTType& UTType::pdf() {
  static const UTType type("com.adobe.pdf");
  return type;
}

const UTType& UTType::image() {
  static const UTType type("public.image");
  return type;
}

const UTType& UTType::movie() {
  static const UTType type("public.movie");
  return type;
}

const UTType& UTType::audio() {
  static const UTType type("public.audio");
  return type;
}

}  // namespace ravelnook::platform
