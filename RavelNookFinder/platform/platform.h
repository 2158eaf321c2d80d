// The one process-wide registry through which the extension reaches the
// platform it runs on, standing in for the platform's shared singletons
// (defaultController, standardUserDefaults, sharedWorkspace, …).
//
// Only the composition root installs into it: the runtime installs the real
// implementations before it creates the principal object, a test fixture
// installs fakes. The registry owns nothing; whoever installs keeps the
// objects alive for as long as they are installed.
#pragma once

#include "RavelNookFinder/platform/appearance.h"
#include "RavelNookFinder/platform/file_metadata.h"
#include "RavelNookFinder/platform/finder_sync.h"
#include "RavelNookFinder/platform/preferences.h"
#include "RavelNookFinder/platform/symbol_images.h"
#include "RavelNookFinder/platform/type_database.h"
#include "RavelNookFinder/platform/window_system.h"
#include "RavelNookFinder/platform/workspace.h"

namespace ravelnook::platform {

struct Platform final {
  FinderSyncController* finder = nullptr;
  Preferences* preferences = nullptr;
  FileMetadata* files = nullptr;
  TypeDatabase* types = nullptr;
  Application* application = nullptr;
  SymbolImages* symbols = nullptr;
  WindowSystem* windows = nullptr;
  Workspace* workspace = nullptr;
};

// Replaces the installed platform and returns the one it replaces.
Platform install(const Platform& platform);
// The installed platform. Every member must have been installed before the
// extension uses it.
const Platform& current();

// Installs a platform for the lifetime of a scope and restores the previous
// one after it.
class ScopedPlatform final {
 public:
  explicit ScopedPlatform(const Platform& platform) : previous_(install(platform)) {}
  ~ScopedPlatform() { install(previous_); }
  ScopedPlatform(const ScopedPlatform&) = delete;
  ScopedPlatform& operator=(const ScopedPlatform&) = delete;

 private:
  Platform previous_;
};

// The singletons of the platform, by their platform names.
inline FinderSyncController& defaultController() { return *current().finder; }
inline Preferences& userDefaults() { return *current().preferences; }
inline FileMetadata& fileMetadata() { return *current().files; }
inline TypeDatabase& typeDatabase() { return *current().types; }
inline Application& sharedApplication() { return *current().application; }
inline SymbolImages& symbolImages() { return *current().symbols; }
inline WindowSystem& windowSystem() { return *current().windows; }
inline Workspace& sharedWorkspace() { return *current().workspace; }

}  // namespace ravelnook::platform
