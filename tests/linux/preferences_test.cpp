// Preference domains read from real property-list files in a temporary
// XDG_CONFIG_HOME, as written by an independent implementation (plistlib).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "linux/defaults/property_list_file.h"
#include "linux/platform/linux_platform.h"
#include "tests/linux/plist_writer.h"
#include "tests/support/run_process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

namespace ravelnook::linuxtest {

using testsupport::makeFolders;
using testsupport::readFile;
using testsupport::ScopedEnvironment;
using testsupport::TemporaryFolder;
using testsupport::writeFile;
namespace {

using platform::Data;

constexpr char kMenuJson[] = R"([{"title":"Rotate","onBackground":false,"onlyKind":"image"}])";
constexpr char kTypedDomain[] =
    R"({"ravelNookMenu": b'[{"title":"Rotate","onBackground":false,"onlyKind":"image"}]',)"
    R"( "ravelNookLinkToken": "t\u00f6ken-42", "count": 3, "flag": True})";

Data bytes(std::string_view text) { return Data(text.begin(), text.end()); }

// A binary property list {"a": [[[…]]]} with `depth` nested arrays; with
// `cycle`, the innermost array holds the outermost one instead of an empty
// array.
std::string nestedBinaryPlist(std::uint32_t depth, bool cycle) {
  // Big-endian, four bytes: 258 becomes 00 00 01 02. References, table entries and the trailer's
  // numbers all go through it.
  auto u32 = [](std::uint32_t value) {
    return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                       static_cast<char>(value >> 8), static_cast<char>(value)};
  };
  // Object numbers follow the order of `bodies`. For a depth of 3 there are 6 objects: dict 0, key
  // 1, arrays 2 to 4 and the empty array 5.
  const std::uint32_t objects = depth + 3;  // dict, key, arrays, empty array
  // The key is written as two literals because "\x51a" would be read as one longer hex escape.
  std::vector<std::string> bodies = {"\xD1" + u32(1) + u32(2),
                                     "\x51"
                                     "a"};
  for (std::uint32_t i = 0; i < depth; ++i) {
    // Array i is object 2 + i and holds object 3 + i. With a depth of 3, objects 2 and 3 hold 3
    // and 4, and object 4 holds 5, or 2 again when a cycle is wanted.
    const std::uint32_t next = i + 1 < depth ? 3 + i : (cycle ? 2 : objects - 1);
    bodies.push_back("\xA1" + u32(next));
  }
  // Added for a cycle too, where nothing refers to it, so that the object count stays depth + 3.
  bodies.push_back("\xA0");
  std::string out = "bplist00", table;
  for (const std::string& body : bodies) {
    // The offset is taken before the body is appended, so it marks the body's first byte: 8 for
    // the dict, right after the header, then 8 + 9 = 17 for the key.
    table += u32(static_cast<std::uint32_t>(out.size()));
    out += body;
  }
  const auto tableOffset = static_cast<std::uint32_t>(out.size());
  out += table;
  // The 32-byte trailer starts here. Both fours are widths in bytes, of a table entry and of an
  // object reference, and have to match what u32 writes.
  out += std::string(6, '\0') + "\x04\x04";
  // Three eight-byte numbers: the object count, the top object (0, the dict) and the offset of the
  // table. u32 fills the low half, so zeros go in front.
  out += std::string(4, '\0') + u32(objects) + std::string(8, '\0') + std::string(4, '\0') +
         u32(tableOffset);
  return out;
}

class PreferencesTest : public ::testing::Test {
 protected:
  // Members are initialised in the order of their declaration, so both variables are set before
  // `env` reads them, and `preferences` is made from that `env`.
  PreferencesTest()
      : home_("HOME", home.path()),
        config_("XDG_CONFIG_HOME", home / "config"),
        env(linuxplatform::Environment::fromProcess()),
        preferences(linuxplatform::makePreferences(env)) {}

