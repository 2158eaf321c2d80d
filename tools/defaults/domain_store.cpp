/*
 * Changes a preference domain as one read, modify and write under the folder's lock. updateDomain
 * runs the steps: it loads the list, lets the caller's function edit it and name the keys it
 * touched, then hands both to store. Before it replaces the file, store encodes the list, parses
 * the result again and compares the touched keys, so a value the format cannot hold is refused
 * while the old file still stands.
 */
#include "tools/defaults/domain_store.h"

#include <cstdint>

#include "RavelNookFinder/text/input_rules.h"
#include "linux/defaults/domain_name.h"
#include "tools/defaults/atomic_write.h"
#include "tools/defaults/folder_lock.h"
#include "tools/defaults/value_text.h"

namespace ravelnook::defaultstool {
namespace {

using linuxplatform::PropertyList;
using linuxplatform::PropertyListFormat;
using platform::Status;

std::string serialize(plist_t root, PropertyListFormat format) {
  char* bytes = nullptr;
  uint32_t length = 0;
  std::string out;
  if (format == PropertyListFormat::kBinary) {
    plist_to_bin(root, &bytes, &length);
    // The library allocates the buffer, and each format has its own function to free it. A null
    // buffer leaves the result empty, which store takes as a failure.
    if (bytes) out.assign(bytes, length), plist_to_bin_free(bytes);
  } else {
    plist_to_xml(root, &bytes, &length);
    if (bytes) out.assign(bytes, length), plist_to_xml_free(bytes);
  }
  return out;
}

bool sameValue(plist_t before, plist_t after) {
  // Two missing items are equal, which is how a deleted key passes. The types are compared too,
  // since a boolean and the number 1 can print alike.
  if (before == nullptr) return after == nullptr;
  return after != nullptr && valueAlone(before) == valueAlone(after) &&
         plist_get_node_type(before) == plist_get_node_type(after);
}

}  // namespace

DomainFile domainFile(const std::string& folder, const std::string& name) {
  return DomainFile{name, folder, linuxplatform::domainFilePath(folder, name)};
}

Status loadForChange(const DomainFile& domain, bool mayCreate, PropertyList* list) {
  const Status status = linuxplatform::readPropertyList(domain.path, list);
  if (status.isNotFound() && mayCreate) {
    // A new domain starts as an empty dictionary; nothing reaches the disk until store.
    list->root.reset(plist_new_dict());
    list->format = PropertyListFormat::kXML;
    return Status::OK();
  }
  if (status.isNotFound()) return Status::NotFound("domain " + domain.name + " does not exist");
  // A file that cannot be read or parsed stops the change here, so it is never overwritten.
  if (!status.ok())
    return Status::IOError(status.message() + "; not changed", status.errorNumber());
  return Status::OK();
}

Status store(const DomainFile& domain, const PropertyList& list,
             const std::vector<std::string>& keys, std::optional<mode_t> mode) {
  // A key that is not UTF-8 would make the XML unreadable for every reader.
  for (const std::string& key : keys) {
    if (!text::isValidUtf8(key)) return Status::IOError("a key is not valid UTF-8");
  }
  const std::string bytes = serialize(list.root.get(), list.format);
  if (bytes.empty()) return Status::IOError("cannot encode domain " + domain.name);
  // The limit is checked on the encoded bytes, as they would lie in the file.
  if (bytes.size() > linuxplatform::kMaxPropertyListBytes) {
    return Status::IOError("domain " + domain.name + " would be too large");
  }
  PropertyList check;
  if (!linuxplatform::parsePropertyList(bytes, &check).ok()) {
    return Status::IOError("cannot encode domain " + domain.name);
  }
  for (const std::string& key : keys) {
    if (!sameValue(plist_dict_get_item(list.root.get(), key.c_str()),
                   plist_dict_get_item(check.root.get(), key.c_str()))) {
      return Status::IOError("the value cannot be stored in this property-list format");
    }
  }
  return replaceFileAtomically(domain.folder, domain.path, bytes, mode);
}

bool xmlCanCarry(std::string_view text) {
  // Read as unsigned so that UTF-8 bytes from 0x80 up pass. A carriage return is refused, because
  // XML parsers turn it into a line feed.
  for (unsigned char c : text) {
    if (c < 0x20 && c != '\t' && c != '\n') return false;
  }
  return true;
}

Status updateDomain(const DomainFile& domain, const DomainChange& change,
                    std::optional<mode_t> mode) {
  if (Status status = makeFolders(domain.folder); !status.ok()) return status;
  FolderLock lock;
  // Taken before the load: two writers reading the same old file would otherwise each drop the
  // other's key.
  if (Status status = lock.acquire(domain.folder); !status.ok()) return status;
  PropertyList list;
  if (Status status = loadForChange(domain, /*mayCreate=*/true, &list); !status.ok()) {
    return status;
  }
  std::vector<std::string> changed;
  if (Status status = change(list, changed); !status.ok()) return status;
  // No key named means no write, so the file keeps its bytes.
  if (changed.empty()) return Status::OK();
  return store(domain, list, changed, mode);
}

}  // namespace ravelnook::defaultstool
