/*
 * Derives the bundle's folder from the executable's path and fills a Bundle from two property
 * lists found there. Info.plist comes first and must name a principal class; the entitlements
 * file, named after the executable, follows. Both go through one loader that accepts only a
 * dictionary at the top, and small helpers then copy typed values out of the tree. The first
 * failure ends the reading, so a Bundle may be partly filled when the status is not ok.
 */
#include "linux/extensionkit/bundle.h"

#include <errno.h>
#include <limits.h>
#include <plist/plist.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace ravelnook::extensionkit {
namespace {

using platform::Status;

// Freeing the root frees its children as well, so nodes looked up in the tree are borrowed and
// must not outlive the PlistPtr.
struct PlistFree {
  void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistFree>;

Status readPlist(const std::string& path, PlistPtr& root) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    // Saved at once, since building the message strings may change errno.
    const int error = errno;
    if (error == ENOENT) return Status::NotFound(path + " is missing");
    return Status::IOError("cannot read " + path + ": " + strerror(error), error);
  }
  std::ostringstream bytes;
  bytes << file.rdbuf();
  const std::string text = bytes.str();
  plist_t node = nullptr;
  // Detects the format itself; `node` stays null when nothing could be parsed.
  plist_from_memory(text.data(), static_cast<uint32_t>(text.size()), &node);
  root.reset(node);
  if (!root || plist_get_node_type(node) != PLIST_DICT) {
    return Status::IOError(path + " is not a property-list dictionary");
  }
  return Status::OK();
}

// None for a null node or another type, so a missing key and a mistyped one look alike to the
// caller. An empty string is still a value.
std::optional<std::string> stringValue(plist_t node) {
  if (!node || plist_get_node_type(node) != PLIST_STRING) return std::nullopt;
  char* value = nullptr;
  plist_get_string_val(node, &value);
  std::string result = value ? value : "";
  // libplist hands out an allocated copy that the caller must free; `result` has its own by now.
  free(value);
  return result;
}

// A list of texts; a missing key is an empty list.
bool stringList(plist_t dict, const char* key, std::vector<std::string>& out) {
  plist_t node = plist_dict_get_item(dict, key);
  if (!node) return true;
  if (plist_get_node_type(node) != PLIST_ARRAY) return false;
  for (uint32_t i = 0; i < plist_array_get_size(node); ++i) {
    auto text = stringValue(plist_array_get_item(node, i));
    // Entries before the bad one are already in `out`; readEntitlements then fails as a whole.
    if (!text) return false;
    out.push_back(std::move(*text));
  }
  return true;
}

Status readEntitlements(const std::string& path, Entitlements& entitlements) {
  PlistPtr root;
  if (Status status = readPlist(path, root); !status.ok()) return status;
  // An absent key keeps the default, false. A value of another type is an error, because reading
  // it as false would start the extension without its sandbox.
  if (plist_t sandbox = plist_dict_get_item(root.get(), "com.apple.security.app-sandbox")) {
    if (plist_get_node_type(sandbox) != PLIST_BOOLEAN) {
      return Status::IOError(path + ": com.apple.security.app-sandbox is not a boolean");
    }
    uint8_t value = 0;
    plist_get_bool_val(sandbox, &value);
    entitlements.appSandbox = value != 0;
  }
  const char* kSharedPreferences =
      "com.apple.security.temporary-exception.shared-preference.read-only";
  const char* kHomeRelative =
      "com.apple.security.temporary-exception.files.home-relative-path.read-only";
  if (!stringList(root.get(), kSharedPreferences, entitlements.sharedPreferencesRead)) {
    return Status::IOError(path + ": " + kSharedPreferences + " is not a list of texts");
  }
  if (!stringList(root.get(), kHomeRelative, entitlements.homeRelativePathsRead)) {
    return Status::IOError(path + ": " + kHomeRelative + " is not a list of texts");
  }
  return Status::OK();
}

}  // namespace

// For "/opt/x/Nook" the folder is "/opt/x" and the files are "/opt/x/Info.plist" and
// "/opt/x/Nook.entitlements"; a bare "Nook" uses ".".
Status readBundle(const std::string& executablePath, Bundle& bundle) {
  const std::size_t slash = executablePath.rfind('/');
  bundle.folder = slash == std::string::npos ? "." : executablePath.substr(0, slash);
  const std::string name =
      slash == std::string::npos ? executablePath : executablePath.substr(slash + 1);

  const std::string infoPath = bundle.folder + "/Info.plist";
  PlistPtr info;
  if (Status status = readPlist(infoPath, info); !status.ok()) return status;
  plist_t extension = plist_dict_get_item(info.get(), "NSExtension");
  if (!extension || plist_get_node_type(extension) != PLIST_DICT) {
    return Status::IOError(infoPath + " has no NSExtension dictionary");
  }
  auto principal = stringValue(plist_dict_get_item(extension, "NSExtensionPrincipalClass"));
  if (!principal || principal->empty()) {
    return Status::IOError(infoPath + " names no NSExtension/NSExtensionPrincipalClass");
  }
  bundle.principalClass = std::move(*principal);
  // Optional, unlike the principal class: missing or not a string gives "".
  bundle.extensionPoint =
      stringValue(plist_dict_get_item(extension, "NSExtensionPointIdentifier")).value_or("");
  return readEntitlements(bundle.folder + "/" + name + ".entitlements", bundle.entitlements);
}

std::optional<std::string> currentExecutablePath() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return std::nullopt;
  // readlink writes no terminating NUL, so the length must be passed.
  return std::string(path, static_cast<std::size_t>(length));
}

}  // namespace ravelnook::extensionkit
