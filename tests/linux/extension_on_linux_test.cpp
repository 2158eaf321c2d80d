// The extension's own operations (kind, anyQuarantined, icon, published)
// with the real Linux stand-ins installed: real files and attributes, the
// real mime database and icon theme, domains written by ravelnook-defaults.
#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "RavelNookFinder/RavelNookFinderSync.h"
#include "RavelNookFinder/platform/platform.h"
#include "RavelNookFinder/selection/selection_scan.h"
#include "linux/platform/linux_machine.h"
#include "tests/support/run_process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/user_attributes.h"

namespace ravelnook::linuxtest {

using testsupport::makeFolders;
using testsupport::ProcessResult;
using testsupport::runProcess;
using testsupport::ScopedEnvironment;
using testsupport::TemporaryFolder;
using testsupport::writeFile;
namespace {

using platform::URL;

// The appearance the host would report.
class FixedAppearance final : public platform::Application {
 public:
  // Read again on each call through the installed pointer, so a test can change it after the
  // platform is installed; unset means no match.
  std::optional<std::string> match;
  std::optional<std::string> effectiveAppearanceBestMatch(
      std::span<const std::string_view>) override {
    return match;
  }
};

// The installed symbols, except that no bitmap can be made.
class NoBitmaps final : public platform::SymbolImages {
 public:
  explicit NoBitmaps(platform::SymbolImages& real) : real_(real) {}
  std::optional<platform::Image> systemSymbol(std::string_view name) override {
    return real_.systemSymbol(name);
  }
  std::optional<platform::Image> applyingConfiguration(
      const platform::Image& symbol, const platform::SymbolConfiguration& configuration) override {
    return real_.applyingConfiguration(symbol, configuration);
  }
  // Fails for any size, which forces icon() onto its path without a bitmap while lookup and
  // configuration still go to the real symbols.
  std::optional<platform::BitmapImageRep> makeBitmap(std::int64_t, std::int64_t) override {
    return std::nullopt;
  }
  void draw(const platform::Image& image, platform::BitmapImageRep& bitmap,
            const platform::Rect& rect) override {
    real_.draw(image, bitmap, rect);
  }

 private:
  platform::SymbolImages& real_;
};

// The members depend on their declaration order: the folder exists before the variables point into
// it, the variables are set before the machine reads the environment, and the appearance exists
// before the platform that points to it is installed. Destruction runs the other way, so the
// installation is undone first and the folder goes last.
class ExtensionOnLinuxTest : public ::testing::Test {
 protected:
  ExtensionOnLinuxTest()
      : home_("HOME", home.path()),
        config_("XDG_CONFIG_HOME", home / "config"),
        machine(linuxplatform::Environment::fromProcess()),
        installed(withAppearance()) {}

  // The machine with the appearance the host would report.
  platform::Platform withAppearance() {
    platform::Platform p = machine.platform();
    p.application = &appearance;
    return p;
  }
  // Runs the tool as a separate process, so what it writes reaches the extension only through the
  // stored domain. A failed ASSERT here ends this helper alone; the calling test goes on.
  void defaults(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), RAVELNOOK_DEFAULTS_TOOL);
    const ProcessResult result = runProcess(args, input);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
  }
  bool userAttributesWork() { return !testsupport::userAttributesMissing(home.path()); }

  TemporaryFolder home;
  ScopedEnvironment home_;
  ScopedEnvironment config_;
  linuxplatform::LinuxMachine machine;
  FixedAppearance appearance;
  platform::ScopedPlatform installed;
};

