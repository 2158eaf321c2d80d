// kind: the decision list over the extension's type, the directory and
// package flags, and the name.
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
#include "RavelNookFinder/selection/kind.h"

#include <span>

#include "RavelNookFinder/selection/kind_names.h"

namespace ravelnook::selection {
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

// Whether `c` is a prepended concatenation mark (Grapheme_Cluster_Break =
// Prepend): such a character joins the character after it into one.
bool isPrepend(char32_t c) {
  return (c >= 0x0600 && c <= 0x0605) || c == 0x06DD || c == 0x070F || c == 0x0890 || c == 0x0891 ||
         c == 0x08E2 || c == 0x0D4E || c == 0x110BD || c == 0x110CD || c == 0x111C2 ||
         c == 0x111C3 || c == 0x1193F || c == 0x11941 || c == 0x11A3A ||
         (c >= 0x11A84 && c <= 0x11A89) || c == 0x11D46 || c == 0x11F02;
}

// The last code point of `text` when it ends in well-formed UTF-8, else none.
std::optional<char32_t> lastCodePoint(std::string_view text) {
  std::size_t start = text.size();
  while (start > 0 && text.size() - start < 4 &&
         (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) {
    --start;
  }
  if (start == 0) return std::nullopt;
  --start;
  const auto lead = static_cast<unsigned char>(text[start]);
  const std::size_t length = text.size() - start;
  char32_t c;
  if (lead < 0x80 && length == 1) return lead;
  if ((lead & 0xE0) == 0xC0 && length == 2) {
    c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0 && length == 3) {
    c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0 && length == 4) {
    c = lead & 0x07;
  } else {
    return std::nullopt;
  }
  for (std::size_t i = start + 1; i < text.size(); ++i) {
    c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
  }
  return c;
}

// Step 5: the name ends with a suffix (tested in order) and has more
// characters than it, counting user-perceived characters. A suffix is ASCII
// and starts with ".", so it stands as characters of its own at the end of
// the name, and a character remains in front of it, exactly when some byte
// precedes it and that byte does not end a prepended mark (which would join
// the dot into its own character).
bool hasArchiveSuffix(std::string_view name, std::span<const std::string_view> suffixes) {
  const std::string lowered = lowercasedForSuffixTest(name);
  for (std::string_view suffix : suffixes) {
    if (lowered.size() <= suffix.size() || !lowered.ends_with(suffix)) continue;
    const std::string_view front =
        std::string_view(lowered).substr(0, lowered.size() - suffix.size());
    const std::optional<char32_t> before = lastCodePoint(front);
    if (!before || !isPrepend(*before)) return true;
  }
  return false;
}

enum class Directory { kNo, kYes };

// Step 3: whether the item counts as a directory. A flag that cannot be read
// or is left absent counts as "not a directory".
Directory directoryTest(const platform::URL& url, platform::FileMetadata& files) {
  if (url.hasDirectoryPath()) return Directory::kYes;
  std::optional<bool> isDirectory;
  const platform::Status status = files.resourceFlag(url, ResourceKey::kIsDirectory, &isDirectory);
  return status.ok() && isDirectory.value_or(false) ? Directory::kYes : Directory::kNo;
}

// Step 4, directories only: no kind for a package, "folder" otherwise, also
// when the flag cannot be read.
std::optional<std::string> packageTest(const platform::URL& url, platform::FileMetadata& files) {
  std::optional<bool> isPackage;
  const platform::Status status = files.resourceFlag(url, ResourceKey::kIsPackage, &isPackage);
  if (status.ok() && isPackage.value_or(false)) return std::nullopt;
  return std::string(selection::kFolderKind);
}

// Step 7: the first of the content types the type conforms to.
std::optional<std::string> contentKind(const UTType& type, platform::TypeDatabase& types) {
  if (types.conforms(type, UTType::pdf())) return std::string(selection::kPdfKind);
  if (types.conforms(type, UTType::image())) return std::string(selection::kImageKind);
  if (types.conforms(type, UTType::movie())) return std::string(selection::kVideoKind);
  if (types.conforms(type, UTType::audio())) return std::string(selection::kAudioKind);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> kind(const platform::URL& url, platform::FileMetadata& files,
                                platform::TypeDatabase& types) {
  // The extension as it stands: the database decides about its case.
  const std::optional<UTType> type =
      types.typeForFilenameExtension(url.pathExtension(), UTType::data());

  const bool packageType = type && types.conforms(*type, UTType::package());
  if (!packageType && directoryTest(url, files) == Directory::kYes) return packageTest(url, files);

  if (hasArchiveSuffix(url.lastPathComponent(), archiveSuffixes))
    return std::string(selection::kArchiveKind);
  if (!type) return std::nullopt;
  return contentKind(*type, types);
}

}  // namespace ravelnook::selection
