#include "tools/menu/description_source.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>

#include "RavelNookFinder/RavelNookFinderSync.h"
#include "RavelNookFinder/config/shared_settings.h"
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

DescriptionInput readDescriptionFile(const std::string& path) {
  DescriptionInput input;
  if (path == "-") {
    input.source = "standard input";
    input.bytes.emplace(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return input;
  }
  input.source = path;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    input.unreadable = true;
    input.problem = "cannot read " + path + ": " + std::strerror(errno);
    return input;
  }
  input.bytes.emplace(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (file.bad()) {
    input.bytes.reset();
    input.unreadable = true;
    input.problem = "cannot read " + path + ": " + std::strerror(errno);
  }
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