TEST_F(ExtensionOnLinuxTest, KindsOfRealFilesAndFolders) {
  const char* names[] = {"a.png",       "b.JPG",      "c.heic",     "d.svg",     "e.mov",
                         "f.mp4",       "g.mkv",      "h.mp3",      "i.m4a",     "j.flac",
                         "k.pdf",       "l.zip",      "m.txt",      "n.unknown", "notes.tar.gz",
                         "clip.mov.gz", "REPORT.ZIP", "noextension"};
  // The files are empty, so there is no content to recognise and the expected kinds must come from
  // the name or from stat.
  for (const char* name : names) writeFile(home / name, "");
  makeFolders(home / "Photos");
  makeFolders(home / "backup.zip");
  ASSERT_EQ(::symlink((home / "Photos").c_str(), (home / "link-to-folder").c_str()), 0);

  using Kind = std::optional<std::string>;
  // The second argument says whether the URL is marked as a folder. Rows that pass false for an
  // existing folder or a link to one need stat to get "folder"; the "gone" rows have nothing on
  // disk, so only the URL can decide.
  const std::pair<URL, Kind> cases[] = {
      {URL::fileURLWithPath(home / "a.png", false), "image"},
      {URL::fileURLWithPath(home / "b.JPG", false), "image"},
      {URL::fileURLWithPath(home / "c.heic", false), "image"},
      {URL::fileURLWithPath(home / "d.svg", false), "image"},
      {URL::fileURLWithPath(home / "e.mov", false), "video"},
      {URL::fileURLWithPath(home / "f.mp4", false), "video"},
      {URL::fileURLWithPath(home / "g.mkv", false), "video"},
      {URL::fileURLWithPath(home / "h.mp3", false), "audio"},
      {URL::fileURLWithPath(home / "i.m4a", false), "audio"},  // audio/mp4 on Linux
      {URL::fileURLWithPath(home / "j.flac", false), "audio"},
      {URL::fileURLWithPath(home / "k.pdf", false), "pdf"},
      {URL::fileURLWithPath(home / "l.zip", false), "archive"},
      {URL::fileURLWithPath(home / "m.txt", false), std::nullopt},
      {URL::fileURLWithPath(home / "n.unknown", false), std::nullopt},
      {URL::fileURLWithPath(home / "noextension", false), std::nullopt},
      {URL::fileURLWithPath(home / "notes.tar.gz", false), "archive"},
      {URL::fileURLWithPath(home / "clip.mov.gz", false), "archive"},
      {URL::fileURLWithPath(home / "REPORT.ZIP", false), "archive"},
      {URL::fileURLWithPath(home / "Photos", true), "folder"},
      {URL::fileURLWithPath(home / "Photos", false), "folder"},  // stat says so
      {URL::fileURLWithPath(home / "link-to-folder", false), "folder"},
      {URL::fileURLWithPath(home / "backup.zip", true), "folder"},
      {URL::fileURLWithPath(home / "backup.zip", false), "folder"},
      {URL::fileURLWithPath(home / "gone.zip", false), "archive"},  // by name alone
      {URL::fileURLWithPath(home / "gone", true), "folder"},        // package flag unreadable
  };
  for (const auto& [url, kind] : cases) {
    EXPECT_EQ(RavelNookFinderSync::kind(url), kind) << url.absoluteString();
  }
}

TEST_F(ExtensionOnLinuxTest, QuarantineOfRealFiles) {
  if (!userAttributesWork()) GTEST_SKIP() << "no user extended attributes on " << home.path();
  writeFile(home / "download.dmg", "");
  writeFile(home / "empty-mark", "");
  writeFile(home / "local.txt", "");
  // The length 21 counts the characters without the closing NUL: 5 for "0083;", 9 for "65a1b2c3;"
  // and 7 for "Safari;".
  ASSERT_EQ(::setxattr((home / "download.dmg").c_str(), "user.com.apple.quarantine",
                       "0083;65a1b2c3;Safari;", 21, 0),
            0)
      << std::strerror(errno);
  // Size 0 stores an attribute with an empty value, which is different from having none: the mark
  // counts by its presence.
  ASSERT_EQ(::setxattr((home / "empty-mark").c_str(), "user.com.apple.quarantine", "", 0, 0), 0);
  ASSERT_EQ(::symlink((home / "download.dmg").c_str(), (home / "link").c_str()), 0);
  auto url = [&](const char* name) { return URL::fileURLWithPath(home / name, false); };

  EXPECT_FALSE(RavelNookFinderSync::anyQuarantined({}));
  EXPECT_FALSE(RavelNookFinderSync::anyQuarantined({url("local.txt")}));
  EXPECT_TRUE(RavelNookFinderSync::anyQuarantined({url("download.dmg")}));
  EXPECT_TRUE(RavelNookFinderSync::anyQuarantined({url("empty-mark")}));
  EXPECT_TRUE(RavelNookFinderSync::anyQuarantined({url("link")}));
  // An item that cannot be examined counts as marked, so a failure is not taken for a missing
  // mark.
  EXPECT_TRUE(RavelNookFinderSync::anyQuarantined({url("missing")}));
  EXPECT_TRUE(RavelNookFinderSync::anyQuarantined({url("local.txt"), url("download.dmg")}));
  // The folder holds marked files but has no mark itself; a selected folder's contents are not
  // consulted.
  EXPECT_FALSE(RavelNookFinderSync::anyQuarantined(
      {URL::fileURLWithPath(home.path(), true), url("local.txt")}));
}

