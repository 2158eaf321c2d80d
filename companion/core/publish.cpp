/*
 * Puts the menu of a checked user's file, and a link token, into the shared preference domain.
 * Both public functions go through updateDomain, handing it a callback that edits the property
 * list and names the keys it changed. setNewToken is the whole callback for a renewal and the last
 * step of a publish that finds no text token.
 */
#include "companion/core/publish.h"

#include <sstream>

#include "RavelNookFinder/config/shared_settings.h"
#include "companion/core/token.h"
#include "companion/core/user_file.h"
#include "tools/defaults/domain_store.h"

namespace ravelnook::companion {
namespace {

using linuxplatform::PropertyList;
using platform::Status;

constexpr mode_t kPrivate = 0600;

defaultstool::DomainFile sharedDomain(const std::string& defaultsFolder) {
  return defaultstool::domainFile(defaultsFolder, std::string(config::kSharedDomain));
}

// A value of another type under the key counts as no token, so publishing replaces it.
bool holdsTextToken(const PropertyList& list) {
  const std::string key(config::kLinkTokenKey);
  plist_t value = plist_dict_get_item(list.root.get(), key.c_str());
  return value != nullptr && plist_get_node_type(value) == PLIST_STRING;
}

// The token is made before the list is touched, so a failure leaves the old entry in place. The
// dictionary takes ownership of the new node.
Status setNewToken(PropertyList& list, std::vector<std::string>& changed) {
  std::optional<std::string> token = makeToken();
  if (!token) return Status::IOError("the kernel gave no random bytes for a token");
  const std::string key(config::kLinkTokenKey);
  plist_dict_set_item(list.root.get(), key.c_str(), plist_new_string(token->c_str()));
  changed.push_back(key);
  return Status::OK();
}

}  // namespace

PublishOutcome publishUserFile(std::span<const std::uint8_t> bytes, const std::string& source,
                               const std::string& defaultsFolder, platform::SymbolImages* symbols) {
  PublishOutcome outcome;
  const UserFileCheck check = checkUserFile(bytes, symbols);
  std::ostringstream report;
  writeUserFileReport(check, bytes, source, report);
  outcome.report = report.str();
  // The report is filled in by now, while `problem` stays empty: that is how a refused file
  // differs from a failed write.
  if (!check.valid()) return outcome;

  const std::string& menu = check.file->menuBytes;
  const Status status = defaultstool::updateDomain(
      sharedDomain(defaultsFolder),
      [&](PropertyList& list, std::vector<std::string>& changed) {
        const std::string key(config::kMenuKey);
        plist_dict_set_item(list.root.get(), key.c_str(), plist_new_data(menu.data(), menu.size()));
        changed.push_back(key);
        if (holdsTextToken(list)) return Status::OK();
        outcome.tokenCreated = true;
        return setNewToken(list, changed);
      },
      kPrivate);
  if (!status.ok()) {
    // The callback sets this before the outcome of the write is known, so a failed update has to
    // take it back.
    outcome.tokenCreated = false;
    outcome.problem = status.message();
    return outcome;
  }
  outcome.published = true;
  return outcome;
}

Status renewToken(const std::string& defaultsFolder) {
  return defaultstool::updateDomain(sharedDomain(defaultsFolder), setNewToken, kPrivate);
}

}  // namespace ravelnook::companion
