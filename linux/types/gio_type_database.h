// The type database as the freedesktop shared-mime-info database, read
// through GIO. A type's identifier is its mime type ("image/png"). The
// well-known types map onto mime families: image is image/*, movie is
// video/*, audio is audio/*, pdf is application/pdf, each with their
// subclasses; data is every type that is not a file-system node (inode/*).
// Linux has no package types, so nothing conforms to package but itself.
#pragma once

#include "RavelNookFinder/platform/type_database.h"

namespace ravelnook::linuxplatform {

class GioTypeDatabase final : public platform::TypeDatabase {
 public:
  // Looks up the name "x.<extension>" by its glob alone, reading no content.
  // None when the extension is empty or holds "/" or NUL, when the database
  // has no confident answer (several globs match, or none), when it answers
  // a directory type, or when the answer does not conform to `supertype`.
  std::optional<platform::UTType> typeForFilenameExtension(
      std::string_view extension, const platform::UTType& supertype) override;

  bool conforms(const platform::UTType& type, const platform::UTType& other) override;
};

}  // namespace ravelnook::linuxplatform