  std::string domainPath(const std::string& name) const {
    return env.defaultsFolder() + "/" + name + ".plist";
  }
  // Writes `literal` as the domain `name`, with plistlib when it runs, else
  // from the checked-in fixture `fixture` (when one is given).
  void publish(const std::string& name, const std::string& literal, PlistFormat format,
               const std::string& fixture = "") {
    // The folder is made here and not in the constructor, so a test that publishes nothing runs
    // without a defaults folder.
    makeFolders(env.defaultsFolder());
    if (writePlistWithPython(domainPath(name), literal, format)) return;
    // A fatal assertion leaves only this function, which is why it returns void; the calling test
    // goes on.
    ASSERT_FALSE(fixture.empty()) << "python3 cannot run and there is no fixture";
    // A fixture has to hold the same values as `literal`, in the same format, since the caller
    // checks both against one set of expectations.
    writeFile(domainPath(name), readFile(std::string(RAVELNOOK_LINUX_FIXTURES) + "/" + fixture));
  }

  TemporaryFolder home;
  ScopedEnvironment home_;
  ScopedEnvironment config_;
  linuxplatform::Environment env;
  std::unique_ptr<platform::Preferences> preferences;
};

TEST_F(PreferencesTest, DefaultsFolderFollowsXdgConfigHome) {
  EXPECT_EQ(env.defaultsFolder(), home / "config/defaults");
}

// Runs the same expectations over both file formats, so a value's type may not depend on how the
// file is encoded.
class TypedValuesTest : public PreferencesTest,
                        public ::testing::WithParamInterface<PlistFormat> {};

TEST_P(TypedValuesTest, DataAndStringValuesAnswerOnlyForTheirOwnType) {
  const bool binary = GetParam() == PlistFormat::kBinary;
  publish("local.ravelnook", kTypedDomain, GetParam(),
          binary ? "typed.binary.plist" : "typed.xml.plist");
  if (binary) {
    // Makes sure the binary run really reads a binary file, from whichever source publish took it.
    ASSERT_EQ(readFile(domainPath("local.ravelnook")).substr(0, 8), "bplist00");
  }
  auto domain = preferences->suite("local.ravelnook");
  ASSERT_NE(domain, nullptr);
  // The first four checks ask for each value under both types: the right one gives the exact
  // contents, the other gives nothing instead of a conversion.
  EXPECT_EQ(domain->dataForKey("ravelNookMenu"), bytes(kMenuJson));
  EXPECT_EQ(domain->stringForKey("ravelNookMenu"), std::nullopt);
  EXPECT_EQ(domain->stringForKey("ravelNookLinkToken"), "t\xc3\xb6ken-42");
  EXPECT_EQ(domain->dataForKey("ravelNookLinkToken"), std::nullopt);
  // Numbers and booleans are neither data nor text.
  EXPECT_EQ(domain->stringForKey("count"), std::nullopt);
  EXPECT_EQ(domain->dataForKey("flag"), std::nullopt);
  EXPECT_EQ(domain->dataForKey("missing"), std::nullopt);
  // The 20 characters are the 18 of the real key, a NUL and an x. A lookup that treated the key as
  // a C string would stop at the NUL and find the token.
  EXPECT_EQ(domain->stringForKey(std::string_view("ravelNookLinkToken\0x", 20)), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(XmlAndBinary, TypedValuesTest,
                         ::testing::Values(PlistFormat::kXML, PlistFormat::kBinary),
                         [](const auto& info) {
                           return info.param == PlistFormat::kXML ? "XML" : "Binary";
                         });

TEST_F(PreferencesTest, MenuStoredAsTextIsNoData) {
  // kMenuJson contains only double quotes, so it fits between Python's single quotes unchanged.
  publish("local.ravelnook", std::string("{'ravelNookMenu': '") + kMenuJson + "'}",
          PlistFormat::kXML);
  auto domain = preferences->suite("local.ravelnook");
  EXPECT_EQ(domain->dataForKey("ravelNookMenu"), std::nullopt);
  EXPECT_EQ(domain->stringForKey("ravelNookMenu"), kMenuJson);
}

TEST_F(PreferencesTest, FilesThatCannotBeReadHoldNoValues) {
  publish("good", kTypedDomain, PlistFormat::kBinary, "typed.binary.plist");
  // These intact bytes are the starting point for the damaged and the unreadable files below.
  const std::string binary = readFile(domainPath("good"));
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> make;
  };
  // Several cases would answer if the reader were lenient. The shortened binary loses 20 bytes of
  // its 32-byte trailer. Opening a FIFO for reading normally blocks until a writer comes, so a
  // reader that did not expect one would hang the test here.
  const Case cases[] = {
      {"missing file", [](const std::string&) {}},
      {"empty file", [](const std::string& path) { writeFile(path, ""); }},
      {"not a property list", [](const std::string& path) { writeFile(path, "{\"a\": 1}"); }},
      {"truncated XML",
       [](const std::string& path) {
         writeFile(path,
                   "<?xml version=\"1.0\"?><plist "
                   "version=\"1.0\"><dict><key>ravelNookMenu</key><data>AAAA");
       }},
      {"truncated binary",
       [&](const std::string& path) { writeFile(path, binary.substr(0, binary.size() - 20)); }},
      {"binary with a broken offset table",
       [&](const std::string& path) {
         std::string broken = binary;
         // The last 32 bytes are the trailer, which says where the offset table is and how wide
         // its entries are; with every byte 0xff, all of these are out of range.
         for (std::size_t i = broken.size() - 32; i < broken.size(); ++i) broken[i] = '\xff';
         writeFile(path, broken);
       }},
      {"top level is an array",
       [](const std::string& path) {
         writeFile(path,
                   "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><data>AAAA</data>"
                   "</array></plist>");
       }},
      {"XML nested 100000 deep",
       [](const std::string& path) {
         // The XML is well formed and has a menu after the deep value, so finding no menu shows
         // that the whole file was refused, not just the nested part.
         std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>";
         for (int i = 0; i < 100000; ++i) xml += "<array>";
         for (int i = 0; i < 100000; ++i) xml += "</array>";
         writeFile(path, xml + "<key>ravelNookMenu</key><data>AAAA</data></dict></plist>");
       }},
      {"binary nested 100000 deep",
       [](const std::string& path) { writeFile(path, nestedBinaryPlist(100000, false)); }},
      {"binary that contains itself",
       [](const std::string& path) { writeFile(path, nestedBinaryPlist(3, true)); }},
      {"a folder", [](const std::string& path) { makeFolders(path); }},
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
      {"unreadable",
       [&](const std::string& path) {
         // The contents are intact, so only the file's mode can keep the values from being read.
         writeFile(path, binary);
         ::chmod(path.c_str(), 0);
       }},
  };
  // Nesting within the limit still reads.
  writeFile(domainPath("nested"), nestedBinaryPlist(400, false));
  // The counterpart to the deep cases: 400 nested arrays from the same builder are read, so it is
  // the depth that gets 100,000 refused.
  linuxplatform::PropertyList nested;
  EXPECT_TRUE(linuxplatform::readPropertyList(domainPath("nested"), &nested).ok());

  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has a domain of its own, since a folder or a FIFO left by one could not simply be
    // overwritten by the next.
    const std::string name = "case" + std::to_string(index++);
    c.make(domainPath(name));
    auto domain = preferences->suite(name);
    // A suite opens whatever state its file is in; an unreadable file shows only as missing
    // values.
    ASSERT_NE(domain, nullptr);
    // Root reads files regardless of their mode; that case then reads.
    if (std::string_view(c.name) == "unreadable" && ::geteuid() == 0) continue;
    EXPECT_EQ(domain->dataForKey("ravelNookMenu"), std::nullopt);
    EXPECT_EQ(domain->stringForKey("ravelNookLinkToken"), std::nullopt);
  }
}

TEST_F(PreferencesTest, MissingDefaultsFolderHoldsNoValues) {
  // Nothing was published, so neither the file nor its folder exists.
  auto domain = preferences->suite("local.ravelnook");
  ASSERT_NE(domain, nullptr);
  EXPECT_EQ(domain->dataForKey("ravelNookMenu"), std::nullopt);
  EXPECT_EQ(preferences->standardUserDefaults()->stringForKey("AppleInterfaceStyle"), std::nullopt);
}

TEST_F(PreferencesTest, EveryReadSeesTheFileAsItIsNow) {
  // The domain is opened before its file exists and is used throughout, so each answer below has
  // to come from a fresh read.
  auto domain = preferences->suite("local.ravelnook");
  publish("local.ravelnook", "{'ravelNookLinkToken': 'first'}", PlistFormat::kXML);
  EXPECT_EQ(domain->stringForKey("ravelNookLinkToken"), "first");

  // Replaced the way a writer does it: a new file renamed over the old one.
  ASSERT_TRUE(writePlistWithPython(domainPath("replacement"),
                                   "{'ravelNookLinkToken': 'second', 'ravelNookMenu': b'[]'}",
                                   PlistFormat::kBinary));
  // The rename puts another file under the same name, and a binary one in place of XML. A domain
  // that held on to the open file, its contents or its format would still answer "first".
  ASSERT_EQ(std::rename(domainPath("replacement").c_str(), domainPath("local.ravelnook").c_str()),
            0);
  EXPECT_EQ(domain->stringForKey("ravelNookLinkToken"), "second");
  EXPECT_EQ(domain->dataForKey("ravelNookMenu"), bytes("[]"));

  std::filesystem::remove(domainPath("local.ravelnook"));
  EXPECT_EQ(domain->stringForKey("ravelNookLinkToken"), std::nullopt);
}

TEST_F(PreferencesTest, SuiteNamesThatCouldLeaveTheFolderOpenNothing) {
  // The name becomes part of a path, so an empty name, a lone "." or "..", and anything with a
  // slash are refused, even when the slash is the last character.
  for (const char* name : {"", ".", "..", "a/b", "../config", "/etc/passwd", "local.ravelnook/"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(preferences->suite(name), nullptr);
  }
  // As a C string this name would be cut to "a" and open a different domain.
  EXPECT_EQ(preferences->suite(std::string_view("a\0b", 3)), nullptr);
  // Dots are harmless inside a longer name: "..hidden" and "a..b" are ordinary file names, so a
  // plain search for ".." would refuse too much.
  for (const char* name : {"local.ravelnook", ".GlobalPreferences", "..hidden", "a..b"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(preferences->suite(name), nullptr);
  }
}

TEST_F(PreferencesTest, StandardUserDefaultsReadTheGlobalDomain) {
  // The user defaults are a file like the others, under the name ".GlobalPreferences" in the same
  // folder.
  publish(".GlobalPreferences", "{'AppleInterfaceStyle': 'Dark'}", PlistFormat::kBinary);
  EXPECT_EQ(preferences->standardUserDefaults()->stringForKey("AppleInterfaceStyle"), "Dark");
}

// std::nullopt leaves a variable unset, while "" sets it to an empty value; the rules treat the
// two alike, but through separate cases.
struct EnvironmentCase {
  const char* name;
  std::optional<std::string> configHome;
  std::optional<std::string> dataDirs;
  std::string expectedConfigHome;  // with "~" for $HOME
  std::vector<std::string> expectedDataDirs;
};

TEST(EnvironmentTest, FollowsTheXdgBaseDirectoryRules) {
  TemporaryFolder home;
  ScopedEnvironment homeVariable("HOME", home.path());
  const std::vector<std::string> standard = {"/usr/local/share", "/usr/share"};
  // In the last case "/a:/b/:rel::/c" gives /a, /b and /c: the slash after /b is dropped, and so
  // are the relative "rel" and the empty entry between the two colons.
  const EnvironmentCase cases[] = {
      {"unset", std::nullopt, std::nullopt, "~/.config", standard},
      {"empty", "", "", "~/.config", standard},
      {"relative ones are ignored", "rel/config", "rel:also/rel", "~/.config", standard},
      {"absolute ones are taken", "/x/config/", "/a:/b/:rel::/c", "/x/config", {"/a", "/b", "/c"}},
  };
  for (const EnvironmentCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both variables last for one pass of the loop, so no case sees the values of the one before.
    ScopedEnvironment config("XDG_CONFIG_HOME", c.configHome);
    ScopedEnvironment data("XDG_DATA_DIRS", c.dataDirs);
    const auto env = linuxplatform::Environment::fromProcess();
    std::string expected = c.expectedConfigHome;
    if (expected.starts_with("~")) expected = home.path() + expected.substr(1);
    EXPECT_EQ(env.home, home.path());
    EXPECT_EQ(env.configHome, expected);
    EXPECT_EQ(env.dataDirs, c.expectedDataDirs);
  }
}

}  // namespace
}  // namespace ravelnook::linuxtest
