// kind: the kind name of one selected item, from the type of its name
// extension, its directory and package flags, and its name.
//
// The decision list, first answer wins:
//   1. look up the extension's type once, among types conforming to data;
//   2. a package type skips the directory checks (no flag is read);
//   3-4. a directory (by a trailing "/", else by the directory flag) is
//      "folder", or no kind when its package flag is true;
//   5. a name ending with an archive suffix (and longer than it): "archive";
//   6-7. no type: no kind; else the first of pdf, image, movie, audio that
//      the type conforms to.
// At most two metadata reads, each for a single flag.
#include "RavelNookFinder/RavelNookFinderSync.h"
#include "RavelNookFinder/platform/platform.h"

namespace ravelnook {
namespace {

using platform::ResourceKey;
using platform::UTType;

// The name lower-cased for the suffix test. Only ASCII letters change: the
// suffixes are ASCII, and no non-ASCII character lower-cases (by the Unicode
// default case mapping) to a character that could complete one of them, so
// the test gives the answer full case mapping would. Other bytes, valid
// UTF-8 or not, stay as they are.
std::string lowercasedForSuffixTest(std::string_view name) {
  std::string lowered(name);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

// Step 5: the name ends with a suffix (tested in order) and has at least one
// character in front of it. A suffix starts with ".", which begins a
// character of its own, so a byte in front of the suffix means a character
// in front of it. (The one exception, a prepended concatenation mark such as
// U+0600 joining the dot's character, is judged by its bytes.)
bool hasArchiveSuffix(std::string_view name, std::span<const std::string_view> suffixes) {
  const std::string lowered = lowercasedForSuffixTest(name);
  for (std::string_view suffix : suffixes) {
    // A name that is exactly the suffix is not an archive by this entry.
    if (lowered.size() > suffix.size() && lowered.ends_with(suffix)) return true;
  }
  return false;
}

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

  if (hasArchiveSuffix(url.lastPathComponent(), archiveSuffixes)) return "archive";
  if (!type) return std::nullopt;
  return contentKind(*type);
}

}  // namespace ravelnook
