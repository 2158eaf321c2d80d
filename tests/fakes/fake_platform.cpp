// The fakes' behaviour: answers from what the test filled in, and a record
// of every question.
#include "tests/fakes/fake_platform.h"

#include <algorithm>

namespace ravelnook::fakes {

using platform::Status;
using platform::URL;

// Answers the platform's questions from values a test has filled in and logs the questions for the
// test to read afterwards. The calls log before they look for an answer, so failed and empty
// lookups are on record too, and what was not filled in is answered as absent. FakePlatform ties
// the fakes together by handing out pointers to its own members, so a change made by a test shows
// in the next call. This helper reads a trailing slash as the mark of a folder: "/a/" becomes the
// path "/a" with the directory flag set, while "/" stays as it is.
URL fileURL(std::string_view path) {
  const bool directory = path.size() > 1 && path.ends_with('/');
  if (directory) path.remove_suffix(1);
  return URL::fileURLWithPath(path, directory || path == "/");
}

// --- Finder host -----------------------------------------------------------

void FakeFinderSyncController::selectPaths(const std::vector<std::string>& paths) {
  // An empty list still sets a selection. The controller then returns a pointer to an empty
  // vector, whereas an unset selection gives null.
  std::vector<URL> urls;
  for (const std::string& path : paths) urls.push_back(fileURL(path));
  selection = std::move(urls);
}

void FakeFinderSyncController::setDirectoryURLs(std::set<URL> urls) {
  // The log takes its copy first, because the next line moves the set away.
  directoryAssignments.push_back(urls);
  directories_ = std::move(urls);
}

const std::vector<URL>* FakeFinderSyncController::selectedItemURLs() {
  ++selectedItemURLsCalls;
  // The pointer leads into the fake itself, so its target changes or goes away when a test sets
  // another selection.
  return selection ? &*selection : nullptr;
}

std::optional<URL> FakeFinderSyncController::targetedURL() {
  ++targetedURLCalls;
  return target;
}

// --- Preferences -----------------------------------------------------------

std::optional<platform::Data> FakePreferenceDomain::dataForKey(std::string_view key) {
  // The prefix tells a read as data from a read of the same key as a string.
  reads_->push_back("data:" + std::string(key));
  // The hook runs after the logging and before the lookup, so a test can change the stored values
  // in it and this very read sees the change.
  if (*onRead_) (*onRead_)(key);
  auto found = values_->find(key);
  if (found == values_->end()) return std::nullopt;
  // A value stored under the key as a string counts as absent here, just as data does in
  // stringForKey.
  if (const auto* data = std::get_if<platform::Data>(&found->second)) return *data;
  return std::nullopt;
}

std::optional<std::string> FakePreferenceDomain::stringForKey(std::string_view key) {
  reads_->push_back("string:" + std::string(key));
  if (*onRead_) (*onRead_)(key);
  auto found = values_->find(key);
  if (found == values_->end()) return std::nullopt;
  if (const auto* text = std::get_if<std::string>(&found->second)) return *text;
  return std::nullopt;
}

void FakeDomainStore::setData(std::string_view key, std::string_view bytes) {
  // A key holds one value of either kind, so setting data replaces a string stored earlier under
  // that name.
  values_.insert_or_assign(std::string(key), platform::Data(bytes.begin(), bytes.end()));
}

void FakeDomainStore::setString(std::string_view key, std::string_view text) {
  values_.insert_or_assign(std::string(key), std::string(text));
}

void FakeDomainStore::remove(std::string_view key) {
  // Erased through the iterator, since find accepts a string_view here while erase by key may need
  // a std::string. Removing an absent key does nothing.
  auto found = values_.find(key);
  if (found != values_.end()) values_.erase(found);
}

FakeDomainStore& FakePreferences::domain(std::string_view name) {
  auto found = domains_.find(name);
  // Created on first mention, so a test can fill a domain before the code under test opens it, and
  // both reach the same store.
  if (found == domains_.end()) found = domains_.emplace(std::string(name), FakeDomainStore()).first;
  return found->second;
}

std::unique_ptr<platform::PreferenceDomain> FakePreferences::suite(std::string_view name) {
  suitesOpened.emplace_back(name);
  // Failure has to be asked for by name. A suite nobody has filled opens as an empty domain.
  if (unopenable.contains(name)) return nullptr;
  return domain(name).open();
}

std::unique_ptr<platform::PreferenceDomain> FakePreferences::standardUserDefaults() {
  ++standardOpened;
  if (standardUnavailable) return nullptr;
  return standard.open();
}

// --- File metadata ---------------------------------------------------------

FakeFileMetadata::Entry& FakeFileMetadata::addFile(const std::string& path) {
  // Replaces an earlier entry for the path, with its statuses. The returned reference lets a test
  // go on to set a failure for one of the flags.
  return entries[path] = Entry{false, false, Status::OK(), Status::OK()};
}

FakeFileMetadata::Entry& FakeFileMetadata::addDirectory(const std::string& path, bool isPackage) {
  return entries[path] = Entry{true, isPackage, Status::OK(), Status::OK()};
}

// Shared by resourceFlag and metadata, and it logs nothing itself so that each caller can keep its
// own record. On failure the value is left as it was.
Status FakeFileMetadata::flagOf(const std::string& path, platform::ResourceKey key,
                                std::optional<bool>* value) const {
  auto found = entries.find(path);
  if (found == entries.end()) return Status::IOError("no such file", 2);
  const Entry& entry = found->second;
  const bool directoryKey = key == platform::ResourceKey::kIsDirectory;
  // Each flag has its own status, so one can fail while the other is still readable.
  const Status& status = directoryKey ? entry.directoryStatus : entry.packageStatus;
  if (!status.ok()) return status;
  *value = directoryKey ? entry.isDirectory : entry.isPackage;
  return Status::OK();
}

// There are three outcomes: no entry gives NotFound, a stored Status is returned as the failure to
// play, and a stored number is the size. The size is written in the last case alone.
Status FakeFileMetadata::attributeOf(const std::string& path, std::int64_t* size) const {
  auto found = attributes.find(path);
  if (found == attributes.end()) return Status::NotFound("no such attribute");
  if (const auto* status = std::get_if<Status>(&found->second)) return *status;
  *size = std::get<std::int64_t>(found->second);
  return Status::OK();
}

Status FakeFileMetadata::resourceFlag(const URL& url, platform::ResourceKey key,
                                      std::optional<bool>* value) {
  flagReads.push_back({url, key});
  return flagOf(url.path(), key, value);
}

Status FakeFileMetadata::extendedAttributeSize(const std::string& fileSystemPath,
                                               std::string_view name, std::int64_t* size) {
  // The attribute's name is logged but has no part in the answer: attributes is keyed by path, so
  // a test that cares about the name must check this record.
  attributeQueries.push_back({fileSystemPath, std::string(name)});
  return attributeOf(fileSystemPath, size);
}

namespace {

// The open folder carries nothing but its path, which lets metadata record the folder a look went
// through.
class FakeFolder final : public platform::OpenFolder {
 public:
  explicit FakeFolder(std::string path) : path(std::move(path)) {}
  const std::string path;
};

}  // namespace

Status FakeFileMetadata::openFolder(const std::string& folderPath,
                                    std::unique_ptr<platform::OpenFolder>* folder) {
  foldersOpened.push_back(folderPath);
  // A refused folder is still in foldersOpened, which therefore counts attempts. The caller's
  // pointer is not touched.
  if (unopenableFolders.contains(folderPath)) return Status::IOError("cannot open", 13);
  *folder = std::make_unique<FakeFolder>(folderPath);
  return Status::OK();
}

void FakeFileMetadata::metadata(const platform::OpenFolder* folder,
                                const std::string& fileSystemPath,
                                const platform::MetadataQuery& query,
                                platform::ItemMetadata* found) {
  // The cast holds because openFolder creates nothing but FakeFolder objects; a folder from
  // another platform must not be passed in. A null folder is logged as an empty path.
  looks.push_back({folder ? static_cast<const FakeFolder*>(folder)->path : std::string(),
                   fileSystemPath, query.flags, std::string(query.attribute)});
  // Parts that were not asked for stay as the caller left them. The two flags are read
  // independently, so a failure of the first does not keep the second from being filled.
  if (query.flags) {
    found->directoryStatus =
        flagOf(fileSystemPath, platform::ResourceKey::kIsDirectory, &found->isDirectory);
    found->packageStatus =
        flagOf(fileSystemPath, platform::ResourceKey::kIsPackage, &found->isPackage);
  }
  if (!query.attribute.empty()) {
    // The size is dropped, since the caller gets just the status: OK when the attribute exists,
    // otherwise why it could not be read.
    std::int64_t size = 0;
    found->attributeStatus = attributeOf(fileSystemPath, &size);
  }
}

// --- Type database ---------------------------------------------------------

FakeTypeDatabase::FakeTypeDatabase() {
  // This is in the set of each type added here, so a lookup restricted to data finds them all.
  const std::string data = "public.data";
  addType("pdf", "com.adobe.pdf", {data});
  for (const char* ext : {"jpg", "jpeg", "png", "heic"})
    addType(ext, "public.jpeg-ish." + std::string(ext), {"public.image", data});
  for (const char* ext : {"mov", "mp4"})
    addType(ext, "public.movie-ish." + std::string(ext),
            {"public.movie", "public.audiovisual-content", data});
  for (const char* ext : {"mp3", "wav"})
    addType(ext, "public.audio-ish." + std::string(ext),
            {"public.audio", "public.audiovisual-content", data});
  // Both a movie and an audio type, unlike mp3, which is audio alone. The answer for m4a thus
  // depends on which of the two a caller asks about first.
  addType("m4a", "com.apple.m4a-audio", {"public.movie", "public.audio", data});
  // Unlike the real database, this package type answers a lookup restricted
  // to data, so the package short cut can be exercised.
  addType("app", "com.apple.application-bundle", {"com.apple.package", data});
  addType("txt", "public.plain-text", {data});
  addType("zip", "public.zip-archive", {data});
  addType("gz", "org.gnu.gnu-zip-archive", {data});
}

void FakeTypeDatabase::addType(const std::string& extension, const std::string& identifier,
                               std::set<std::string> supertypes) {
  // Stored in lower case, and lookups are lowered the same way, so "PDF" finds "pdf". The lambda
  // takes an unsigned char because std::tolower is undefined for negative values.
  std::string lowered = extension;
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  typeByExtension_[lowered] = identifier;
  // A type belongs to its own set, so a lookup restricted to exactly that type succeeds.
  supertypes.insert(identifier);
  supertypes_[identifier] = std::move(supertypes);
}

std::optional<platform::UTType> FakeTypeDatabase::typeForFilenameExtension(
    std::string_view extension, const platform::UTType& supertype) {
  // Logged before lowering, so a test sees the extension as the caller spelled it.
  lookups.push_back({std::string(extension), supertype.identifier()});
  std::string lowered(extension);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  auto found = typeByExtension_.find(lowered);
  if (found == typeByExtension_.end()) return std::nullopt;
  const platform::UTType type(found->second);
  // The index does not create an empty set here, because addType fills both maps together. A known
  // extension of the wrong kind gives nullopt: "pdf" restricted to public.image finds nothing.
  if (!supertypes_[found->second].contains(supertype.identifier())) return std::nullopt;
  return type;
}

bool FakeTypeDatabase::conforms(const platform::UTType& type, const platform::UTType& other) {
  ++conformanceQueries;
  // Equal types conform even when the database does not know them. The query has been counted by
  // then.
  if (type == other) return true;
  auto found = supertypes_.find(type.identifier());
  // Looks in the type's own set and does not follow supertypes further, so addType must be given
  // the whole chain. That is why "mov" lists its audiovisual and data types beside public.movie.
  return found != supertypes_.end() && found->second.contains(other.identifier());
}

// --- Appearance and symbols ------------------------------------------------

std::optional<std::string> FakeApplication::effectiveAppearanceBestMatch(
    std::span<const std::string_view> names) {
  // One entry per call, holding the whole list offered. The answer is the test's bestMatch even if
  // it is not in that list.
  namesOffered.emplace_back(names.begin(), names.end());
  return bestMatch;
}

std::optional<platform::Image> FakeSymbolImages::systemSymbol(std::string_view name) {
  symbolLookups.emplace_back(name);
  if (!symbols.contains(name)) return std::nullopt;
  platform::Image image;
  // A plain symbol is 16 by 16 whatever size the test stored for it. The stored size appears once
  // a configuration is applied, which shows whether a caller measured the configured image.
  image.size = {16, 16};
  image.symbol = platform::SymbolRepresentation{std::string(name), std::nullopt, nullptr};
  return image;
}

std::optional<platform::Image> FakeSymbolImages::applyingConfiguration(
    const platform::Image& symbol, const platform::SymbolConfiguration& configuration) {
  configurationsApplied.push_back(configuration);
  // An image without a symbol has nothing to configure and fails the same way as a failure set by
  // the test.
  if (configurationFails || !symbol.symbol) return std::nullopt;
  // A copy, so the image passed in keeps its earlier configuration.
  platform::SymbolRepresentation representation = *symbol.symbol;
  representation.configuration = configuration;
  platform::Image configured;
  auto known = symbols.find(representation.name);
  // Takes the size the test stored for the symbol. A name the test did not register keeps the size
  // of the image passed in.
  configured.size = known != symbols.end() ? known->second : symbol.size;
  configured.isTemplate = symbol.isTemplate;
  configured.symbol = std::move(representation);
  return configured;
}

std::optional<platform::BitmapImageRep> FakeSymbolImages::makeBitmap(std::int64_t pixelsWide,
                                                                     std::int64_t pixelsHigh) {
  bitmapRequests.push_back({pixelsWide, pixelsHigh});
  // Zero and negative sizes fail like a real request would, and they are in the log by then.
  if (bitmapFails || pixelsWide <= 0 || pixelsHigh <= 0) return std::nullopt;
  platform::BitmapImageRep bitmap;
  bitmap.pixelsWide = pixelsWide;
  bitmap.pixelsHigh = pixelsHigh;
  // Four bytes a pixel with no padding between rows: 16 pixels give 64 bytes.
  bitmap.bytesPerRow = pixelsWide * 4;
  // Pixels only for sizes a test would look at.
  if (pixelsWide * pixelsHigh <= (1 << 20)) {
    // The limit is 1,048,576 pixels, so 1024 by 1024 still gets its 4 MiB of zeros. A larger
    // bitmap has its dimensions but an empty rgba, which readers must check before indexing.
    bitmap.rgba.assign(static_cast<std::size_t>(pixelsWide * pixelsHigh * 4), 0);
  }
  return bitmap;
}

void FakeSymbolImages::draw(const platform::Image&, platform::BitmapImageRep& bitmap,
                            const platform::Rect& rect) {
  drawRects.push_back(rect);
  // Byte 3 is the alpha of the first pixel, enough to tell a drawn bitmap from the all-zero one
  // makeBitmap returns. Large bitmaps have no pixels to mark.
  if (!bitmap.rgba.empty()) bitmap.rgba[3] = 0xFF;  // something was drawn
}

// --- Window system ---------------------------------------------------------

std::vector<platform::Rect> FakeWindowSystem::screenFrames() {
  ++screenQueries;
  return screens;
}

platform::Point FakeWindowSystem::mouseLocation() {
  ++mouseQueries;
  return mouse;
}

// --- The whole set ---------------------------------------------------------

FakePlatform::FakePlatform() : installed_(platform()) {}

// These are pointers to this object's members, so the result must not outlive it. The constructor
// calls this for installed_, which works because addresses are taken and nothing is read. The
// order has to match the fields of platform::Platform.
platform::Platform FakePlatform::platform() {
  return platform::Platform{&finder,      &preferences, &files,   &types,
                            &application, &symbols,     &windows, &workspace};
}

}  // namespace ravelnook::fakes
