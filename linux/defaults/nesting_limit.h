// A bound on how deeply arrays and dictionaries nest in a property list,
// checked before libplist parses it: libplist parses and frees containers
// recursively, so a file nested a few hundred thousand levels deep would
// overflow the stack and crash the reader.
#pragma once

#include <cstddef>
#include <string_view>

namespace ravelnook::linuxplatform {

inline constexpr std::size_t kMaxPropertyListNesting = 512;

// True when the XML property list `bytes` nests <array> and <dict> elements
// at most `limit` deep (comments, CDATA and processing instructions are
// skipped).
bool xmlNestingWithin(std::string_view bytes, std::size_t limit);

// True when the binary property list `bytes` has a readable trailer, offset
// table and container objects, no object that contains itself, and no chain
// of arrays, sets and dictionaries deeper than `limit` from its top object.
bool binaryNestingWithin(std::string_view bytes, std::size_t limit);

}  // namespace ravelnook::linuxplatform
