#include "linux/defaults/property_list_bounds.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ravelnook::linuxplatform {
namespace {

bool isNameEnd(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/' || c == '>';
}

// Reads an unsigned big-endian integer of `size` bytes at `offset`.
std::optional<std::uint64_t> readBigEndian(std::string_view bytes, std::uint64_t offset,
                                           std::uint64_t size) {
  if (size == 0 || size > 8 || offset > bytes.size() || bytes.size() - offset < size) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (std::uint64_t i = 0; i < size; ++i) {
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
  if (layout.offsetSize == 0 || layout.offsetSize > 8 || layout.referenceSize == 0 ||
      layout.referenceSize > 8 || layout.topObject >= layout.objectCount ||
      layout.offsetTable > trailer ||
      (trailer - layout.offsetTable) / layout.offsetSize < layout.objectCount) {
    return std::nullopt;
  }
  return layout;
}

// An object's marker and the length it declares (the low four bits, or,
// when they are all set, the integer object that follows), and where the
// object's contents begin.
struct ObjectHead final {
  unsigned type = 0;
  std::uint64_t count = 0;
  std::uint64_t contents = 0;
};

std::optional<ObjectHead> readHead(std::string_view bytes, const BinaryLayout& layout,
                                   std::uint64_t offset) {
  if (offset >= layout.offsetTable) return std::nullopt;
  const auto marker = static_cast<unsigned char>(bytes[offset]);
  ObjectHead head{static_cast<unsigned>(marker >> 4), marker & 0xFu, offset + 1};
  const bool counted = head.type == 0x4 || head.type == 0x5 || head.type == 0x6 ||
                       head.type == 0x7 || head.type == 0xA || head.type == 0xC || head.type == 0xD;
  if (!counted) {
    head.count = 0;
    return head;
  }
  if (head.count == 0xF) {  // the count follows as an integer object
    if (head.contents >= bytes.size()) return std::nullopt;
    const auto intMarker = static_cast<unsigned char>(bytes[head.contents]);
    if (intMarker >> 4 != 0x1 || (intMarker & 0xF) > 3) return std::nullopt;
    const std::uint64_t size = std::uint64_t{1} << (intMarker & 0xF);
    const auto value = readBigEndian(bytes, head.contents + 1, size);
    if (!value) return std::nullopt;
    head.count = *value;
    head.contents += 1 + size;
  }
  return head;
}

bool isContainer(unsigned type) { return type == 0xA || type == 0xC || type == 0xD; }

// The bytes of text or data a leaf becomes: a UTF-16 string may grow by
// half again in UTF-8, counted as three bytes a unit to stay above it.
std::uint64_t leafText(const ObjectHead& head) {
  if (head.type == 0x4 || head.type == 0x5 || head.type == 0x7) return head.count;
  if (head.type == 0x6) return head.count > (UINT64_MAX / 3) ? UINT64_MAX : head.count * 3;
  return 0;
}

// The objects a container refers to (a dictionary's keys, then its
// values), or none when they cannot be read.
std::optional<std::vector<std::uint64_t>> childrenOf(std::string_view bytes,
                                                     const BinaryLayout& layout,
                                                     const ObjectHead& head) {
  const std::uint64_t references = head.type == 0xD ? 2 : 1;
  const std::uint64_t room = layout.offsetTable - std::min(head.contents, layout.offsetTable);
  if (head.count > room / (layout.referenceSize * references)) return std::nullopt;
  std::vector<std::uint64_t> children;
  children.reserve(head.count * references);
  for (std::uint64_t i = 0; i < head.count * references; ++i) {
    const auto child =
        readBigEndian(bytes, head.contents + i * layout.referenceSize, layout.referenceSize);
    if (!child || *child >= layout.objectCount) return std::nullopt;
    children.push_back(*child);
  }
  return children;
}

// True when a leaf is a string libplist can hand out as a dictionary key:
// ASCII, UTF-16 or UTF-8 text, inside the object area, without a NUL.
bool isUsableKey(std::string_view bytes, const BinaryLayout& layout, const ObjectHead& head) {
  if (head.type != 0x5 && head.type != 0x6 && head.type != 0x7) return false;
  const std::uint64_t unit = head.type == 0x6 ? 2 : 1;
  if (head.contents > layout.offsetTable ||
      head.count > (layout.offsetTable - head.contents) / unit) {
    return false;
  }
  const std::string_view text = bytes.substr(head.contents, head.count * unit);
  if (unit == 1) return text.find('\0') == std::string_view::npos;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    if (text[i] == '\0' && text[i + 1] == '\0') return false;
  }
  return true;
}

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

}  // namespace

