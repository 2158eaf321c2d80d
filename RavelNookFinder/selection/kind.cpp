// kind: the kind name of one selected item, from the type of its name
// extension, its directory and package flags, and its name.
//
// The decision list, first answer wins:
//   1. the extension's type (looked up once, among types conforming to data);
//   2. a package type skips the directory checks (no flag is read);
//   3. a directory (by a trailing "/", else by the directory flag) is
//      "folder", or no kind when its package flag is true;
//   4. a name ending with an archive suffix (and longer than it): "archive";
//   5. the type's conformance to pdf, image, movie, audio, in that order.
// At most two metadata reads, each for a single flag.
#include "RavelNookFinder/RavelNookFinderSync.h"
#include "RavelNookFinder/platform/platform.h"
#include "RavelNookFinder/selection/name_rule.h"

namespace ravelnook {
namespace {

using platform::ResourceKey;
using platform::UTType;

enum class Directory { kNo, kYes };

// Step 3: whether the item counts as a directory. A flag that cannot be read
// or is left absent counts as "not a directory".
Directory directoryTest(const platform::URL& url) {
  if (url.hasDirectoryPath()) return Directory::kYes;
  std::optional<bool> isDirectory;
  const platform::Status status =
      platform::fileMetadata().resourceFlag(url, ResourceKey::kIsDirectory, &isDirectory);
  return status.ok() && isDirectory.value_or(false) ? Directory::kYes : Directory::kNo;
}

// Step 4, directories only: no kind for a package, "folder" otherwise, also
// when the flag cannot be read.
std::optional<std::string> packageTest(const platform::URL& url) {
  std::optional<bool> isPackage;
  const platform::Status status =
      platform::fileMetadata().resourceFlag(url, ResourceKey::kIsPackage, &isPackage);
  if (status.ok() && isPackage.value_or(false)) return std::nullopt;
  return "folder";
}

// Step 7: the first of the content types the type conforms to.
std::optional<std::string> contentKind(const UTType& type) {
  auto& types = platform::typeDatabase();
  if (types.conforms(type, UTType::pdf())) return "pdf";
  if (types.conforms(type, UTType::image())) return "image";
  if (types.conforms(type, UTType::movie())) return "video";
  if (types.conforms(type, UTType::audio())) return "audio";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> RavelNookFinderSync::kind(const platform::URL& url) {
  auto& types = platform::typeDatabase();
  // The extension as it stands: the database decides about its case.
  const std::optional<UTType> type =
      types.typeForFilenameExtension(url.pathExtension(), UTType::data());

  const bool packageType = type && types.conforms(*type, UTType::package());
  if (!packageType && directoryTest(url) == Directory::kYes) return packageTest(url);

  if (selection::hasArchiveSuffix(url.lastPathComponent(), archiveSuffixes)) return "archive";
  if (!type) return std::nullopt;
  return contentKind(*type);
}

}  // namespace ravelnook
