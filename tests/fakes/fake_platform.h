// In-memory fakes of every platform seam, each filled in a line or two and
// each recording what the extension asked of it. A test of one function
// makes the fakes that function takes:
//
//   FakeFileMetadata files;
//   FakeTypeDatabase types;
//   files.addDirectory("/home/u/Photos");
//   EXPECT_EQ(selection::kind(fileURL("/home/u/Photos/"), files, types), "folder");
//
// FakePlatform installs the whole set, for tests that go through the
// principal class and the installed platform.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "RavelNookFinder/platform/platform.h"

namespace ravelnook::fakes {

// --- Finder host -----------------------------------------------------------

class FakeFinderSyncController final : public platform::FinderSyncController {
 public:
  // What the host reports while the next requests run.
  std::optional<std::vector<platform::URL>> selection;
  std::optional<platform::URL> target;

  // What was asked.
  int selectedItemURLsCalls = 0;
  int targetedURLCalls = 0;
  std::vector<std::set<platform::URL>> directoryAssignments;

  // Sets the selection from file paths; a path ending with "/" is a folder.
  void selectPaths(const std::vector<std::string>& paths);

  void setDirectoryURLs(std::set<platform::URL> urls) override;
  std::set<platform::URL> directoryURLs() const override { return directories_; }
  const std::vector<platform::URL>* selectedItemURLs() override;
  std::optional<platform::URL> targetedURL() override;

 private:
  std::set<platform::URL> directories_;
};

// --- Preferences -----------------------------------------------------------

class FakePreferenceDomain final : public platform::PreferenceDomain {
 public:
  explicit FakePreferenceDomain(
      std::map<std::string, std::variant<platform::Data, std::string>, std::less<>>* values,
      std::vector<std::string>* reads, std::function<void(std::string_view)>* onRead)
      : values_(values), reads_(reads), onRead_(onRead) {}
  std::optional<platform::Data> dataForKey(std::string_view key) override;
  std::optional<std::string> stringForKey(std::string_view key) override;

 private:
  std::map<std::string, std::variant<platform::Data, std::string>, std::less<>>* values_;
  std::vector<std::string>* reads_;
  std::function<void(std::string_view)>* onRead_;
};

// One preference domain's typed values. Handles read the values live, so a
// change between two requests shows at the second.
class FakeDomainStore final {
 public:
  void setData(std::string_view key, std::string_view bytes);
  void setString(std::string_view key, std::string_view text);
  void remove(std::string_view key);
  // Keys read through dataForKey / stringForKey, in order ("data:K", "string:K").
  const std::vector<std::string>& reads() const { return reads_; }

  // Called on every read, before it is answered: lets a test look at the
  // extension's state at the moment it reads.
  std::function<void(std::string_view key)> onRead;

  std::unique_ptr<platform::PreferenceDomain> open() {
    return std::make_unique<FakePreferenceDomain>(&values_, &reads_, &onRead);
  }

 private:
  std::map<std::string, std::variant<platform::Data, std::string>, std::less<>> values_;
  std::vector<std::string> reads_;
};

class FakePreferences final : public platform::Preferences {
 public:
  // The named suite's store, created empty on first use.
  FakeDomainStore& domain(std::string_view name);
  // The standard user defaults' store.
  FakeDomainStore standard;
  // Suites that cannot be opened.
  std::set<std::string, std::less<>> unopenable;
  bool standardUnavailable = false;

  std::vector<std::string> suitesOpened;  // every suite() call, by name
  int standardOpened = 0;

  // The shared domain's store ("local.ravelnook").
  FakeDomainStore& shared() { return domain("local.ravelnook"); }
  // Publishes `json` as the menu description (a data value).
  void publishMenu(std::string_view json) { shared().setData("ravelNookMenu", json); }

  std::unique_ptr<platform::PreferenceDomain> suite(std::string_view name) override;
  std::unique_ptr<platform::PreferenceDomain> standardUserDefaults() override;

 private:
  std::map<std::string, FakeDomainStore, std::less<>> domains_;
};

// --- File metadata ---------------------------------------------------------

class FakeFileMetadata final : public platform::FileMetadata {
 public:
  struct Entry {
    std::optional<bool> isDirectory = false;
    std::optional<bool> isPackage = false;
    platform::Status directoryStatus;  // non-OK: the flag cannot be read
    platform::Status packageStatus;
  };
  struct FlagRead {
    platform::URL url;
    platform::ResourceKey key;
  };
  struct AttributeQuery {
    std::string path;
    std::string name;
  };

  // Items by file-system path (no trailing "/"). An unknown path cannot be
  // examined: resourceFlag answers IOError.
  std::map<std::string, Entry, std::less<>> entries;
  // Extended-attribute answers by path: a size, or a status. A path not
  // listed has no attribute (NotFound).
  std::map<std::string, std::variant<std::int64_t, platform::Status>, std::less<>> attributes;

  // One metadata() call: the folder it was given ("" for none), the item,
  // and what it asked.
  struct Look {
    std::string folder;
    std::string path;
    bool flags = false;
    std::string attribute;
  };

  std::vector<FlagRead> flagReads;
  std::vector<AttributeQuery> attributeQueries;
  std::vector<std::string> foldersOpened;  // every openFolder() call, by path
  std::vector<Look> looks;
  // Folders that openFolder() cannot open (IOError).
  std::set<std::string, std::less<>> unopenableFolders;

