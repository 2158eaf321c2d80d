// System symbols from the installed icon themes and from small themes made
// in a temporary data folder, rendered with librsvg and cairo.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "linux/platform/linux_platform.h"
#include "linux/symbols/symbol_names.h"
#include "tests/support/run_process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

namespace ravelnook::linuxtest {

using testsupport::makeFolders;
using testsupport::TemporaryFolder;
using testsupport::writeFile;
namespace {

using platform::BitmapImageRep;
using platform::Color;
using platform::FontWeight;
using platform::Image;
using platform::SymbolConfiguration;

// White share and alpha. On a scale of 255, an alpha of 0.9 is 229.5 and rounds to 230, the number
// the pixel checks below expect; 0.85 is 216.75 and rounds to 217.
constexpr Color kDarkTint{1.0, 0.9};
constexpr Color kLightTint{0.0, 0.85};

// Searches the data folders of the running process, so the tests that use it need icon themes
// installed on the machine.
std::unique_ptr<platform::SymbolImages> installedSymbols() {
  return linuxplatform::makeSymbolImages(linuxplatform::Environment::fromProcess());
}

// Merges two partial configurations, one with the point size and weight and one with the tint,
// into the one that rendering needs.
SymbolConfiguration iconConfiguration(Color tint) {
  return SymbolConfiguration::withPointSize(13, FontWeight::kRegular)
      .applying(SymbolConfiguration::withPaletteColors({tint}));
}

// The rendering steps the extension takes for a menu icon: configure, make a
// bitmap of twice the point size, set its size, draw.
std::optional<BitmapImageRep> render(platform::SymbolImages& symbols, std::string_view name,
                                     Color tint) {
  // A step that fails ends the rendering with no bitmap, so callers check a single result.
  const std::optional<Image> symbol = symbols.systemSymbol(name);
  if (!symbol) return std::nullopt;
  const std::optional<Image> configured =
      symbols.applyingConfiguration(*symbol, iconConfiguration(tint));
  if (!configured) return std::nullopt;
  const platform::Size size = configured->size;
  // Two pixels for each point: 13 by 13 points give 26 by 26 pixels. The cast drops any fraction.
  auto bitmap = symbols.makeBitmap(static_cast<std::int64_t>(size.width * 2),
                                   static_cast<std::int64_t>(size.height * 2));
  if (!bitmap) return std::nullopt;
  // A new bitmap's size equals its pixel count. Setting it to the size in points is what makes
  // draw use two pixels per point; left at 26 by 26, the symbol would cover a quarter of the
  // bitmap.
  bitmap->size = size;
  symbols.draw(*configured, *bitmap, {{0, 0}, size});
  return bitmap;
}

// The first of four bytes: red, green, blue, alpha. Row 0 is the top one. Nothing is
// range-checked, so x and y have to lie inside the bitmap.
const std::uint8_t* pixel(const BitmapImageRep& bitmap, std::int64_t x, std::int64_t y) {
  return bitmap.rgba.data() + y * bitmap.bytesPerRow + x * 4;
}

TEST(SymbolImagesTest, EveryCommonSymbolNameHasInstalledArtwork) {
  auto symbols = installedSymbols();
  for (const char* name : {"gearshape",
                           "gear",
                           "folder",
                           "folder.badge.plus",
                           "doc",
                           "doc.text",
                           "doc.on.doc",
                           "photo",
                           "film",
                           "music.note",
                           "archivebox",
                           "trash",
                           "terminal",
                           "square.and.arrow.up",
                           "square.and.pencil",
                           "pencil",
                           "link",
                           "arrow.clockwise",
                           "arrow.right",
                           "magnifyingglass",
                           "lock",
                           "lock.open",
                           "eye",
                           "star",
                           "tag",
                           "info.circle",
                           "xmark",
                           "checkmark",
                           "plus",
                           "minus",
                           "shield",
                           "externaldrive",
                           "network",
                           "globe",
                           "paperplane",
                           "scissors",
                           "wand.and.stars",
                           "hammer",
                           "ellipsis"}) {
    SCOPED_TRACE(name);
    const std::optional<Image> symbol = symbols->systemSymbol(name);
    // The two fatal checks guard the dereferences below them, and the first name without artwork
    // ends the test.
    ASSERT_TRUE(symbol.has_value());
    ASSERT_TRUE(symbol->symbol.has_value());
    // The symbol keeps the name it was asked for, not that of the icon found for it.
    EXPECT_EQ(symbol->symbol->name, name);
    EXPECT_NE(symbol->symbol->artwork, nullptr);
    EXPECT_GT(symbol->size.width, 0);
    EXPECT_GT(symbol->size.height, 0);
    EXPECT_FALSE(symbol->isBitmap());
  }
  // Every other entry of the table resolves too, so none names a missing icon.
  for (std::string_view name : linuxplatform::knownSymbolNames()) {
    // Not fatal, so one run lists all the names that do not resolve.
    EXPECT_TRUE(symbols->systemSymbol(name).has_value()) << name;
  }
}

TEST(SymbolImagesTest, FreedesktopIconNamesWorkAsTheyStand) {
  auto symbols = installedSymbols();
  // A name is accepted with or without the "-symbolic" ending.
  EXPECT_TRUE(symbols->systemSymbol("user-trash").has_value());
  EXPECT_TRUE(symbols->systemSymbol("user-trash-symbolic").has_value());
}

TEST(SymbolImagesTest, NamesWithoutArtworkGiveNone) {
  auto symbols = installedSymbols();
  // Besides unknown names, these are ones that would go wrong if pasted into a path: they climb
  // out of the theme, reach into a subfolder of it or carry a newline.
  for (const char* name : {"no.such.symbol", "", ".", "..", "../../../etc/passwd",
                           "scalable/places/folder-symbolic", "folder\n"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(symbols->systemSymbol(name), std::nullopt);
  }
}

class GearshapeTest : public ::testing::TestWithParam<Color> {};

TEST_P(GearshapeTest, EveryCoveredPixelIsTheTintAndTheRestTransparent) {
  const Color tint = GetParam();
  auto symbols = installedSymbols();
  const std::optional<BitmapImageRep> bitmap = render(*symbols, "gearshape", tint);
  ASSERT_TRUE(bitmap.has_value());
  // Adwaita's artwork is square: 13 by 13 points, 26 by 26 pixels.
  EXPECT_EQ(bitmap->pixelsWide, 26);
  EXPECT_EQ(bitmap->pixelsHigh, 26);
  EXPECT_EQ(bitmap->size, (platform::Size{13, 13}));

  // For the dark tint both values are 230; for the light one alpha is 217 and grey is 0, since its
  // white share is 0.
  const int fullAlpha = static_cast<int>(std::lround(tint.alpha * 255));
  const int fullGrey = static_cast<int>(std::lround(tint.white * tint.alpha * 255));
  int covered = 0, full = 0, transparent = 0;
  for (std::int64_t y = 0; y < bitmap->pixelsHigh; ++y) {
    for (std::int64_t x = 0; x < bitmap->pixelsWide; ++x) {
      SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
      const std::uint8_t* p = pixel(*bitmap, x, y);
      const int alpha = p[3];
      // Coverage can only lower the tint's alpha, so a pixel above it would have been painted more
      // than once or with another colour.
      ASSERT_LE(alpha, fullAlpha);
      // Premultiplied grey: the same in every channel, the tint's white share
      // of the alpha (white: equal to it; black: zero).
      ASSERT_EQ(p[0], p[1]);
      ASSERT_EQ(p[1], p[2]);
      // Rounding to a whole byte can be off by at most 0.5; the tiny extra allows for
      // floating-point error.
      ASSERT_NEAR(p[0], tint.white * alpha, 0.5 + 1e-9);
      if (alpha == 0) {
        ++transparent;
      } else {
        ++covered;
        // Fully covered pixels are counted apart from the partly covered ones at the edges.
        if (alpha == fullAlpha) {
          ++full;
          EXPECT_EQ(p[0], fullGrey);
        }
      }
    }
  }
  // A gear: a solid body, a hole, soft edges, empty corners.
  EXPECT_GT(full, 150);
  EXPECT_GT(covered, full);
  EXPECT_GT(transparent, 100);
  EXPECT_EQ(pixel(*bitmap, 0, 0)[3], 0);
  // With 26 pixels a side the centre lies between pixels 12 and 13, so this one touches it.
  EXPECT_EQ(pixel(*bitmap, 13, 13)[3], 0) << "the gear's centre is a hole";
}

// The test names follow the appearance the tint is for: the white tint is "Dark", the black one
// "Light".
INSTANTIATE_TEST_SUITE_P(DarkAndLight, GearshapeTest, ::testing::Values(kDarkTint, kLightTint),
                         [](const auto& info) {
                           return info.param.white > 0.5 ? "Dark" : "Light";
                         });

TEST(SymbolImagesTest, DarkAndLightCoverTheSamePixels) {
  auto symbols = installedSymbols();
  const auto dark = render(*symbols, "gearshape", kDarkTint);
  const auto light = render(*symbols, "gearshape", kLightTint);
  ASSERT_TRUE(dark && light);
  // Starts at 3 and steps by 4 to visit the alpha bytes alone, as the colour bytes differ between
  // the tints by design.
  for (std::size_t i = 3; i < dark->rgba.size(); i += 4) {
    EXPECT_EQ(dark->rgba[i] == 0, light->rgba[i] == 0) << "byte " << i;
    // Dividing by the tint's alpha gives back the coverage: 128 of 255 would become 115 and 109,
    // and these give 127.8 and 128.2. Two rounding errors of 0.5 grow to about 0.56 and 0.59, so
    // 1.5 leaves some room.
    EXPECT_NEAR(dark->rgba[i] / 0.9, light->rgba[i] / 0.85, 1.5) << "byte " << i;
  }
}

TEST(SymbolImagesTest, ConfiguredSymbolKeepsTheTintAndSizeWithoutABitmap) {
  auto symbols = installedSymbols();
  const auto symbol = symbols->systemSymbol("gearshape");
  ASSERT_TRUE(symbol);
  // A plain symbol is a template, without a colour of its own; once a palette colour is applied it
  // no longer is.
  EXPECT_TRUE(symbol->isTemplate);
  const auto configured = symbols->applyingConfiguration(*symbol, iconConfiguration(kDarkTint));
  ASSERT_TRUE(configured);
  EXPECT_FALSE(configured->isBitmap());
  EXPECT_FALSE(configured->isTemplate);
  EXPECT_EQ(configured->size, (platform::Size{13, 13}));
  ASSERT_TRUE(configured->symbol && configured->symbol->configuration);
  EXPECT_EQ(configured->symbol->configuration->paletteColors, std::vector<Color>{kDarkTint});
  EXPECT_EQ(configured->symbol->configuration->weight, FontWeight::kRegular);
  // Both images point to the same artwork object: configuring records size and tint and does not
  // render or load anything again.
  EXPECT_EQ(configured->symbol->artwork, symbol->symbol->artwork);

  // A symbol that is not ours, or a size that is no size, cannot be configured.
  Image foreign = *symbol;
  // `foreign` is a copy, so replacing its artwork leaves `symbol` intact for the size checks that
  // follow.
  foreign.symbol->artwork = std::make_shared<platform::SymbolArtwork>();
  EXPECT_EQ(symbols->applyingConfiguration(foreign, iconConfiguration(kDarkTint)), std::nullopt);
  // NaN is listed because it compares false with everything, so a check written as "size <= 0"
  // would let it through; infinity passes such a check as well.
  for (double size : {0.0, -13.0, std::nan(""), HUGE_VAL}) {
    EXPECT_EQ(symbols->applyingConfiguration(
                  *symbol, SymbolConfiguration::withPointSize(size, FontWeight::kRegular)),
              std::nullopt);
  }
}

TEST(SymbolImagesTest, BitmapsAreTransparentOrNoneWhenTheyCannotBeMade) {
  auto symbols = installedSymbols();
  const auto bitmap = symbols->makeBitmap(3, 2);
  ASSERT_TRUE(bitmap);
  // Rows have no padding: 3 pixels of 4 bytes make 12, and two rows make the 24 zero bytes
  // expected below.
  EXPECT_EQ(bitmap->bytesPerRow, 12);
  EXPECT_EQ(bitmap->size, (platform::Size{3, 2}));
  EXPECT_EQ(bitmap->rgba, std::vector<std::uint8_t>(24, 0));
  // Zero and negative sides, a single side too long, two moderate sides that together need 20,000
  // × 20,000 × 4 = 1.6 billion bytes, and sides whose product overflows 64 bits.
  const std::pair<std::int64_t, std::int64_t> impossible[] = {
      {0, 2},     {2, 0},     {-4, 4},        {4, -4},
      {40000, 1}, {1, 40000}, {20000, 20000}, {INT64_MAX, INT64_MAX}};
  for (const auto& [wide, high] : impossible) {
    EXPECT_EQ(symbols->makeBitmap(wide, high), std::nullopt) << wide << "x" << high;
  }
}

// A theme folder of our own, to pin down lookup order, aspect ratio and
// where in the bitmap the artwork lands.
class OwnThemeTest : public ::testing::Test {
 protected:
  OwnThemeTest() {
    // Both themes get the same single folder, so only the theme and the icon name can decide which
    // file is found.
    for (const char* theme : {"Adwaita", "hicolor"}) {
      makeFolders(data / ("icons/" + std::string(theme) + "/scalable/apps"));
      writeFile(data / ("icons/" + std::string(theme) + "/index.theme"),
                "[Icon Theme]\nName=" + std::string(theme) +
                    "\nDirectories=scalable/apps,\n\n[scalable/apps]\nSize=16\nType=Scalable\n");
    }
  }
  void addIcon(const std::string& theme, const std::string& name, const std::string& svg) {
    writeFile(data / ("icons/" + theme + "/scalable/apps/" + name + ".svg"), svg);
  }
  std::unique_ptr<platform::SymbolImages> symbols() {
    // Starts from an empty Environment instead of the process's, with the temporary folder as its
    // only data folder, so installed icons cannot answer in place of the test's own.
    linuxplatform::Environment env;
    env.dataDirs = {data.path()};
    return linuxplatform::makeSymbolImages(env);
  }

  TemporaryFolder data;
};

// 32 by 16: the top half filled.
constexpr char kTopHalf[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="16" viewBox="0 0 32 16">)"
    R"(<rect x="0" y="0" width="32" height="8" fill="#ff0000"/></svg>)";

TEST_F(OwnThemeTest, AdwaitaComesBeforeHicolorAndSymbolicBeforePlain) {
  // The two rules are set against each other: the preferred theme has only the plain name, the
  // other only the symbolic one. A size of 8 by 8 shows that the theme decides first.
  addIcon("hicolor", "thing-symbolic", kTopHalf);
  addIcon("Adwaita", "thing", R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"/>)");
  auto own = symbols();
  const auto symbol = own->systemSymbol("thing");
  ASSERT_TRUE(symbol);
  // Both names are tried in each theme before the next theme.
  EXPECT_EQ(symbol->size, (platform::Size{8, 8}));
  addIcon("Adwaita", "thing-symbolic", kTopHalf);
  // The same object now finds the file added after its first lookup, and within one theme the
  // symbolic name wins.
  EXPECT_EQ(own->systemSymbol("thing")->size, (platform::Size{32, 16})) << "read anew";
}

TEST_F(OwnThemeTest, WidthFollowsTheAspectRatioAndRowsRunTopToBottom) {
  addIcon("Adwaita", "wide-symbolic", kTopHalf);
  auto own = symbols();
  const auto bitmap = render(*own, "wide", kDarkTint);
  ASSERT_TRUE(bitmap);
  // The 13 points set the height; the width follows from 32:16 as 13 × 2 = 26 points, and both
  // double in pixels.
  EXPECT_EQ(bitmap->size, (platform::Size{26, 13}));
  EXPECT_EQ(bitmap->pixelsWide, 52);
  EXPECT_EQ(bitmap->pixelsHigh, 26);
  // The artwork's top half is the first 13 rows; the red fill became the tint.
  for (std::int64_t y : {0, 12}) EXPECT_EQ(pixel(*bitmap, 10, y)[3], 230) << y;
  // Rows 12 and 13 lie on either side of the edge, so a flipped or shifted drawing fails.
  for (std::int64_t y : {13, 25}) EXPECT_EQ(pixel(*bitmap, 10, y)[3], 0) << y;
  EXPECT_EQ(pixel(*bitmap, 10, 0)[0], 230);
  // Green is what shows the recolouring: the artwork's own red fill would leave it at 0.
  EXPECT_EQ(pixel(*bitmap, 10, 0)[1], 230);
}

TEST_F(OwnThemeTest, DrawingCompositesOverTheBitmapIntoTheGivenRectangle) {
  addIcon("Adwaita", "wide-symbolic", kTopHalf);
  auto own = symbols();
  const auto configured =
      own->applyingConfiguration(*own->systemSymbol("wide"), iconConfiguration(kDarkTint));
  ASSERT_TRUE(configured);
  auto bitmap = own->makeBitmap(8, 8);
  ASSERT_TRUE(bitmap);
  // 8 pixels over 4 points give the scale that draw applies to the rectangle.
  bitmap->size = {4, 4};  // two pixels per point
  // Opaque red everywhere, premultiplied.
  for (std::size_t i = 0; i < bitmap->rgba.size(); i += 4) {
    // Green and blue stay 0, as makeBitmap left them, so whatever appears in them later was drawn
    // by the symbol.
    bitmap->rgba[i] = 255;
    bitmap->rgba[i + 3] = 255;
  }
  // The lower-left quarter, in points with y upwards: pixels x 0..3, rows 4..7;
  // the artwork's top half fills rows 4 and 5.
  own->draw(*configured, *bitmap, {{0, 0}, {2, 2}});
  for (std::int64_t y = 0; y < 8; ++y) {
    for (std::int64_t x = 0; x < 8; ++x) {
      SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
      const std::uint8_t* p = pixel(*bitmap, x, y);
      // The 2:1 artwork is stretched to fill the square rectangle: its upper half spans all four
      // columns but only two of the four rows.
      const bool covered = x < 4 && (y == 4 || y == 5);
      // White at 0.9 over opaque red: red stays 255, green and blue 0.9.
      EXPECT_EQ(p[0], 255);
      // 0.9 × 255 rounds to 230. Red gets the same share and keeps a tenth of the 255 beneath, so
      // it stays full, as does alpha; replacing the pixels instead of compositing would leave both
      // at 230.
      EXPECT_EQ(p[1], covered ? 230 : 0);
      EXPECT_EQ(p[2], covered ? 230 : 0);
      EXPECT_EQ(p[3], 255);
    }
  }
}

TEST_F(OwnThemeTest, BrokenArtworkIsNoSymbol) {
  // The first file is not complete XML; the second is valid SVG but has neither a width and height
  // nor a viewBox to take a size from.
  addIcon("Adwaita", "broken-symbolic", "<svg");
  addIcon("Adwaita", "sizeless-symbolic", R"(<svg xmlns="http://www.w3.org/2000/svg"/>)");
  auto own = symbols();
  EXPECT_EQ(own->systemSymbol("broken"), std::nullopt);
  EXPECT_EQ(own->systemSymbol("sizeless"), std::nullopt);
}

TEST(PngTest, EncodesUnpremultipliedRgbaThatDecodesBack) {
  BitmapImageRep bitmap;
  bitmap.pixelsWide = 2;
  bitmap.pixelsHigh = 1;
  bitmap.bytesPerRow = 8;
  // Premultiplied, as the renderer leaves them: white at alpha 230, then a fully transparent
  // pixel.
  bitmap.rgba = {230, 230, 230, 230, 0, 0, 0, 0};
  const std::string png = linuxplatform::encodePNG(bitmap);
  // Fatal, because substr throws when its start lies beyond the end of the string.
  ASSERT_GE(png.size(), 8u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // The IHDR chunk: 2 by 1, 8 bits, colour type 6 (RGBA).
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  // Width and height are big-endian and contain zero bytes, hence the explicit length of 8. They
  // start at 16: 8 bytes of signature, 4 of chunk length and 4 of chunk type come before.
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\2\0\0\0\1", 8));
  EXPECT_EQ(png[24], 8);
  EXPECT_EQ(png[25], 6);

  // Decoded again (cairo premultiplies what it reads), the pixels are what
  // they were: the PNG holds straight alpha, white at 230, not 230 × 0.9.
  struct Reader {
    std::string_view rest;
    static cairo_status_t read(void* self, unsigned char* out, unsigned int length) {
      auto* reader = static_cast<Reader*>(self);
      // cairo expects exactly `length` bytes or an error, so a PNG that ends too early fails to
      // decode instead of yielding stale memory.
      if (reader->rest.size() < length) return CAIRO_STATUS_READ_ERROR;
      std::memcpy(out, reader->rest.data(), length);
      // Moving the view forward is what makes the next call continue where this one stopped.
      reader->rest.remove_prefix(length);
      return CAIRO_STATUS_SUCCESS;
    }
  } reader{png};
  cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(&Reader::read, &reader);
  ASSERT_EQ(cairo_surface_status(decoded), CAIRO_STATUS_SUCCESS);
  // cairo's pixels are 32-bit numbers with alpha in the top byte. Both pixels are in the first
  // row, so the stride does not matter.
  const auto* argb = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(decoded));
  // 0xe6 is 230. Had the encoder written the premultiplied 230 as it stands, cairo would have
  // multiplied once more, and the colours would be about 230 × 230 / 255 = 207.
  EXPECT_EQ(argb[0], 0xe6e6e6e6u);
  EXPECT_EQ(argb[1], 0u);
  // Frees the pixel memory, so `argb` must not be used after this.
  cairo_surface_destroy(decoded);

  BitmapImageRep inconsistent = bitmap;
  // Four bytes are left for a bitmap that still claims two pixels, or eight bytes. Such a bitmap
  // and an empty one give an empty string, not a damaged PNG.
  inconsistent.rgba.resize(4);
  for (const BitmapImageRep& bad : {BitmapImageRep{}, inconsistent}) {
    EXPECT_EQ(linuxplatform::encodePNG(bad), "");
  }
}

}  // namespace
}  // namespace ravelnook::linuxtest
