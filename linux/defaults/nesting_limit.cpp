/*
 * Bounds container nesting from the raw bytes alone, building no tree and using no recursion, so
 * deep input cannot exhaust the stack here. The XML check is one forward scan with a depth
 * counter. The binary check first has readLayout validate the trailer, then walks the object graph
 * on a heap-held stack, with childrenOf expanding one object at a time. A failed read comes back
 * as an empty optional, which the binary check turns into false.
 */
#include "linux/defaults/nesting_limit.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace ravelnook::linuxplatform {
namespace {

// The slash ends a name so that "<array/>" yields "array"; for "</array>" the caller starts after
// the slash.
bool isNameEnd(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/' || c == '>';
}

// Reads an unsigned big-endian integer of `size` bytes at `offset`.
std::optional<std::uint64_t> readBigEndian(std::string_view bytes, std::uint64_t offset,
                                           std::uint64_t size) {
  // Subtracting after the offset check avoids offset + size, which could wrap for huge offsets
  // taken from the file.
  if (size == 0 || size > 8 || offset > bytes.size() || bytes.size() - offset < size) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (std::uint64_t i = 0; i < size; ++i) {
    // The cast stops bytes of 0x80 and above from sign-extending; bytes 01 02 give 258.
    value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
  }
  return value;
}

// The layout of a binary property list, from its 32-byte trailer.
struct BinaryLayout final {
  std::uint64_t offsetSize = 0;
  std::uint64_t referenceSize = 0;
  std::uint64_t objectCount = 0;
  std::uint64_t topObject = 0;
  std::uint64_t offsetTable = 0;
};

std::optional<BinaryLayout> readLayout(std::string_view bytes) {
  constexpr std::uint64_t kTrailer = 32;
  if (bytes.size() < 8 + kTrailer) return std::nullopt;
  const std::uint64_t trailer = bytes.size() - kTrailer;
  BinaryLayout layout;
  layout.offsetSize = static_cast<unsigned char>(bytes[trailer + 6]);
  layout.referenceSize = static_cast<unsigned char>(bytes[trailer + 7]);
  const auto count = readBigEndian(bytes, trailer + 8, 8);
  const auto top = readBigEndian(bytes, trailer + 16, 8);
  const auto table = readBigEndian(bytes, trailer + 24, 8);
  if (!count || !top || !table) return std::nullopt;
  layout.objectCount = *count;
  layout.topObject = *top;
  layout.offsetTable = *table;
  // Later code relies on these checks: sizes are never zero when divided by, and every object
  // number below objectCount has a whole table entry before the trailer. Dividing the room avoids
  // an overflowing product: with the trailer at 68, the table at 60 and 2-byte offsets, at most 4
  // objects pass.
  if (layout.offsetSize == 0 || layout.offsetSize > 8 || layout.referenceSize == 0 ||
      layout.referenceSize > 8 || layout.topObject >= layout.objectCount ||
      layout.offsetTable > trailer ||
      (trailer - layout.offsetTable) / layout.offsetSize < layout.objectCount) {
    return std::nullopt;
  }
  return layout;
}

// The objects a container at `offset` refers to, or none when it is not a
// container (an empty list) or cannot be read.
std::optional<std::vector<std::uint64_t>> childrenOf(std::string_view bytes,
                                                     const BinaryLayout& layout,
                                                     std::uint64_t offset) {
  if (offset >= layout.offsetTable) return std::nullopt;
  const auto marker = static_cast<unsigned char>(bytes[offset]);
  const unsigned type = marker >> 4;
  if (type != 0xA && type != 0xC && type != 0xD) return std::vector<std::uint64_t>();
  std::uint64_t count = marker & 0xF;
  std::uint64_t position = offset + 1;
  // For example, AF 11 01 00 is an array whose 2-byte count is 256, and its references start at
  // offset + 4.
  if (count == 0xF) {  // the count follows as an integer object
    if (position >= bytes.size()) return std::nullopt;
    const auto intMarker = static_cast<unsigned char>(bytes[position]);
    if (intMarker >> 4 != 0x1 || (intMarker & 0xF) > 3) return std::nullopt;
    const std::uint64_t size = std::uint64_t{1} << (intMarker & 0xF);
    const auto value = readBigEndian(bytes, position + 1, size);
    if (!value) return std::nullopt;
    count = *value;
    position += 1 + size;
  }
  const std::uint64_t references = type == 0xD ? 2 : 1;
  // Checked before reserve, so a forged count cannot demand a huge allocation. The min keeps the
  // subtraction from wrapping when the count integer runs past the start of the offset table.
  if (count > (layout.offsetTable - std::min(position, layout.offsetTable)) /
                  (layout.referenceSize * references)) {
    return std::nullopt;
  }
  std::vector<std::uint64_t> children;
  children.reserve(count * references);
  for (std::uint64_t i = 0; i < count * references; ++i) {
    const auto child =
        readBigEndian(bytes, position + i * layout.referenceSize, layout.referenceSize);
    // The caller indexes its state and depth vectors with these numbers unchecked.
    if (!child || *child >= layout.objectCount) return std::nullopt;
    children.push_back(*child);
  }
  return children;
}

}  // namespace

