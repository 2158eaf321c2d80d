// ravelnook-defaults run as a process on a temporary XDG_CONFIG_HOME, its
// files checked with the library's reader and with plistlib.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "linux/defaults/property_list_file.h"
#include "linux/platform/linux_platform.h"
#include "tests/linux/plist_writer.h"
#include "tests/support/run_process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

namespace ravelnook::linuxtest {

using testsupport::makeFolders;
using testsupport::ProcessResult;
using testsupport::readFile;
using testsupport::runProcess;
using testsupport::ScopedEnvironment;
using testsupport::TemporaryFolder;
using testsupport::writeFile;
namespace {

using platform::Data;

// Gives each test a home and a configuration folder of its own. The tool runs as a child process
// while domain() reads in this process, and both find the files through the same environment
// variables, so one side's writes can be checked with the other.
class DefaultsToolTest : public ::testing::Test {
 protected:
  DefaultsToolTest()
      : home_("HOME", home.path()),
        config_("XDG_CONFIG_HOME", home / "config"),
        folder(home / "config/defaults") {}

  // The input goes to the tool's standard input, which the tests use where a file option names
  // "-".
  ProcessResult tool(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), RAVELNOOK_DEFAULTS_TOOL);
    return runProcess(args, input);
  }
  std::string path(const std::string& domain) const { return folder + "/" + domain + ".plist"; }
  // Reads as the extension does. Environment and preferences are built again on each call, so
  // tests that write in a loop call this after the write they want to see.
  std::unique_ptr<platform::PreferenceDomain> domain(const std::string& name) {
    linuxplatform::Environment env = linuxplatform::Environment::fromProcess();
    return linuxplatform::makePreferences(env)->suite(name);
  }
  static void expectOneLineError(const ProcessResult& result, int status = 1) {
    EXPECT_EQ(result.exitStatus, status);
    EXPECT_TRUE(result.out.empty());
    // Must stop here on an empty text: find would return npos and size() - 1 would wrap around to
    // the same value, so the next check would pass without any message.
    ASSERT_FALSE(result.err.empty());
    // The first line feed has to be the last character, which means exactly one line, properly
    // ended.
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    EXPECT_TRUE(result.err.starts_with("ravelnook-defaults: ")) << result.err;
  }

  // Has to stay the first member: members are initialized in the order of their declaration, and
  // the initializers of the others use its path.
  TemporaryFolder home;
  ScopedEnvironment home_;
  ScopedEnvironment config_;
  std::string folder;
};

