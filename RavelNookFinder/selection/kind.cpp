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

// Whether `name` ends with `suffix` (ASCII, lower-case) when its ASCII
// letters are lower-cased. Only ASCII letters matter: the suffixes are ASCII,
// and no non-ASCII character lower-cases (by the Unicode default case
// mapping) to a character that could complete one of them, so the test
// gives the answer full case mapping would. Other bytes, valid UTF-8 or not,
// are compared as they are.
bool endsWithIgnoringAsciiCase(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  const std::string_view tail = name.substr(name.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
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

// An archive by name: the name ends with a suffix (tested in order) and has more
// characters than it, counting user-perceived characters. A suffix is ASCII
// and starts with ".", so it stands as characters of its own at the end of
// the name, and a character remains in front of it, exactly when some byte
// precedes it and that byte does not end a prepended mark (which would join
// the dot into its own character).
bool hasArchiveSuffix(std::string_view name, std::span<const std::string_view> suffixes) {
  for (std::string_view suffix : suffixes) {
    if (name.size() <= suffix.size() || !endsWithIgnoringAsciiCase(name, suffix)) continue;
    // Lower-casing changes ASCII letters only, and none is a prepended mark.
    const std::optional<char32_t> before =
        lastCodePoint(name.substr(0, name.size() - suffix.size()));
    if (!before || !isPrepend(*before)) return true;
  }
  return false;
}

// The flags of the item at `url`, each read by itself when first asked.
class SingleFlagReads final : public ItemFlags {
 public:
  SingleFlagReads(const platform::URL& url, platform::FileMetadata& files)
      : url_(url), files_(files) {}
  bool isDirectory() override { return read(ResourceKey::kIsDirectory); }
  bool isPackage() override { return read(ResourceKey::kIsPackage); }

 private:
  bool read(ResourceKey key) {
    std::optional<bool> value;
    const platform::Status status = files_.resourceFlag(url_, key, &value);
    return status.ok() && value.value_or(false);
  }
  const platform::URL& url_;
  platform::FileMetadata& files_;
};

}  // namespace

std::optional<std::string_view> kindOf(const ExtensionTypes::Answer& type, ExtensionTypes& types,
                                       std::string_view name, bool hasDirectoryPath,
                                       ItemFlags& flags) {
  // A package type skips the directory checks. A directory is a folder
  // unless it is a package; a flag that cannot be read, or is absent, counts
  // as false.
  if (!type.packageType && (hasDirectoryPath || flags.isDirectory())) {
    if (flags.isPackage()) return std::nullopt;
    return kFolderKind;
  }
  if (hasArchiveSuffix(name, archiveSuffixes)) return kArchiveKind;
  return types.contentKind(type);
}

std::optional<std::string> kind(const platform::URL& url, platform::FileMetadata& files,
                                platform::TypeDatabase& types) {
  ExtensionTypes typesOfThisItem(types);
  // The extension as it stands: the database decides about its case.
  const ExtensionTypes::Answer& type = typesOfThisItem.lookUp(url.pathExtension());
  SingleFlagReads flags(url, files);
  const std::optional<std::string_view> answer =
      kindOf(type, typesOfThisItem, url.lastPathComponent(), url.hasDirectoryPath(), flags);
  if (!answer) return std::nullopt;
  return std::string(*answer);
}

}  // namespace ravelnook::selection
