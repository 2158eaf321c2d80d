/*
 * Puts binary property lists together as raw bytes. The object functions return one object's
 * marker, count and contents; binaryPlist lays such bodies out behind the header and adds the
 * offset table and the trailer. References are object numbers, that is, positions in the offset
 * table and not in the file, so the order of the bodies decides what a reference means.
 */
#include "tests/linux/crafted_plist.h"

namespace ravelnook::linuxtest {
namespace {

// Most significant byte first, as the format stores numbers: 0x01020304 gives 01 02 03 04.
std::string u32(std::uint32_t value) {
  return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                     static_cast<char>(value >> 8), static_cast<char>(value)};
}

// A marker with its count following as a four-byte integer object.
std::string head(char type, std::size_t count) {
  // A low nibble of 0xF says that the count follows as an integer object, and 0x12 marks an
  // integer of four bytes. An array of three starts with AF 12 00 00 00 03.
  return std::string{static_cast<char>(type << 4 | 0xF), '\x12'} +
         u32(static_cast<std::uint32_t>(count));
}

}  // namespace

std::string arrayObject(const std::vector<std::uint32_t>& references) {
  std::string out = head(0xA, references.size());
  for (std::uint32_t reference : references) out += u32(reference);
  return out;
}

std::string dictionaryObject(const std::vector<std::uint32_t>& keys,
                             const std::vector<std::uint32_t>& values) {
  // The count is that of the pairs, and all keys precede all values, so both vectors must have the
  // same length.
  std::string out = head(0xD, keys.size());
  for (std::uint32_t key : keys) out += u32(key);
  for (std::uint32_t value : values) out += u32(value);
  return out;
}

std::string asciiObject(const std::string& text) { return head(0x5, text.size()) + text; }

std::string binaryPlist(const std::vector<std::string>& bodies,
                        const std::vector<std::uint32_t>& bodyOf) {
  std::string out = "bplist00";
  std::vector<std::uint32_t> offsets;
  for (const std::string& body : bodies) {
    // Counted from the start of the file: the first body is at 8, right behind the header.
    offsets.push_back(static_cast<std::uint32_t>(out.size()));
    out += body;
  }
  const auto tableOffset = static_cast<std::uint32_t>(out.size());
  std::uint32_t objects = 0;
  if (bodyOf.empty()) {
    for (std::uint32_t offset : offsets) out += u32(offset), ++objects;
  } else {
    // Repeating a body number repeats its offset, which makes several objects share the same
    // bytes. The entries index offsets directly, so they must be below bodies.size().
    for (std::uint32_t body : bodyOf) out += u32(offsets[body]), ++objects;
  }
  // The trailer is 32 bytes: six zeros, the sizes of an offset and of a reference, then three
  // eight-byte numbers, which are the object count, the top object (0) and the table's offset.
  out += std::string(6, '\0') + "\x04\x04";
  out += std::string(4, '\0') + u32(objects) + std::string(8, '\0') + std::string(4, '\0') +
         u32(tableOffset);
  return out;
}

std::string doublingPlist(std::uint32_t levels) {
  // 0: the domain, 1: its key, 2…levels+1: the arrays, levels+2: a leaf.
  std::vector<std::string> bodies = {dictionaryObject({1}, {2}), asciiObject("ravelNookMenu")};
  // With two levels, array 2 holds 3 twice and array 3 holds 4 twice, 4 being the leaf. With none,
  // the key's value is the leaf itself.
  for (std::uint32_t i = 0; i < levels; ++i) bodies.push_back(arrayObject({3 + i, 3 + i}));
  bodies.push_back(asciiObject("x"));
  return binaryPlist(bodies);
}

std::string sharedTextPlist(std::uint32_t references, std::uint32_t textBytes) {
  // A reference costs four bytes however long the text is: 1000 references to 1000 bytes make a
  // file of about 5 KB that expands to 1 MB.
  return binaryPlist({dictionaryObject({1}, {2}), asciiObject("ravelNookMenu"),
                      arrayObject(std::vector<std::uint32_t>(references, 3)),
                      asciiObject(std::string(textBytes, 'x'))});
}

std::string sharedBytesPlist(std::uint32_t objects) {
  // 0: the domain, 1: its key, 2: the array of the objects 4…, 3: a leaf;
  // objects 4… all have the bytes of body 4, an array of references to 3.
  std::vector<std::uint32_t> distinct;
  for (std::uint32_t i = 0; i < objects; ++i) distinct.push_back(4 + i);
  const std::vector<std::string> bodies = {dictionaryObject({1}, {2}), asciiObject("ravelNookMenu"),
                                           arrayObject(distinct), asciiObject("x"),
                                           arrayObject(std::vector<std::uint32_t>(objects, 3))};
  std::vector<std::uint32_t> bodyOf = {0, 1, 2, 3};
  // For three objects this gives 0, 1, 2, 3, 4, 4, 4. An object costs twelve bytes in all, four in
  // each of the two arrays and four in the offset table, so 1000 objects take about 12 KB but hold
  // a million references to read.
  bodyOf.resize(4 + objects, 4);
  return binaryPlist(bodies, bodyOf);
}

}  // namespace ravelnook::linuxtest
