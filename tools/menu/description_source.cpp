/*
 * Obtains the bytes of a menu description, or else the words that explain why there are none. One
 * reader takes a path or standard input, the other the shared preference domain, and both fill a
 * DescriptionInput whose bytes are set only on success and whose problem is set on the other
 * returns. The file reader marks its failures as unreadable; the published reader leaves that flag
 * false, even when the domain cannot be opened.
 */
#include "tools/menu/description_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "RavelNookFinder/RavelNookFinderSync.h"
#include "RavelNookFinder/config/shared_settings.h"
#include "linux/defaults/file_descriptor.h"
#include "linux/defaults/property_list_file.h"
#include "tools/menu/check.h"
#include "tools/menu/quoting.h"

namespace ravelnook::menutool {
namespace {

std::string publishHint() {
  return "Publish a description as data with: ravelnook-defaults write " +
         std::string(config::kSharedDomain) + " " + std::string(config::kMenuKey) +
         " -data-file menu.json";
}

}  // namespace

// An empty file is a success: bytes then holds an empty value, which differs from holding none.
DescriptionInput readDescriptionFile(const std::string& path) {
  DescriptionInput input;
  input.source = path == "-" ? "standard input" : path;
  // Callers pass strerror(errno) as the argument, so errno is read before anything in here can
  // change it.
  auto refuse = [&](const std::string& why) {
    input.unreadable = true;
    input.problem = "cannot read " + input.source + ": " + why;
    return input;
  };
  int fd = STDIN_FILENO;
  if (path != "-") {
    // The file type is known only after opening, so a terminal's path does get opened here.
    // O_NOCTTY keeps it from becoming the controlling terminal before the device check refuses it.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return refuse(std::strerror(errno));
  }
  // Standard input belongs to the process, so the owner gets -1 in its place. A file opened here
  // is handed over before the first check, ahead of every later return.
  const linuxplatform::FileDescriptor owned(path == "-" ? -1 : fd);
  // A description is one JSON file of at most what a preference file can
  // hold. A folder, a device (/dev/zero never ends) or a larger file is
  // refused before anything is read; a pipe, and standard input (a terminal
  // included), is read up to that size.
  constexpr std::size_t kLimit = linuxplatform::kMaxPropertyListBytes;
  struct stat info {};
  if (::fstat(fd, &info) != 0) return refuse(std::strerror(errno));
  if (S_ISDIR(info.st_mode)) return refuse("it is a folder, not a file");
  // Standard input is exempt because a terminal is itself a character device.
  if (path != "-" && (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))) {
    return refuse("it is a device, not a file");
  }
  // st_size is tested only for a regular file, since a pipe has no length to report in advance.
  // The read loop repeats the limit for pipes and for a file that grows meanwhile.
  if (S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) > kLimit) {
    return refuse("larger than " + std::to_string(kLimit >> 20) + " MiB");
  }
  if (path != "-") {
    // Opened without blocking so a FIFO without a writer cannot hang here;
    // reading then blocks as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return refuse(std::strerror(errno));
    if (n == 0) break;
    // Tested before appending, so bytes never passes kLimit; input of exactly kLimit bytes is
    // accepted.
    if (bytes.size() + static_cast<std::size_t>(n) > kLimit) {
      return refuse("larger than " + std::to_string(kLimit >> 20) + " MiB");
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  input.bytes.emplace(bytes.begin(), bytes.end());
  return input;
}

DescriptionInput readPublishedDescription(platform::Preferences& preferences,
                                          const std::string& domainFile) {
  DescriptionInput input;
  input.source = std::string(config::kSharedDomain) + " " + std::string(config::kMenuKey);
  auto domain = preferences.suite(config::kSharedDomain);
  if (!domain) {
    input.problem = "the preference domain " + std::string(config::kSharedDomain) +
                    " cannot be opened. " + builtInFallbackSentence(true);
    return input;
  }
  input.bytes = domain->dataForKey(config::kMenuKey);
  // Data wins: the string lookup below runs only when the key yields no data value.
  if (input.bytes) return input;

  if (auto text = domain->stringForKey(config::kMenuKey)) {
    input.storedAsText = *text;
    input.problem = input.source +
                    " is stored as a string, but the extension reads the "
                    "description only from a data value: it ignores the string and shows only "
                    "its built-in entry " +
                    inQuotes(RavelNookFinderSync::builtInList().front().title) + ".\n" +
                    publishHint();
    return input;
  }
  input.problem = "nothing usable is published: " + domainFile + " has no data value " +
                  std::string(config::kMenuKey) +
                  " (the file or the key is missing, or the key holds neither data nor a string). "
                  "The extension shows only its built-in entry.\n" +
                  publishHint();
  return input;
}

}  // namespace ravelnook::menutool
