// ravelnook-defaults: reads and changes preference domains, the companion's
// side of the shared domain on Linux (as `defaults` is on macOS).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "RavelNookFinder/text/input_rules.h"
#include "linux/defaults/domain_name.h"
#include "linux/defaults/property_list_file.h"
#include "linux/platform/linux_platform.h"
#include "ravelnook/version.h"
#include "tools/defaults/arguments.h"
#include "tools/defaults/atomic_write.h"
#include "tools/defaults/domain_store.h"
#include "tools/defaults/folder_lock.h"
#include "tools/defaults/value_text.h"

namespace ravelnook::defaultstool {
namespace {

using linuxplatform::PlistPtr;
using linuxplatform::PropertyList;
using linuxplatform::PropertyListFormat;
using platform::Status;

constexpr int kFailure = 1;
constexpr int kUsage = 2;

int fail(const std::string& message) {
  std::cerr << "ravelnook-defaults: " << message << "\n";
  return kFailure;
}

using Domain = DomainFile;

std::string describe(const Status& status) { return status.message(); }

// Loads the domain for reading: a missing file is the error "does not exist".
int loadExisting(const Domain& domain, PropertyList* list) {
  const Status status = linuxplatform::readPropertyList(domain.path, list);
  if (status.isNotFound()) return fail("domain " + domain.name + " does not exist");
  if (!status.ok()) return fail(describe(status));
  return 0;
}

int readCommand(const Domain& domain, const Command& command) {
  PropertyList list;
  if (int failed = loadExisting(domain, &list)) return failed;
  std::string out;
  if (command.key) {
    plist_t value = plist_dict_get_item(list.root.get(), command.key->c_str());
    if (value == nullptr) {
      return fail("key " + quoted(*command.key) + " does not exist in domain " + domain.name);
    }
    out = valueAlone(value);
  } else {
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(list.root.get(), &iterator);
    for (;;) {
      char* key = nullptr;
      plist_t value = nullptr;
      plist_dict_next_item(list.root.get(), iterator, &key, &value);
      if (key == nullptr) break;
      out += keyLine(key, value);
      std::free(key);
    }
    std::free(iterator);
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  if (std::fflush(stdout) != 0) return fail("cannot write to standard output");
  return 0;
}

// Writes `list` after checking that `key` keeps its value in the format.
int storeKey(const Domain& domain, const PropertyList& list, const std::string& key) {
  const Status status = store(domain, list, {key});
  return status.ok() ? 0 : fail(describe(status));
}

bool parseHex(std::string_view digits, std::string* bytes) {
  if (digits.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    const int high = text::hexDigitValue(digits[i]);
    const int low = text::hexDigitValue(digits[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes->push_back(static_cast<char>(high << 4 | low));
  }
  return true;
}

// Reads `fd` to its end: a file, a pipe or a terminal alike.
int readAll(int fd, const std::string& what, std::string* bytes) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("cannot read " + what + ": " + std::strerror(errno));
    }
    if (n == 0) return 0;
    if (bytes->size() + static_cast<std::size_t>(n) > linuxplatform::kMaxPropertyListBytes) {
      return fail(what + " is too large");
    }
    bytes->append(buffer, static_cast<std::size_t>(n));
  }
}

// The bytes of `-data-file`: standard input for "-", else the named file
// (a pipe such as /dev/fd/N included, a folder not).
int readDataFile(const std::string& name, std::string* bytes) {
  if (name == "-") return readAll(STDIN_FILENO, "standard input", bytes);
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return fail(name + ": " + std::strerror(errno));
  struct stat info {};
  int failed = 0;
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    failed = fail(name + ": not a file");
  } else {
    failed = readAll(fd, name, bytes);
  }
  ::close(fd);
  return failed;
}

// A string value as libplist stores it: UTF-8, without NUL (its strings
// end at the first one).
int checkText(const std::string& string) {
  if (!text::isValidUtf8(string)) return fail("the string is not valid UTF-8");
  if (string.find('\0') != std::string::npos) return fail("the string holds a NUL byte");
  return 0;
}

// The new value of a write, or a failed exit status. `text` is the string
// value, for a string.
int makeValue(const Command& command, PlistPtr* value, std::string* string) {
  std::string bytes;
  switch (command.source) {
    case ValueSource::kString:
      *string = command.value;
      break;
    case ValueSource::kStringFile:
      if (int failed = readDataFile(command.value, string)) return failed;
      // What `echo` or an editor adds after the last line is not part of
      // the text.
      if (string->ends_with('\n')) string->pop_back();
      break;
    case ValueSource::kHex:
      if (!parseHex(command.value, &bytes)) {
        return fail("-data takes an even number of hex digits, such as 48656c6c6f");
      }
      value->reset(plist_new_data(bytes.data(), bytes.size()));
      return 0;
    case ValueSource::kFile:
      if (int failed = readDataFile(command.value, &bytes)) return failed;
      value->reset(plist_new_data(bytes.data(), bytes.size()));
      return 0;
  }
  if (int failed = checkText(*string)) return failed;
  value->reset(plist_new_string(string->c_str()));
  return 0;
}

// Loads the domain to change it; a file that does not parse is refused.
int loadDomain(const Domain& domain, bool mayCreate, PropertyList* list) {
  const Status status = defaultstool::loadForChange(domain, mayCreate, list);
  return status.ok() ? 0 : fail(describe(status));
}

int writeCommand(const Domain& domain, const Command& command) {
  PlistPtr value;
  std::string string;
  if (int failed = makeValue(command, &value, &string)) return failed;
  const Status status =
      updateDomain(domain, [&](PropertyList& list, std::vector<std::string>& changed) {
        if (list.format == PropertyListFormat::kXML &&
            (!xmlCanCarry(*command.key) || !xmlCanCarry(string))) {
          return Status::IOError(
              "an XML property list cannot hold control characters other than tab and line "
              "feed");
        }
        plist_dict_set_item(list.root.get(), command.key->c_str(), value.release());
        changed.push_back(*command.key);
        return Status::OK();
      });
  return status.ok() ? 0 : fail(describe(status));
}

int deleteCommand(const Domain& domain, const Command& command) {
  // The whole domain goes under the writers' lock too: a writer that read
  // the file before it was removed would otherwise rename it back.
  FolderLock lock;
  if (Status status = lock.acquire(domain.folder); status.isNotFound()) {
    return fail("domain " + domain.name + " does not exist");
  } else if (!status.ok()) {
    return fail(describe(status));
  }
  if (!command.key) {
    const Status status = removeFile(domain.folder, domain.path);
    if (status.isNotFound()) return fail("domain " + domain.name + " does not exist");
    return status.ok() ? 0 : fail(describe(status));
  }
  PropertyList list;
  if (int failed = loadDomain(domain, /*mayCreate=*/false, &list)) return failed;
  if (plist_dict_get_item(list.root.get(), command.key->c_str()) == nullptr) {
    return fail("key " + quoted(*command.key) + " does not exist in domain " + domain.name);
  }
  plist_dict_remove_item(list.root.get(), command.key->c_str());
  return storeKey(domain, list, *command.key);
}

int run(int argc, const char* const* argv) {
  std::string error;
  const std::optional<Command> command = parseArguments(argc, argv, &error);
  if (!command) {
    std::cerr << "ravelnook-defaults: " << error << " (see ravelnook-defaults --help)\n";
    return kUsage;
  }
  if (command->verb == Verb::kHelp) {
    std::cout << usageText();
    return 0;
  }
  if (command->verb == Verb::kVersion) {
    std::cout << "ravelnook-defaults " RAVELNOOK_VERSION "\n";
    return 0;
  }
  if (!linuxplatform::isValidDomainName(command->domain)) {
    return fail("invalid domain name " + quoted(command->domain) +
                " (it must not be empty, \".\" or \"..\", or hold \"/\")");
  }
  if (command->key && !text::isValidUtf8(*command->key)) {
    return fail("the key " + quoted(*command->key) + " is not valid UTF-8");
  }
  const linuxplatform::Environment env = linuxplatform::Environment::fromProcess();
  const Domain domain = domainFile(env.defaultsFolder(), command->domain);
  switch (command->verb) {
    case Verb::kRead:
      return readCommand(domain, *command);
    case Verb::kWrite:
      return writeCommand(domain, *command);
    case Verb::kDelete:
      return deleteCommand(domain, *command);
    case Verb::kHelp:
    case Verb::kVersion:
      break;
  }
  return 0;
}

}  // namespace
}  // namespace ravelnook::defaultstool

int main(int argc, char** argv) { return ravelnook::defaultstool::run(argc, argv); }
