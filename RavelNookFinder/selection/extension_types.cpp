/*
 * Fills a per-extension cache in two stages: lookUp stores the type and package flag, and
 * contentKind later adds the kind to that same entry.
 */
#include "RavelNookFinder/selection/extension_types.h"

#include "RavelNookFinder/selection/kind_names.h"

namespace ravelnook::selection {

using platform::UTType;

const ExtensionTypes::Answer& ExtensionTypes::lookUp(std::string_view extension) {
  if (const auto found = answers_.find(extension); found != answers_.end()) return found->second;
  Answer answer;
  answer.type = types_.typeForFilenameExtension(extension, UTType::data());
  answer.packageType = answer.type && types_.conforms(*answer.type, UTType::package());
  // Rehashing an unordered_map moves no elements, so references handed out earlier survive this
  // insertion.
  return answers_.emplace(std::string(extension), std::move(answer)).first->second;
}

std::optional<std::string_view> ExtensionTypes::contentKind(const Answer& answer) {
  if (!answer.content) {
    std::optional<std::string_view> kind;
    if (answer.type) {
      if (types_.conforms(*answer.type, UTType::pdf())) {
        kind = kPdfKind;
      } else if (types_.conforms(*answer.type, UTType::image())) {
        kind = kImageKind;
      } else if (types_.conforms(*answer.type, UTType::movie())) {
        kind = kVideoKind;
      } else if (types_.conforms(*answer.type, UTType::audio())) {
        kind = kAudioKind;
      }
    }
    // Stored even when no kind matched: the outer optional then holds an empty inner one, so
    // "none" is remembered and the conformance tests don't run again.
    answer.content = kind;
  }
  return *answer.content;
}

}  // namespace ravelnook::selection
