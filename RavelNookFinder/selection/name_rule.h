// The archive name rule: a name that ends with one of the archive suffixes,
// compared without regard to case, and has more characters than the suffix.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace ravelnook::selection {

// The name lower-cased for the suffix test. Only ASCII letters change: the
// suffixes are ASCII, and no non-ASCII character lower-cases (by the Unicode
// default case mapping) to a character that could complete one of them, so
// the test gives the answer full case mapping would. Other bytes, valid
// UTF-8 or not, stay as they are.
std::string lowercasedForSuffixTest(std::string_view name);

// Whether `name` ends with a suffix of `suffixes` (tested in order) and has
// at least one character in front of it. A suffix always starts with ".",
// which begins a character of its own, so a byte in front of the suffix
// means a character in front of it. (The one exception, a prepended
// concatenation mark such as U+0600 joining the dot's character, is judged
// by its bytes.)
bool hasArchiveSuffix(std::string_view name, std::span<const std::string_view> suffixes);

}  // namespace ravelnook::selection
