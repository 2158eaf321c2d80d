// File metadata from the kernel: the directory flag from stat (symbolic
// links followed), and extended attributes in Linux's user namespace, where
// attributes from other systems are kept ("com.apple.quarantine" is
// "user.com.apple.quarantine"). Linux has no package directories: the
// package flag is false for every item that exists.
#pragma once

#include "RavelNookFinder/platform/file_metadata.h"

namespace ravelnook::linuxplatform {

class PosixFileMetadata final : public platform::FileMetadata {
 public:
  // NotFound when the item does not exist, IOError when it cannot be
  // examined otherwise or the URL has no file-system path.
  platform::Status resourceFlag(const platform::URL& url, platform::ResourceKey key,
                                std::optional<bool>* value) override;

  // getxattr(path, "user." + name, NULL, 0): ENODATA (the attribute is
  // absent) is NotFound; every other failure is IOError.
  platform::Status extendedAttributeSize(const std::string& fileSystemPath, std::string_view name,
                                         std::int64_t* size) override;
};

}  // namespace ravelnook::linuxplatform
