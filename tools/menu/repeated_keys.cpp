/*
 * Finds repeated keys by listening to the JSON parser's events, because a parsed value no longer
 * shows them. A stack holds one frame for each open object or array, and each frame knows its own
 * path, so a repeat can be filed under the object it occurs in. The event methods return true to
 * keep the parser going.
 */
#include "tools/menu/repeated_keys.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <unordered_set>

namespace ravelnook::menutool {
namespace {

// Follows the structure of the text with the parser's events, keeping only
// paths and the keys seen in each open object.
class KeyTracker final {
 public:
  bool null() { return value(); }
  bool boolean(bool) { return value(); }
  bool number_integer(std::int64_t) { return value(); }
  bool number_unsigned(std::uint64_t) { return value(); }
  bool number_float(double, const std::string&) { return value(); }
  bool string(std::string&) { return value(); }
  bool binary(nlohmann::json::binary_t&) { return value(); }
  bool start_object(std::size_t) { return open(false); }
  bool start_array(std::size_t) { return open(true); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(std::string& key) {
    Frame& frame = stack_.back();
    // The insertion fails when the key was already seen in this object. The search below keeps a
    // key written three times from being listed twice.
    if (!frame.keys.insert(key).second) {
      auto& repeated = found_[frame.path];
      if (std::find(repeated.begin(), repeated.end(), key) == repeated.end()) {
        repeated.push_back(key);
      }
    }
    frame.key = key;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

  std::map<std::string, std::vector<std::string>> take() { return std::move(found_); }

 private:
  struct Frame {
    bool array = false;
    std::size_t next = 0;  // the index of an array's next element
    std::string key;       // an object's current key
    std::unordered_set<std::string> keys;
    std::string path;
  };

  // The path of the value that starts now.
  std::string nextPath() {
    if (stack_.empty()) return {};
    Frame& frame = stack_.back();
    // Asking for a path also counts the element, so it must happen exactly once for each value.
    if (frame.array) return frame.path + "[" + std::to_string(frame.next++) + "]";
    return frame.path + (frame.path.empty() ? "" : ".") + frame.key;
  }

  bool value() {
    // The path is not needed, but the call moves the array index on: in [1, {}] the object gets
    // "[1]" only because the number was counted.
    nextPath();
    return true;
  }
  bool open(bool array) {
    Frame frame;
    frame.array = array;
    // Must be worked out before the push, while the enclosing frame is still on top.
    frame.path = nextPath();
    stack_.push_back(std::move(frame));
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }

  std::vector<Frame> stack_;
  std::map<std::string, std::vector<std::string>> found_;
};

}  // namespace

std::map<std::string, std::vector<std::string>> repeatedKeys(std::span<const std::uint8_t> text) {
  KeyTracker tracker;
  nlohmann::json::sax_parse(text.begin(), text.end(), &tracker);
  return tracker.take();
}

}  // namespace ravelnook::menutool