  Entry& addFile(const std::string& path);
  Entry& addDirectory(const std::string& path, bool isPackage = false);
  void quarantine(const std::string& path, std::int64_t size = 57) { attributes[path] = size; }
  void failAttribute(const std::string& path, platform::Status status) {
    attributes[path] = std::move(status);
  }

  platform::Status resourceFlag(const platform::URL& url, platform::ResourceKey key,
                                std::optional<bool>* value) override;
  platform::Status extendedAttributeSize(const std::string& fileSystemPath, std::string_view name,
                                         std::int64_t* size) override;
  platform::Status openFolder(const std::string& folderPath,
                              std::unique_ptr<platform::OpenFolder>* folder) override;
  // Answers each flag as resourceFlag and the attribute as
  // extendedAttributeSize would, recording only the look.
  void metadata(const platform::OpenFolder* folder, const std::string& fileSystemPath,
                const platform::MetadataQuery& query, platform::ItemMetadata* found) override;

 private:
  platform::Status flagOf(const std::string& path, platform::ResourceKey key,
                          std::optional<bool>* value) const;
  platform::Status attributeOf(const std::string& path, std::int64_t* size) const;
};

// --- Type database ---------------------------------------------------------

class FakeTypeDatabase final : public platform::TypeDatabase {
 public:
  // A small hierarchy: pdf, image (jpg, png, heic), movie (mov, mp4), audio
  // (mp3, wav), m4a both movie and audio, a package type (app, bundle),
  // plain data (txt, zip, gz); everything conforms to public.data except
  // the package type. Extensions are matched without regard to case.
  FakeTypeDatabase();

  // Maps `extension` to a type that conforms to `supertypes` (and itself).
  void addType(const std::string& extension, const std::string& identifier,
               std::set<std::string> supertypes);

  struct Lookup {
    std::string extension;
    std::string supertype;
  };
  std::vector<Lookup> lookups;
  int conformanceQueries = 0;  // conforms() calls

  std::optional<platform::UTType> typeForFilenameExtension(
      std::string_view extension, const platform::UTType& supertype) override;
  bool conforms(const platform::UTType& type, const platform::UTType& other) override;

 private:
  std::map<std::string, std::string> typeByExtension_;       // lower-cased extension
  std::map<std::string, std::set<std::string>> supertypes_;  // identifier → all it conforms to
};

// --- Appearance ------------------------------------------------------------

class FakeApplication final : public platform::Application {
 public:
  std::optional<std::string> bestMatch;  // the answer; none by default
  std::vector<std::vector<std::string>> namesOffered;

  std::optional<std::string> effectiveAppearanceBestMatch(
      std::span<const std::string_view> names) override;
};

// --- Symbol images ---------------------------------------------------------

class FakeSymbolImages final : public platform::SymbolImages {
 public:
  // Known symbols and the size in points they have once configured.
  std::map<std::string, platform::Size, std::less<>> symbols = {{"gearshape", {15.5, 14.2}}};
  bool configurationFails = false;
  bool bitmapFails = false;

  std::vector<std::string> symbolLookups;
  std::vector<platform::SymbolConfiguration> configurationsApplied;
  struct BitmapRequest {
    std::int64_t pixelsWide;
    std::int64_t pixelsHigh;
  };
  std::vector<BitmapRequest> bitmapRequests;
  std::vector<platform::Rect> drawRects;

  std::optional<platform::Image> systemSymbol(std::string_view name) override;
  std::optional<platform::Image> applyingConfiguration(
      const platform::Image& symbol, const platform::SymbolConfiguration& configuration) override;
  std::optional<platform::BitmapImageRep> makeBitmap(std::int64_t pixelsWide,
                                                     std::int64_t pixelsHigh) override;
  void draw(const platform::Image& image, platform::BitmapImageRep& bitmap,
            const platform::Rect& rect) override;
};

// --- Window system and workspace -------------------------------------------

class FakeWindowSystem final : public platform::WindowSystem {
 public:
  std::vector<platform::Rect> screens = {{{0, 0}, {1728, 1117}}};
  platform::Point mouse{812.7, 300.2};
  int screenQueries = 0;
  int mouseQueries = 0;

  std::vector<platform::Rect> screenFrames() override;
  platform::Point mouseLocation() override;
};

class FakeWorkspace final : public platform::Workspace {
 public:
  struct Opened {
    platform::URL url;
    platform::OpenConfiguration configuration;
  };
  std::vector<Opened> opened;

  void open(const platform::URL& url, const platform::OpenConfiguration& configuration) override {
    opened.push_back({url, configuration});
  }
};

// --- The whole set ---------------------------------------------------------

// Installs every fake for its lifetime. The principal class's menu state is
// not touched: it is class-level and lives on from test to test.
struct FakePlatform final {
  FakePlatform();
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  platform::Platform platform();

  FakeFinderSyncController finder;
  FakePreferences preferences;
  FakeFileMetadata files;
  FakeTypeDatabase types;
  FakeApplication application;
  FakeSymbolImages symbols;
  FakeWindowSystem windows;
  FakeWorkspace workspace;

  FakeDomainStore& shared() { return preferences.shared(); }
  void publishMenu(std::string_view json) { preferences.publishMenu(json); }

 private:
  platform::ScopedPlatform installed_;
};

// A file URL for `path`; a path ending with "/" is a directory URL.
platform::URL fileURL(std::string_view path);

}  // namespace ravelnook::fakes
