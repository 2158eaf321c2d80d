// Bounds on what libplist would build from a property list, checked before
// it parses one:
// - nesting: libplist parses and frees containers recursively, so a file
//   nested a few hundred thousand levels deep would overflow the stack;
// - size of the tree: a binary property list may refer to one object from
//   many places, and libplist copies the object at each reference, so a
//   file of a hundred kilobytes can expand to gigabytes of nodes and text.
// Both checks take time linear in the file's size (and never more than the
// node bound's worth of references).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ravelnook::linuxplatform {

struct PropertyListBounds final {
  std::size_t nesting = 512;            // arrays and dictionaries inside each other
  std::uint64_t nodes = 1u << 18;       // values, keys and containers in the whole tree
  std::uint64_t textBytes = 32u << 20;  // bytes of strings, keys and data in the whole tree
};

// The bounds every preference file is read under. A real preference
// domain holds a few keys; 262,144 nodes and 32 MiB of text (twice the file
// cap, as a UTF-16 string grows in UTF-8) keep libplist's tree to well under
// a hundred megabytes.
inline constexpr PropertyListBounds kPropertyListBounds{};

// True when the XML property list `bytes` nests <array> and <dict> elements
// at most `bounds.nesting` deep and has at most `bounds.nodes` elements
// (comments, CDATA and processing instructions are skipped).
bool xmlWithinBounds(std::string_view bytes, const PropertyListBounds& bounds);

// True when the binary property list `bytes` has a readable trailer, offset
// table and objects, no object that contains itself, no chain of arrays,
// sets and dictionaries deeper than `bounds.nesting` from its top object,
// expands (every reference copied, as libplist builds it) to at most
// `bounds.nodes` nodes and `bounds.textBytes` bytes of text and data, and
// has only strings without NUL as dictionary keys (libplist aborts the
// process when it hands out a key holding one).
bool binaryWithinBounds(std::string_view bytes, const PropertyListBounds& bounds);

}  // namespace ravelnook::linuxplatform
