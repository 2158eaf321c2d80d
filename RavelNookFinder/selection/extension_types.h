// The type database's answers for the name extensions of one request's
// selection, each extension looked up once. The database is the platform's
// and cannot change meaning within a request, so an answer given for one
// item holds for every other item with the same extension; a selection of
// 100,000 files mostly has a handful of extensions. Made by the request and
// dropped with it: nothing of it reaches the next request.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "RavelNookFinder/platform/type_database.h"

namespace ravelnook::selection {

class ExtensionTypes final {
 public:
  // What classification needs of one extension's type.
  struct Answer final {
    // UTType(filenameExtension:conformingTo: .data).
    std::optional<platform::UTType> type;
    // Whether that type conforms to package (false without a type).
    bool packageType = false;

   private:
    friend class ExtensionTypes;
    // The content kind, once asked for: the first of pdf, image, video and
    // audio the type conforms to, or none.
    mutable std::optional<std::optional<std::string_view>> content;
  };

  explicit ExtensionTypes(platform::TypeDatabase& types) : types_(types) {}
  ExtensionTypes(const ExtensionTypes&) = delete;
  ExtensionTypes& operator=(const ExtensionTypes&) = delete;

  // The answer for `extension` as it stands (the database decides about
  // case). The database is asked for the type and its package conformance
  // the first time an extension comes; the reference stays valid as long as
  // this object.
  const Answer& lookUp(std::string_view extension);

  // The content kind of `answer`'s type: "pdf", "image", "video" or
  // "audio", the first the type conforms to, tested in that order; none
  // without a type or when it conforms to none. Asked of the database once
  // per extension, and only for extensions whose items reach that test.
  std::optional<std::string_view> contentKind(const Answer& answer);

 private:
  // Heterogeneous look-up: an extension is found without copying it.
  struct Hash final {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>()(text);
    }
  };

  platform::TypeDatabase& types_;
  std::unordered_map<std::string, Answer, Hash, std::equal_to<>> answers_;
};

}  // namespace ravelnook::selection