// The menu request's one pass over real items, in runs of one folder and
// across folders, answers what kind() and anyQuarantined() answer item by
// item, wherever the mark is.
TEST_F(ExtensionOnLinuxTest, OnePassOverRealItemsAnswersAsTheSingleOperations) {
  if (!userAttributesWork()) GTEST_SKIP() << "no user extended attributes on " << home.path();
  for (const char* name : {"a.png", "b.JPG", "k.pdf", "l.zip", "m.txt", "noextension",
                           "Photos/inside.mp3", "Photos/more.mp4", "name with space.mov"}) {
    makeFolders(home / "Photos");
    writeFile(home / name, "");
  }
  makeFolders(home / "backup.zip");
  ASSERT_EQ(::symlink((home / "Photos").c_str(), (home / "link-to-folder").c_str()), 0);
  // The order makes runs: three items in home, two inside Photos, then home again, so the scan has
  // to change folders and come back. "gone.zip" must stay last because `present` is made by
  // dropping the final element.
  const std::vector<URL> selection = {
      URL::fileURLWithPath(home / "a.png", false),
      URL::fileURLWithPath(home / "b.JPG", false),
      URL::fileURLWithPath(home / "Photos", true),
      URL::fileURLWithPath(home / "Photos/inside.mp3", false),
      URL::fileURLWithPath(home / "Photos/more.mp4", false),
      URL::fileURLWithPath(home / "k.pdf", false),
      URL::fileURLWithPath(home / "l.zip", false),
      URL::fileURLWithPath(home / "m.txt", false),
      URL::fileURLWithPath(home / "noextension", false),
      URL::fileURLWithPath(home / "backup.zip", false),
      URL::fileURLWithPath(home / "link-to-folder", false),
      URL::fileURLWithPath(home / "name with space.mov", false),
      URL::fileURLWithPath(home / "gone.zip", false),
  };
  auto& files = platform::fileMetadata();
  auto& types = platform::typeDatabase();
  std::set<std::optional<std::string>> kinds;
  // A set, so repeated kinds collapse; "m.txt" and "noextension" contribute one entry without a
  // value, which the scan has to report too.
  for (const URL& url : selection) kinds.insert(RavelNookFinderSync::kind(url));

  const struct {
    const char* name;
    const char* attribute;
  } marks[] = {{nullptr, nullptr},
               {"m.txt", "user.xdg.origin.url"},
               {"Photos/more.mp4", "user.com.apple.quarantine"}};
  for (const auto& mark : marks) {
    if (mark.name) {
      ASSERT_EQ(::setxattr((home / mark.name).c_str(), mark.attribute, "x", 1, 0), 0);
    }
    // Without "gone.zip", which counts as marked wherever it stands.
    const std::vector<URL> present(selection.begin(), selection.end() - 1);
    const selection::SelectionScan scan = selection::scanSelection(present, files, types);
    SCOPED_TRACE(mark.name ? mark.name : "nothing marked");
    EXPECT_EQ(scan.quarantined, RavelNookFinderSync::anyQuarantined(present));
    // The comparison above would hold if both operations were wrong in the same way; this one ties
    // the answer to the mark that was set.
    EXPECT_EQ(scan.quarantined, mark.name != nullptr);
    const selection::SelectionScan all = selection::scanSelection(selection, files, types);
    EXPECT_TRUE(all.quarantined);
    // Kinds must be complete even once a mark is found. With "Photos/more.mp4" marked, a scan that
    // stopped there would miss the pdf, the archive and the items without a kind.
    EXPECT_EQ(all.kinds, kinds);
    if (mark.name) {
      ASSERT_EQ(::removexattr((home / mark.name).c_str(), mark.attribute), 0);
    }
  }
}

