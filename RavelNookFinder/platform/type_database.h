// The platform's type database (UTType): types by file-name extension, and
// conformance between types.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ravelnook::platform {

class UTType final {
 public:
  explicit UTType(std::string identifier) : identifier_(std::move(identifier)) {}
  const std::string& identifier() const { return identifier_; }

  // The well-known types the extension tests against.
  static const UTType& data();     // "public.data"
  static const UTType& package();  // "com.apple.package"
  static const UTType& pdf();      // "com.adobe.pdf"
  static const UTType& image();    // "public.image"
  static const UTType& movie();    // "public.movie"
  static const UTType& audio();    // "public.audio"

  friend bool operator==(const UTType&, const UTType&) = default;

 private:
  std::string identifier_;
};

class TypeDatabase {
 public:
  virtual ~TypeDatabase() = default;
  // UTType(filenameExtension:conformingTo:): the type the database assigns to
  // `extension` (used as it stands, not lower-cased) among types conforming
  // to `supertype`; none when it has no confident answer.
  virtual std::optional<UTType> typeForFilenameExtension(std::string_view extension,
                                                         const UTType& supertype) = 0;
  // UTType.conforms(to:): true when `type` is `other` or descends from it.
  virtual bool conforms(const UTType& type, const UTType& other) = 0;
};

}  // namespace ravelnook::platform
