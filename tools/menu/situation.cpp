#include "tools/menu/situation.h"

#include "RavelNookFinder/RavelNookFinderSync.h"
#include "RavelNookFinder/platform/platform.h"
#include "host/cli/file_urls.h"
#include "linux/platform/linux_platform.h"
#include "tools/menu/host_seams.h"

namespace ravelnook::menutool {
namespace {

// The URL ravelnook-host would send for `path`.
platform::URL urlFor(const std::string& path) {
  auto url = platform::URL::fromString(host::cli::fileURL(path));
  return url ? *url : platform::URL::fileURLWithPath(host::cli::absolutePath(path), false);
}

}  // namespace

RequestOutcome runMenuRequest(const Situation& situation,
                              const std::optional<platform::Data>& description) {
  const auto environment = linuxplatform::Environment::fromProcess();
  auto machinePreferences = linuxplatform::makePreferences(environment);
  auto types = linuxplatform::makeTypeDatabase();
  auto files = linuxplatform::makeFileMetadata();
  auto symbols = linuxplatform::makeSymbolImages(environment);

  const bool background = situation.background.has_value();
  std::optional<std::vector<platform::URL>> selection;
  std::optional<platform::URL> target;
  if (background) {
    target = urlFor(*situation.background);
  } else {
    selection.emplace();
    for (const std::string& path : situation.items) selection->push_back(urlFor(path));
    if (!situation.items.empty()) target = urlFor(host::cli::parentFolder(situation.items.front()));
  }

  ReportedWindow window(selection, target);
  DescriptionPreferences preferences(*machinePreferences, description);
  NoScreens screens;
  FixedAppearance appearance(situation.dark);
  QuietWorkspace workspace;
  platform::Platform installed;
  installed.finder = &window;
  installed.preferences = &preferences;
  installed.files = files.get();
  installed.types = types.get();
  installed.application = &appearance;
  installed.symbols = symbols.get();
  installed.windows = &screens;
  installed.workspace = &workspace;
  platform::ScopedPlatform scope(installed);

  RequestOutcome outcome;
  if (selection) {
    for (std::size_t i = 0; i < selection->size(); ++i) {
      const platform::URL& url = (*selection)[i];
      outcome.selection.push_back({host::cli::absolutePath(situation.items[i]),
                                   RavelNookFinderSync::kind(url),
                                   RavelNookFinderSync::anyQuarantined({url})});
    }
  }
  RavelNookFinderSync extension;
  outcome.menu = extension.menu(background ? platform::kContextualMenuForContainer
                                           : platform::kContextualMenuForItems);
  outcome.state = RavelNookFinderSync::menuState();
  return outcome;
}

}  // namespace ravelnook::menutool
