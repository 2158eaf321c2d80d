#include "tools/menu/situation.h"

#include "RavelNookFinder/RavelNookFinderSync.h"
#include "RavelNookFinder/platform/platform.h"
#include "host/cli/file_urls.h"
#include "linux/extensionkit/host_session.h"
#include "linux/platform/linux_machine.h"
#include "tools/menu/description_preferences.h"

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
  // The machine and the host's side exactly as the extension process
  // composes them, with the description to explain in place of the
  // published one.
  const linuxplatform::LinuxMachine machine(linuxplatform::Environment::fromProcess());
  extensionkit::HostSession session;
  platform::Platform installed = session.compose(machine.platform());
  DescriptionPreferences preferences(*installed.preferences, description);
  installed.preferences = &preferences;
  platform::ScopedPlatform scope(installed);

  // What ravelnook-host would send: no mouse and no screen, so a background
  // menu has no click point, which changes nothing shown.
  const bool background = situation.background.has_value();
  extensionkit::HostContext context;
  if (background) {
    context.target = urlFor(*situation.background);
  } else {
    context.selection.emplace();
    for (const std::string& path : situation.items) context.selection->push_back(urlFor(path));
    if (!situation.items.empty()) {
      context.target = urlFor(host::cli::parentFolder(situation.items.front()));
    }
  }
  context.appearance = std::string(situation.dark ? platform::kAppearanceNameDarkAqua
                                                  : platform::kAppearanceNameAqua);
  session.begin(context);

  RequestOutcome outcome;
  if (context.selection) {
    for (std::size_t i = 0; i < context.selection->size(); ++i) {
      const platform::URL& url = (*context.selection)[i];
      outcome.selection.push_back({host::cli::absolutePath(situation.items[i]),
                                   RavelNookFinderSync::kind(url),
                                   RavelNookFinderSync::anyQuarantined({url})});
    }
  }
  RavelNookFinderSync extension;
  outcome.menu = extension.menu(background ? platform::kContextualMenuForContainer
                                           : platform::kContextualMenuForItems);
  outcome.state = RavelNookFinderSync::menuState();
  session.end();
  return outcome;
}

}  // namespace ravelnook::menutool