bool xmlNestingWithin(std::string_view bytes, std::size_t limit) {
  std::size_t depth = 0;
  for (std::size_t at = bytes.find('<'); at != std::string_view::npos; at = bytes.find('<', at)) {
    const std::string_view rest = bytes.substr(at);
    // Without an end marker this gives the end of the input, so the next find fails and the scan
    // stops.
    auto skipTo = [&](std::string_view end) {
      const std::size_t found = bytes.find(end, at);
      return found == std::string_view::npos ? bytes.size() : found + end.size();
    };
    if (rest.starts_with("<!--")) {
      at = skipTo("-->");
      continue;
    }
    if (rest.starts_with("<![CDATA[")) {
      at = skipTo("]]>");
      continue;
    }
    if (rest.starts_with("<?")) {
      at = skipTo("?>");
      continue;
    }
    const bool closing = rest.starts_with("</");
    std::size_t nameEnd = closing ? 2 : 1;
    while (nameEnd < rest.size() && !isNameEnd(rest[nameEnd])) ++nameEnd;
    const std::string_view name = rest.substr(closing ? 2 : 1, nameEnd - (closing ? 2 : 1));
    const std::size_t tagEnd = rest.find('>');
    const bool selfClosing =
        tagEnd != std::string_view::npos && tagEnd > 0 && rest[tagEnd - 1] == '/';
    // With a limit of 2, "<array><dict><array>" fails at the third tag; "<array/>" holds nothing
    // and leaves the depth alone.
    if ((name == "array" || name == "dict") && !selfClosing) {
      if (closing) {
        // A stray closing tag must not wrap the unsigned depth.
        if (depth > 0) --depth;
      } else if (++depth > limit) {
        return false;
      }
    }
    at += tagEnd == std::string_view::npos ? rest.size() : tagEnd + 1;
  }
  return true;
}

bool binaryNestingWithin(std::string_view bytes, std::size_t limit) {
  const std::optional<BinaryLayout> layout = readLayout(bytes);
  if (!layout) return false;
  auto offsetOf = [&](std::uint64_t object) {
    return readBigEndian(bytes, layout->offsetTable + object * layout->offsetSize,
                         layout->offsetSize);
  };
  // Depth-first from the top object, each object expanded once: its depth
  // (1 for a leaf, one more than its deepest child for a container) is known
  // when it is done, so objects referred to many times cost nothing more.
  enum : std::uint8_t { kUnseen, kOpen, kDone };
  // The layout check keeps objectCount within the table's size in bytes, so these vectors stay
  // proportional to the file.
  std::vector<std::uint8_t> state(layout->objectCount, kUnseen);
  std::vector<std::uint16_t> depth(layout->objectCount, 0);
  struct Frame {
    std::uint64_t object;
    std::vector<std::uint64_t> children;
    std::size_t next = 0;
  };
  std::vector<Frame> stack;
  auto open = [&](std::uint64_t object) {
    const auto offset = offsetOf(object);
    if (!offset) return false;
    auto children = childrenOf(bytes, *layout, *offset);
    if (!children) return false;
    state[object] = kOpen;
    stack.push_back({object, std::move(*children)});
    // Leaves get a frame too, so limit nested containers and a leaf inside them fill limit + 1
    // frames.
    return stack.size() <= limit + 1;
  };
  if (!open(layout->topObject)) return false;
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.children.size()) {
      std::uint16_t deepest = 0;
      // Each child is done by now, so its depth is final.
      for (std::uint64_t child : frame.children) deepest = std::max(deepest, depth[child]);
      depth[frame.object] = static_cast<std::uint16_t>(deepest + 1);
      // The stack size alone misses shared objects: one finished on a short path is not reopened
      // when a longer path reaches it, but its recorded depth still counts here.
      if (depth[frame.object] > limit + 1) return false;
      state[frame.object] = kDone;
      stack.pop_back();
      continue;
    }
    // Advance before open, whose push_back may reallocate the stack and leave frame dangling.
    const std::uint64_t child = frame.children[frame.next++];
    // An open object is still on the stack, hence an ancestor of this reference; a done one is
    // merely shared and is skipped.
    if (state[child] == kOpen) return false;  // contains itself
    if (state[child] == kUnseen && !open(child)) return false;
  }
  return true;
}

}  // namespace ravelnook::linuxplatform
