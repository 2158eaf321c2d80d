// File metadata from the kernel: the directory flag from stat (symbolic
// links followed), and extended attributes in Linux's user namespace, where
// attributes from other systems are kept ("com.apple.quarantine" is
// "user.com.apple.quarantine"). Linux has no package directories: the
// package flag is false for every item that exists.
//
// The quarantine mark is Linux's download mark (linux/files/download_mark.h):
// the system's own name, or the origin URL freedesktop's attributes record.
#pragma once

#include "RavelNookFinder/platform/file_metadata.h"
#include "linux/files/attribute_listing.h"

namespace ravelnook::linuxplatform {

class PosixFileMetadata final : public platform::FileMetadata {
 public:
  explicit PosixFileMetadata(RelativeCalls calls = RelativeCalls::kWhereTheKernelHasThem)
      : calls_(calls) {}

  // NotFound when the item does not exist, IOError when it cannot be
  // examined otherwise or the URL has no file-system path.
  platform::Status resourceFlag(const platform::URL& url, platform::ResourceKey key,
                                std::optional<bool>* value) override;

  // For "com.apple.quarantine": whether the item carries the download mark,
  // from one listxattr (names only): OK with *size 0 when it does, since no
  // value is read; NotFound when it does not. For any other name:
  // getxattr(path, "user." + name, NULL, 0), OK with the value's size,
  // NotFound for ENODATA (the attribute is absent). Either way a file system
  // that cannot hold attributes (ENOTSUP) has none, so NotFound; every other
  // failure is IOError.
  platform::Status extendedAttributeSize(const std::string& fileSystemPath, std::string_view name,
                                         std::int64_t* size) override;

  // open(O_PATH | O_DIRECTORY): NotFound when the folder does not exist (or
  // is not a folder), IOError otherwise.
  platform::Status openFolder(const std::string& folderPath,
                              std::unique_ptr<platform::OpenFolder>* folder) override;

  // One fstatat for both flags and one listing for the download mark (any
  // other attribute: one getxattr by full path), relative to `folder` when
  // the item lies directly in it.
  void metadata(const platform::OpenFolder* folder, const std::string& fileSystemPath,
                const platform::MetadataQuery& query, platform::ItemMetadata* found) override;

 private:
  RelativeCalls calls_;
};

}  // namespace ravelnook::linuxplatform