TEST_F(DefaultsToolTest, WrittenValuesReadBackWithTheirTypes) {
  const std::string menu = R"([{"title":"Zip","action":"compress","onBackground":false}])";
  writeFile(home / "menu.json", menu);
  // The length is given because the first byte is zero, where a plain C string would already end.
  const std::string binary("\x00\x01\xff\n", 4);

  ASSERT_EQ(tool({"write", "local.ravelnook", "ravelNookMenu", "-data-file", home / "menu.json"})
                .exitStatus,
            0);
  ASSERT_EQ(tool({"write", "local.ravelnook", "ravelNookLinkToken", "-string", "t\xc3\xb6k en"})
                .exitStatus,
            0);
  ASSERT_EQ(tool({"write", "local.ravelnook", "fromStdin", "-data-file", "-"}, binary).exitStatus,
            0);
  // Digits of either case count, two to a byte, so this stores three bytes.
  ASSERT_EQ(tool({"write", "local.ravelnook", "fromHex", "-data", "00ABcd"}).exitStatus, 0);
  // An empty text is a value of its own: it must read back as "" below and not like a key that is
  // missing.
  ASSERT_EQ(tool({"write", "local.ravelnook", "empty", "-string", ""}).exitStatus, 0);

  // The tool's own reading.
  EXPECT_EQ(tool({"read", "local.ravelnook", "ravelNookMenu"}).out, menu);
  EXPECT_EQ(tool({"read", "local.ravelnook", "fromStdin"}).out, binary);
  // A string gets a line feed behind it and data does not: the bytes read above already end in one
  // and come out without a second.
  EXPECT_EQ(tool({"read", "local.ravelnook", "ravelNookLinkToken"}).out, "t\xc3\xb6k en\n");
  const ProcessResult all = tool({"read", "local.ravelnook"});
  EXPECT_EQ(all.exitStatus, 0);
  // The listing keeps the order in which the keys were written. 5b7b22 is the start of the menu,
  // the three bytes [{", so 2 * size - 6 digits must follow. Those are copied from the output
  // itself, so this comparison checks how many there are; their values are covered by the other
  // readings of the key.
  EXPECT_EQ(all.out, "ravelNookMenu = data {length = " + std::to_string(menu.size()) +
                         ", bytes = 0x5b7b22" +
                         all.out.substr(all.out.find("0x5b7b22") + 8, 2 * menu.size() - 6) +
                         "}\n"
                         "ravelNookLinkToken = string \"t\xc3\xb6k en\"\n"
                         "fromStdin = data {length = 4, bytes = 0x0001ff0a}\n"
                         "fromHex = data {length = 3, bytes = 0x00abcd}\n"
                         "empty = string \"\"\n");

  // The extension's reading: data and text stay apart.
  auto shared = domain("local.ravelnook");
  EXPECT_EQ(shared->dataForKey("ravelNookMenu"), Data(menu.begin(), menu.end()));
  // The menu's bytes would be valid text, yet a value stored as data is not offered as a string.
  EXPECT_EQ(shared->stringForKey("ravelNookMenu"), std::nullopt);
  EXPECT_EQ(shared->stringForKey("ravelNookLinkToken"), "t\xc3\xb6k en");
  EXPECT_EQ(shared->dataForKey("fromHex"), (Data{0x00, 0xab, 0xcd}));
  EXPECT_EQ(shared->stringForKey("empty"), "");

  // An independent reader agrees.
  EXPECT_EQ(
      describePlistWithPython(path("local.ravelnook")),
      "[('empty', ''), ('fromHex', b'\\x00\\xab\\xcd'), ('fromStdin', b'\\x00\\x01\\xff\\n'), "
      "('ravelNookLinkToken', 't\xc3\xb6k en'), ('ravelNookMenu', b'" +
          menu + "')]\n");
}

