// Binary property lists built object by object, for the files no writer
// would make: shared references that expand without end, objects that share
// their bytes. References and offsets are four bytes, counts always follow
// the marker as four-byte integers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ravelnook::linuxtest {

std::string arrayObject(const std::vector<std::uint32_t>& references);
std::string dictionaryObject(const std::vector<std::uint32_t>& keys,
                             const std::vector<std::uint32_t>& values);
std::string asciiObject(const std::string& text);

// A file whose object i is bodies[bodyOf[i]] (bodies[i] when bodyOf is
// empty), object 0 on top.
std::string binaryPlist(const std::vector<std::string>& bodies,
                        const std::vector<std::uint32_t>& bodyOf = {});

// Crafted domains: a dictionary whose "ravelNookMenu" is
// - a chain of `levels` arrays, each holding the next one twice (2^levels
//   nodes once expanded);
std::string doublingPlist(std::uint32_t levels);
// - an array of `references` references to one string of `textBytes`;
std::string sharedTextPlist(std::uint32_t references, std::uint32_t textBytes);
// - an array of `objects` distinct objects whose bytes are all the same
//   array of `objects` references (work quadratic in the file's size for a
//   reader that reads each object's references).
std::string sharedBytesPlist(std::uint32_t objects);

}  // namespace ravelnook::linuxtest