TEST_F(ExtensionOnLinuxTest, IconsFollowTheAppearanceAndTheGlobalPreference) {
  struct Case {
    const char* name;
    std::optional<std::string> match;
    std::optional<std::string> interfaceStyle;
    // Expected strongest alpha and the red byte at that alpha. The colour is stored multiplied by
    // alpha: grey 1.0 with alpha 0.9 gives 0.9 × 255 = 229.5, rounded to 230 in both; black stays
    // 0 at any alpha.
    std::uint8_t alpha, grey;
  };
  // Dark wins if either source says so: in the second row the preference overrides a light match.
  // The third row shows that the comparison is case-sensitive, since "dark" leaves the light tint.
  const Case cases[] = {
      {"dark match", "NSAppearanceNameDarkAqua", std::nullopt, 230, 230},
      {"light match, Dark preference", "NSAppearanceNameAqua", "Dark", 230, 230},
      {"light match, dark in lower case", "NSAppearanceNameAqua", "dark", 217, 0},
      {"no match, no preference", std::nullopt, std::nullopt, 217, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    appearance.match = c.match;
    // Rows run in one home, so a row without a preference must delete the file an earlier row
    // left; otherwise the last row would still find "dark". The first row may have no file to
    // delete, so unlink's result is ignored.
    if (c.interfaceStyle) {
      defaults(
          {"write", ".GlobalPreferences", "AppleInterfaceStyle", "-string", *c.interfaceStyle});
    } else {
      ::unlink((machine.environment().defaultsFolder() + "/.GlobalPreferences.plist").c_str());
    }
    const std::optional<platform::Image> icon = RavelNookFinderSync::icon("gearshape");
    ASSERT_TRUE(icon.has_value());
    EXPECT_FALSE(icon->isTemplate);
    EXPECT_EQ(icon->size, (platform::Size{13, 13}));
    ASSERT_EQ(icon->representations.size(), 1u);
    const platform::BitmapImageRep& bitmap = icon->representations[0];
    EXPECT_EQ(bitmap.pixelsWide, 26);
    EXPECT_EQ(bitmap.pixelsHigh, 26);
    std::uint8_t maxAlpha = 0;
    // Walks four bytes per pixel and follows the highest alpha seen so far. Grey is checked only
    // where that equals the expected value, because half-covered edge pixels hold smaller
    // products. With alphas 0, 120, 230, 230 the last two pixels are checked.
    for (std::size_t i = 0; i < bitmap.rgba.size(); i += 4) {
      if (bitmap.rgba[i + 3] < maxAlpha) continue;
      maxAlpha = bitmap.rgba[i + 3];
      if (maxAlpha == c.alpha) {
        EXPECT_EQ(bitmap.rgba[i], c.grey);
      }
    }
    EXPECT_EQ(maxAlpha, c.alpha);
    EXPECT_FALSE(linuxplatform::encodePNG(bitmap).empty());
  }
  EXPECT_EQ(RavelNookFinderSync::icon("no.such.symbol"), std::nullopt);
}

TEST_F(ExtensionOnLinuxTest, WithoutABitmapTheIconIsTheConfiguredSymbol) {
  // Declared before the scoped platform that points to it, so it is destroyed after it.
  NoBitmaps noBitmaps(*machine.platform().symbols);
  platform::Platform p = withAppearance();
  p.symbols = &noBitmaps;
  platform::ScopedPlatform withoutBitmaps(p);
  appearance.match = "NSAppearanceNameDarkAqua";
  const std::optional<platform::Image> icon = RavelNookFinderSync::icon("gearshape");
  ASSERT_TRUE(icon.has_value());
  EXPECT_FALSE(icon->isBitmap());
  EXPECT_EQ(icon->size, (platform::Size{13, 13}));
  ASSERT_TRUE(icon->symbol && icon->symbol->configuration &&
              icon->symbol->configuration->paletteColors);
  const std::vector<platform::Color> darkTint = {{1.0, 0.9}};
  EXPECT_EQ(*icon->symbol->configuration->paletteColors, darkTint);
}

TEST_F(ExtensionOnLinuxTest, PublishedMenuComesFromTheSharedDomain) {
  const auto builtIn = RavelNookFinderSync::builtInList();
  EXPECT_EQ(RavelNookFinderSync::published(), builtIn) << "nothing published";

  const std::string menu = R"([{"title":"Compress","action":"compress","onBackground":false}])";
  defaults({"write", "local.ravelnook", "ravelNookMenu", "-data-file", "-"}, menu);
  const auto published = RavelNookFinderSync::published();
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(published[0].title, "Compress");
  EXPECT_EQ(published[0].action, "compress");

  // The same text under another type: the stored type decides, so valid JSON as a string falls
  // back to the built-in list.
  defaults({"write", "local.ravelnook", "ravelNookMenu", "-string", menu});
  EXPECT_EQ(RavelNookFinderSync::published(), builtIn) << "text is not data";

  // An empty list is a published value, not a missing one, so it does not bring back the built-in
  // menu.
  defaults({"write", "local.ravelnook", "ravelNookMenu", "-data", "5b5d"});
  EXPECT_TRUE(RavelNookFinderSync::published().empty()) << "an empty list is honoured";

  // Deleting the key does bring it back. Each published() call here follows a change made by
  // another process, so it cannot rely on an earlier read.
  defaults({"delete", "local.ravelnook", "ravelNookMenu"});
  EXPECT_EQ(RavelNookFinderSync::published(), builtIn);
}

}  // namespace
}  // namespace ravelnook::linuxtest
