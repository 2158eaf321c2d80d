// Fuzzes file URLs and the click link.
//
// The first byte picks the mode:
//   0: the rest as URL text: URL::fromString and every accessor; a URL that
//      parses parses again from its own text to the same URL;
//   1: the rest as a path: fileURLWithPath gives a URL that parses back from
//      its text, whose path is the given path (made absolute, without a
//      trailing "/"), and whose file-system form is that path unless it
//      holds a NUL;
//   2: the rest as link parts: linkURL always forms a link, and splitting
//      its query at "&", each pair at its first "=", and percent-decoding
//      gives back exactly the names and values in their order;
//   3: percent-encoding then decoding gives back any bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "RavelNookFinder/dispatch/link.h"
#include "RavelNookFinder/platform/url.h"

namespace {

using ravelnook::dispatch::LinkParts;
using ravelnook::platform::URL;

void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_url_link: property violated: %s\n", what);
  std::abort();
}

void urlText(const std::string& text) {
  const std::optional<URL> url = URL::fromString(text);
  if (!url) return;
  check(url->absoluteString() == text, "a parsed URL changed its text");
  const std::optional<URL> again = URL::fromString(url->absoluteString());
  check(again && *again == *url, "a URL does not parse back from its text");
  const std::string path = url->path();
  const std::string name = url->lastPathComponent();
  const std::string extension = url->pathExtension();
  check(extension.size() < name.size() || extension.empty(),
        "the extension is not part of the name");
  (void)url->hasDirectoryPath();
  (void)url->scheme();
  if (const std::optional<std::string> fs = url->fileSystemRepresentation()) {
    check(url->isFileURL(), "a URL that is not a file URL has a file-system path");
    check(fs->find('\0') == std::string::npos, "a file-system path holds a NUL");
    check(*fs == path, "the file-system path differs from the path");
  }
}

void filePath(FuzzedDataProvider& in) {
  const bool isDirectory = in.ConsumeBool();
  const std::string path = in.ConsumeRemainingBytesAsString();
  const URL url = URL::fileURLWithPath(path, isDirectory);
  const std::optional<URL> parsed = URL::fromString(url.absoluteString());
  check(parsed && *parsed == url, "a file URL does not parse back from its text");
  check(url.isFileURL(), "fileURLWithPath made another scheme");

  std::string expected = path.starts_with('/') ? path : "/" + path;
  if (isDirectory && !expected.ends_with('/')) expected += '/';
  check(url.hasDirectoryPath() == expected.ends_with('/'), "the directory form is wrong");
  if (expected.size() > 1 && expected.back() == '/') expected.pop_back();
  check(url.path() == expected, "the path does not come back");
  const std::optional<std::string> fs = url.fileSystemRepresentation();
  if (expected.find('\0') == std::string::npos) {
    check(fs && *fs == expected, "the file-system path does not come back");
  } else {
    check(!fs, "a path holding a NUL has a file-system form");
  }
}

void link(FuzzedDataProvider& in) {
  LinkParts parts;
  std::vector<std::pair<std::string, std::string>> expected;
  parts.action = in.ConsumeRandomLengthString(64);
  expected.emplace_back("action", parts.action);
  if (in.ConsumeBool()) {
    parts.target = in.ConsumeRandomLengthString(64);
    expected.emplace_back("target", *parts.target);
  }
  const int paths = in.ConsumeIntegralInRange(0, 6);
  for (int i = 0; i < paths; ++i) {
    parts.paths.push_back(in.ConsumeRandomLengthString(64));
    expected.emplace_back("path", parts.paths.back());
  }
  if (in.ConsumeBool()) {
    parts.at = in.ConsumeRandomLengthString(16);
    expected.emplace_back("at", *parts.at);
  }
  if (in.ConsumeBool()) {
    parts.token = in.ConsumeRemainingBytesAsString();
    expected.emplace_back("token", *parts.token);
  }

  const std::optional<URL> url = ravelnook::dispatch::linkURL(parts);
  check(url.has_value(), "no link was formed");
  const std::string& text = url->absoluteString();
  const std::string prefix = "ravelnook://click?";
  check(text.starts_with(prefix), "the link does not start with ravelnook://click?");
  const std::optional<URL> parsed = URL::fromString(text);
  check(parsed && *parsed == *url, "the link does not parse back from its text");

  std::vector<std::pair<std::string, std::string>> decoded;
  std::string_view query = std::string_view(text).substr(prefix.size());
  while (true) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const std::size_t eq = pair.find('=');
    check(eq != std::string_view::npos, "a query item has no '='");
    decoded.emplace_back(ravelnook::platform::percentDecode(pair.substr(0, eq)),
                         ravelnook::platform::percentDecode(pair.substr(eq + 1)));
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  check(decoded == expected, "the link does not decode to its parts");
  check(ravelnook::dispatch::activatesReceiver(parts.action) == (parts.action == "openSettings"),
        "activation is not exactly openSettings");
}

void encoding(FuzzedDataProvider& in) {
  const std::string keep = in.ConsumeRandomLengthString(8);
  const std::string bytes = in.ConsumeRemainingBytesAsString();
  const std::string encoded = ravelnook::platform::percentEncode(bytes, keep);
  if (keep.find('%') == std::string::npos) {
    check(ravelnook::platform::percentDecode(encoded) == bytes, "decoding does not undo encoding");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  FuzzedDataProvider in(data + 1, size - 1);
  switch (data[0] % 4) {
    case 0:
      urlText(in.ConsumeRemainingBytesAsString());
      break;
    case 1:
      filePath(in);
      break;
    case 2:
      link(in);
      break;
    default:
      encoding(in);
      break;
  }
  return 0;
}