// A pipe has no length to ask for and cannot be rewound, so the value has to be read in one pass
// up to its end. The command needs bash because a plain sh need not know this substitution.
TEST_F(DefaultsToolTest, DataFileMayBeAPipe) {
  // As a shell's <(…) names one.
  const ProcessResult result =
      runProcess({"bash", "-c",
                  std::string(RAVELNOOK_DEFAULTS_TOOL) +
                      " write local.ravelnook ravelNookMenu -data-file <(printf '[]')"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(domain("local.ravelnook")->dataForKey("ravelNookMenu"), (Data{'[', ']'}));
}

TEST_F(DefaultsToolTest, WritesKeepOtherKeysAndTheFileFormat) {
  // Python writes the first version of these files, not the tool, so the folder has to be there
  // beforehand.
  makeFolders(folder);
  for (const auto& [name, format] : {std::pair{"binary.domain", PlistFormat::kBinary},
                                     std::pair{"xml.domain", PlistFormat::kXML}}) {
    SCOPED_TRACE(name);
    // The number, the list and the nested dictionary are of types that the writes below do not
    // produce. A write has to carry them through unchanged, and count is there to be deleted.
    ASSERT_TRUE(writePlistWithPython(path(name),
                                     "{'count': 3, 'list': [1, 'a'], 'nested': {'k': b'v'}, "
                                     "'ravelNookLinkToken': 'old'}",
                                     format));
    ASSERT_EQ(tool({"write", name, "ravelNookLinkToken", "-string", "new"}).exitStatus, 0);
    ASSERT_EQ(tool({"write", name, "ravelNookMenu", "-data", "5b5d"}).exitStatus, 0);
    ASSERT_EQ(tool({"delete", name, "count"}).exitStatus, 0);
    // After three changes the file has the binary header exactly if it started out binary.
    EXPECT_EQ(readFile(path(name)).starts_with("bplist00"), format == PlistFormat::kBinary);
    EXPECT_EQ(describePlistWithPython(path(name)),
              "[('list', [1, 'a']), ('nested', {'k': b'v'}), ('ravelNookLinkToken', 'new'), "
              "('ravelNookMenu', b'[]')]\n");
  }
}

TEST_F(DefaultsToolTest, ReplacesTheFileAtomically) {
  ASSERT_EQ(tool({"write", "local.ravelnook", "ravelNookLinkToken", "-string", "0"}).exitStatus, 0);
  // A new domain is private to its user, in a folder made for it.
  struct stat before {};
  ASSERT_EQ(::stat(path("local.ravelnook").c_str(), &before), 0);
  EXPECT_EQ(before.st_mode & 0777, 0600u);
  // A mode other than the 0600 of a new file, so that the check at the end can tell a kept mode
  // from a fresh one.
  ASSERT_EQ(::chmod(path("local.ravelnook").c_str(), 0640), 0);
  const std::string original = readFile(path("local.ravelnook"));
  // Held open, the original file keeps its inode and shows whether it was
  // rewritten in place.
  const int held = ::open(path("local.ravelnook").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  // Fills before again from the open file: its inode number is compared with that of the final
  // file.
  ASSERT_EQ(::fstat(held, &before), 0);

  // A reader that parses the file over and over while it is rewritten never
  // sees a partial one.
  std::atomic<bool> done{false};
  // Atomic because the reader thread changes the counters while this thread runs the writes.
  std::atomic<int> reads{0}, failures{0};
  std::thread reader([&] {
    while (!done) {
      linuxplatform::PropertyList list;
      if (!linuxplatform::readPropertyList(path("local.ravelnook"), &list).ok()) ++failures;
      ++reads;
    }
  });
  const std::string big(200000, 'x');
  writeFile(home / "big", big);
  // Even rounds store one byte and odd rounds 200000, so the file keeps growing and shrinking. A
  // reading that caught it half written would find a list cut short, which does not parse.
  for (int i = 0; i < 20; ++i) {
    const ProcessResult result =
        i % 2 ? tool({"write", "local.ravelnook", "ravelNookMenu", "-data-file", home / "big"})
              : tool({"write", "local.ravelnook", "ravelNookMenu", "-data", "00"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
  }
  // Has to come before the join, since nothing else ends the reader's loop.
  done = true;
  reader.join();
  // Without a single reading, the absence of failures would prove nothing.
  EXPECT_GT(reads, 0);
  EXPECT_EQ(failures, 0);

  struct stat after {};
  ASSERT_EQ(::stat(path("local.ravelnook").c_str(), &after), 0);
  // The comparison means something because the original is still held open: its inode number
  // cannot have been given to a later file.
  EXPECT_NE(after.st_ino, before.st_ino) << "replaced by rename, not rewritten in place";
  // One byte more than the original has, so that a file that had grown would show it. The resize
  // then cuts the buffer to the bytes actually read.
  std::string stillThere(original.size() + 1, '\0');
  stillThere.resize(
      static_cast<std::size_t>(::pread(held, stillThere.data(), stillThere.size(), 0)));
  EXPECT_EQ(stillThere, original);
  ::close(held);
  EXPECT_EQ(after.st_mode & 0777, 0640u) << "the file's mode is kept";
  // No temporary file is left behind; the writers' lock file stays.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename());
  }
  // A folder is listed in no particular order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".lock", "local.ravelnook.plist"}));
}

// Eight threads run five writes each, all with different keys, so 40 processes change the same
// file. A write has to keep the keys already there, so one that read the file before another's
// replacement and stored its result after it would lose that other key. This is what the lock has
// to prevent.
TEST_F(DefaultsToolTest, WritersAtTheSameTimeKeepEveryKey) {
  std::vector<std::thread> writers;
  std::atomic<int> failures{0};
  for (int w = 0; w < 8; ++w) {
    writers.emplace_back([&, w] {
      for (int i = 0; i < 5; ++i) {
        const std::string key = "key" + std::to_string(w) + "." + std::to_string(i);
        if (tool({"write", "local.ravelnook", key, "-string", key}).exitStatus != 0) ++failures;
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(failures, 0);
  auto shared = domain("local.ravelnook");
  for (int w = 0; w < 8; ++w) {
    for (int i = 0; i < 5; ++i) {
      const std::string key = "key" + std::to_string(w) + "." + std::to_string(i);
      EXPECT_EQ(shared->stringForKey(key), key);
    }
  }
}

TEST_F(DefaultsToolTest, RefusesToChangeAFileItCannotParse) {
  makeFolders(folder);
  // An XML list that breaks off, a well-formed one with an array on top where a domain needs a
  // dictionary, and bytes of neither format. The last has its length given because it starts with
  // a zero byte.
  const std::pair<const char*, std::string> unparsable[] = {
      {"corrupt", "<?xml version=\"1.0\"?><plist><dict><key>a</key><string>b"},
      {"array", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"},
      {"garbage", std::string("\x00\x01\x02not a plist", 14)},
  };
  // Write, delete and read have to fail alike. A write that took such a file for an empty domain
  // would replace contents that might still be recovered.
  for (const auto& [name, bytes] : unparsable) {
    SCOPED_TRACE(name);
    writeFile(path(name), bytes);
    expectOneLineError(tool({"write", name, "k", "-string", "v"}));
    expectOneLineError(tool({"delete", name, "k"}));
    expectOneLineError(tool({"read", name}));
    EXPECT_EQ(readFile(path(name)), bytes) << "untouched";
  }
}

TEST_F(DefaultsToolTest, MissingDomainsAndKeysAreErrors) {
  expectOneLineError(tool({"read", "local.ravelnook"}));
  expectOneLineError(tool({"delete", "local.ravelnook"}));
  expectOneLineError(tool({"delete", "local.ravelnook", "k"}));
  // The failed deletes must not leave an empty domain behind either.
  EXPECT_FALSE(std::filesystem::exists(path("local.ravelnook")));
  ASSERT_EQ(tool({"write", "local.ravelnook", "k", "-string", "v"}).exitStatus, 0);
  expectOneLineError(tool({"read", "local.ravelnook", "other"}));
  expectOneLineError(tool({"delete", "local.ravelnook", "other"}));
  // Removing the last key keeps the file, so the read that follows succeeds with no output; it
  // takes a delete without a key to remove the file.
  ASSERT_EQ(tool({"delete", "local.ravelnook", "k"}).exitStatus, 0);
  EXPECT_EQ(tool({"read", "local.ravelnook"}).out, "") << "an empty domain remains";
  ASSERT_EQ(tool({"delete", "local.ravelnook"}).exitStatus, 0);
  EXPECT_FALSE(std::filesystem::exists(path("local.ravelnook")));
}

TEST_F(DefaultsToolTest, RefusesValuesAndNamesItCannotStoreSafely) {
  // Names that would leave the folder.
  for (const char* name : {"", ".", "..", "../escape", "a/b", "/tmp/x"}) {
    SCOPED_TRACE(name);
    expectOneLineError(tool({"write", name, "k", "-string", "v"}));
  }
  // Where "../escape" would have ended up, one level above the folder of the domains.
  EXPECT_FALSE(std::filesystem::exists(home / "config/escape.plist"));
  // Values a file cannot carry, or that are not what their option says.
  expectOneLineError(tool({"write", "d", "k", "-data", "abc"}));
  // An even number of characters, unlike the value above, but not hexadecimal digits.
  expectOneLineError(tool({"write", "d", "k", "-data", "zz"}));
  expectOneLineError(tool({"write", "d", "k", "-string", "\xff\xfe"}));
  // This one is valid UTF-8, but XML 1.0 has no way to write the bell character.
  expectOneLineError(tool({"write", "d", "k", "-string", "bell\a"}));
  expectOneLineError(tool({"write", "d", "k", "-data-file", home / "missing"}));
  // On Linux a folder can be opened for reading and fails at the read, so a successful open is not
  // enough to go by.
  expectOneLineError(tool({"write", "d", "k", "-data-file", home.path()}));
  // The text comes through standard input because a command-line argument ends at its first zero
  // byte.
  expectOneLineError(tool({"write", "d", "k", "-string-file", "-"}, std::string("a\0b", 3)));
  // c3 announces a two-byte character, but 28 cannot be its second byte.
  expectOneLineError(tool({"write", "d", "k", "-string-file", "-"}, "\xc3\x28"));
  expectOneLineError(tool({"write", "d", "k", "-string-file", home.path()}));
  // A key that is not UTF-8 would make an XML file unreadable for everyone.
  expectOneLineError(tool({"write", "d", "\xff", "-string", "v"}));
  // These three bytes would encode the surrogate U+D800. They have the form of a character, but
  // UTF-8 excludes surrogates.
  expectOneLineError(tool({"write", "d", "\xed\xa0\x80", "-data", "00"}));
  EXPECT_FALSE(std::filesystem::exists(path("d")));
  // The domain has to exist from here on, so that its absence cannot be what makes the next two
  // commands fail.
  ASSERT_EQ(tool({"write", "d", "k", "-string", "v"}).exitStatus, 0);
  expectOneLineError(tool({"read", "d", "\xff"}));
  expectOneLineError(tool({"delete", "d", "\xff"}));
}

TEST_F(DefaultsToolTest, StringFileReadsATextWithoutItsFinalLineFeed) {
  struct Case {
    const char* name;
    std::string input;
    std::string stored;
  };
  // At most one line feed is taken off, and a text without one stays as it is. Empty input is
  // stored as an empty string and is no error.
  const Case cases[] = {
      {"a token piped in", "s3cr\xc3\xa9t\n", "s3cr\xc3\xa9t"},
      {"without a line feed", "s3cret", "s3cret"},
      {"only the last line feed goes", "line\n\n", "line\n"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(tool({"write", "local.ravelnook", "ravelNookLinkToken", "-string-file", "-"}, c.input)
                  .exitStatus,
              0);
    EXPECT_EQ(domain("local.ravelnook")->stringForKey("ravelNookLinkToken"), c.stored);
    // The same input once more from a named file: both sources have to give the same stored text.
    writeFile(home / "token", c.input);
    ASSERT_EQ(
        tool({"write", "local.ravelnook", "fromFile", "-string-file", home / "token"}).exitStatus,
        0);
    EXPECT_EQ(domain("local.ravelnook")->stringForKey("fromFile"), c.stored);
  }
}

TEST_F(DefaultsToolTest, CommandLinesOutsideTheUsageExitWithTwo) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{},
                                             {"frobnicate"},
                                             {"read"},
                                             {"read", "d", "k", "extra"},
                                             {"write", "d", "k"},
                                             {"write", "d", "k", "-int", "3"},
                                             {"delete"}}) {
    // Status 2 sets a wrong command line apart from a command that was understood but failed,
    // which gives 1. The message has the same one-line form in both cases.
    expectOneLineError(tool(args), 2);
  }
  // Help that was asked for is a success and goes to standard output, unlike the usage errors
  // above.
  const ProcessResult help = tool({"--help"});
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_TRUE(help.out.starts_with("usage: ravelnook-defaults read DOMAIN [KEY]"));
}

}  // namespace
}  // namespace ravelnook::linuxtest