bool xmlWithinBounds(std::string_view bytes, const PropertyListBounds& bounds) {
  std::size_t depth = 0;
  std::uint64_t elements = 0;
  for (std::size_t at = bytes.find('<'); at != std::string_view::npos; at = bytes.find('<', at)) {
    const std::string_view rest = bytes.substr(at);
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
    if (!closing && ++elements > bounds.nodes) return false;
    if ((name == "array" || name == "dict") && !selfClosing) {
      if (closing) {
        if (depth > 0) --depth;
      } else if (++depth > bounds.nesting) {
        return false;
      }
    }
    at += tagEnd == std::string_view::npos ? rest.size() : tagEnd + 1;
  }
  return true;
}

bool binaryWithinBounds(std::string_view bytes, const PropertyListBounds& bounds) {
  const std::optional<BinaryLayout> layout = readLayout(bytes);
  if (!layout) return false;
  auto offsetOf = [&](std::uint64_t object) {
    return readBigEndian(bytes, layout->offsetTable + object * layout->offsetSize,
                         layout->offsetSize);
  };
  // Depth-first from the top object, each object read once: its depth and
  // the size of its copy in the tree are known when it is done, so a
  // reference to it costs one addition. Every object read appears at least
  // once in the tree and brings its references into it, so once more
  // references were read than the tree may have nodes, it is too large:
  // the work is bounded by the node bound, however objects share bytes.
  enum class State : std::uint8_t { kOpen, kDone };
  struct Expansion {
    State state = State::kOpen;
    std::uint16_t depth = 0;
    std::uint64_t nodes = 0;
    std::uint64_t text = 0;
    bool usableKey = false;
  };
  std::unordered_map<std::uint64_t, Expansion> seen;
  struct Frame {
    std::uint64_t object;
    std::vector<std::uint64_t> children;
    std::size_t next = 0;
  };
  std::vector<Frame> stack;
  std::uint64_t referencesRead = 0;
  std::uint64_t textRead = 0;  // of the distinct strings read, each in the tree at least once
  auto open = [&](std::uint64_t object) {
    const auto offset = offsetOf(object);
    if (!offset) return false;
    const auto head = readHead(bytes, *layout, *offset);
    if (!head) return false;
    if (!isContainer(head->type)) {
      const std::uint64_t text = leafText(*head);
      textRead = saturatingAdd(textRead, text);
      if (textRead > bounds.textBytes) return false;
      seen[object] = Expansion{State::kDone, 1, 1, text, isUsableKey(bytes, *layout, *head)};
      return true;
    }
    auto children = childrenOf(bytes, *layout, *head);
    if (!children) return false;
    referencesRead += children->size();
    if (referencesRead >= bounds.nodes) return false;
    seen[object] = Expansion{};
    stack.push_back({object, std::move(*children)});
    return stack.size() <= bounds.nesting + 1;
  };
  if (!open(layout->topObject)) return false;
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.children.size()) {
      Expansion done{State::kDone, 0, 1, 0};
      for (std::uint64_t child : frame.children) {
        const Expansion& part = seen.at(child);
        done.depth = std::max(done.depth, part.depth);
        done.nodes = saturatingAdd(done.nodes, part.nodes);
        done.text = saturatingAdd(done.text, part.text);
      }
      ++done.depth;
      if (done.depth > bounds.nesting + 1 || done.nodes > bounds.nodes ||
          done.text > bounds.textBytes) {
        return false;
      }
      // A dictionary's keys (the first half of its references) must be
      // strings without NUL: libplist aborts when it hands out such a key.
      if (static_cast<unsigned char>(bytes[*offsetOf(frame.object)]) >> 4 == 0xD) {
        for (std::size_t i = 0; i < frame.children.size() / 2; ++i) {
          if (!seen.at(frame.children[i]).usableKey) return false;
        }
      }
      seen[frame.object] = done;
      stack.pop_back();
      continue;
    }
    const std::uint64_t child = frame.children[frame.next++];
    const auto found = seen.find(child);
    if (found != seen.end()) {
      if (found->second.state == State::kOpen) return false;  // contains itself
      continue;
    }
    if (!open(child)) return false;
  }
  return true;
}

}  // namespace ravelnook::linuxplatform
