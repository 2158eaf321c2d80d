// icon: the appearance rule, the tints, the configuration and the three
// outcomes (rasterised image, configured symbol, none).
#include "RavelNookFinder/menu/icon.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/fakes/fake_platform.h"

namespace ravelnook::menu {
namespace {

using platform::Color;

// The three seams an icon is made from.
struct IconFakes {
  std::optional<platform::Image> icon(std::string_view name) {
    // Qualified, because the member of the same name hides the free function inside this struct.
    return menu::icon(name, {symbols, application, preferences});
  }

  fakes::FakeSymbolImages symbols;
  fakes::FakeApplication application;
  fakes::FakePreferences preferences;
};

class Icon : public ::testing::Test {
 protected:
  std::optional<platform::Image> icon(std::string_view name) { return fakes.icon(name); }
  // The tint of the palette the symbol was configured with.
  Color tintApplied() const {
    // Needs at least one configuration applied before the call, since back() on an empty vector is
    // undefined. A missing or empty palette throws instead and fails the test.
    const auto& configuration = fakes.symbols.configurationsApplied.back();
    return configuration.paletteColors.value().at(0);
  }

  IconFakes fakes;
};

TEST_F(Icon, AppearanceRuleChoosesTheTint) {
  struct Case {
    const char* name;
    // nullopt means that neither offered appearance matches; for interfaceStyle it means that the
    // preference was never written.
    std::optional<std::string> bestMatch;
    std::optional<std::string> interfaceStyle;
    Color tint;
  };
  const Color dark{1.0, 0.9}, light{0.0, 0.85};
  // Dark wins if the best match is dark or the preference is exactly "Dark"; anything else is
  // light. So a light match with "Dark" gives the dark tint, while "dark" in lower case doesn't
  // count.
  const Case cases[] = {
      {"dark match", "NSAppearanceNameDarkAqua", std::nullopt, dark},
      {"dark match beats a light preference", "NSAppearanceNameDarkAqua", "Light", dark},
      {"light match, preference Dark", "NSAppearanceNameAqua", "Dark", dark},
      {"light match, no preference", "NSAppearanceNameAqua", std::nullopt, light},
      {"light match, preference in lower case", "NSAppearanceNameAqua", "dark", light},
      {"no match, no preference", std::nullopt, std::nullopt, light},
      {"no match, preference Dark", std::nullopt, "Dark", dark},
  };
  for (const Case& c : cases) {
    IconFakes local;
    local.application.bestMatch = c.bestMatch;
    if (c.interfaceStyle)
      local.preferences.standard.setString("AppleInterfaceStyle", *c.interfaceStyle);
    // Fatal on purpose: without an icon there may be no applied configuration for back() to
    // return.
    ASSERT_TRUE(local.icon("gearshape")) << c.name;
    const auto& applied = local.symbols.configurationsApplied.back();
    EXPECT_EQ(applied.paletteColors.value(), std::vector<Color>{c.tint}) << c.name;
  }
}

TEST_F(Icon, OffersDarkAquaThenAquaAndReadsThePreferenceOnlyWhenNotDark) {
  fakes.application.bestMatch = "NSAppearanceNameDarkAqua";
  icon("gearshape");
  ASSERT_EQ(fakes.application.namesOffered.size(), 1u);
  EXPECT_EQ(fakes.application.namesOffered[0],
            (std::vector<std::string>{"NSAppearanceNameDarkAqua", "NSAppearanceNameAqua"}));
  // A dark match settles the tint by itself, so the standard preferences aren't even opened.
  EXPECT_EQ(fakes.preferences.standardOpened, 0);

  fakes.application.bestMatch = "NSAppearanceNameAqua";
  icon("gearshape");
  // The record covers both calls, so exactly one entry also confirms that the first call read
  // nothing.
  EXPECT_EQ(fakes.preferences.standard.reads(),
            std::vector<std::string>{"string:AppleInterfaceStyle"});
}

TEST_F(Icon, ConfiguresThirteenPointRegularWithThePaletteOfTheTintAlone) {
  ASSERT_TRUE(icon("gearshape"));
  ASSERT_EQ(fakes.symbols.configurationsApplied.size(), 1u);
  const auto& applied = fakes.symbols.configurationsApplied[0];
  EXPECT_EQ(applied.pointSize, 13.0);
  EXPECT_EQ(applied.weight, platform::FontWeight::kRegular);
  EXPECT_EQ(applied.paletteColors->size(), 1u);
  // Neither an appearance nor a preference is set here, and the fakes' defaults lead to the light
  // tint.
  EXPECT_EQ(tintApplied(), (Color{0.0, 0.85}));
}

TEST_F(Icon, RasterisesAtTwicePointSizeTruncatedWithTemplateOff) {
  // The fake's gearshape is 15.5 by 14.2 points once configured.
  auto image = icon("gearshape");
  ASSERT_TRUE(image);
  EXPECT_TRUE(image->isBitmap());
  // The system recolours template images itself, which would throw away the tint chosen for the
  // palette.
  EXPECT_FALSE(image->isTemplate);
  EXPECT_EQ(image->size, (platform::Size{15.5, 14.2}));
  ASSERT_EQ(image->representations.size(), 1u);
  const auto& bitmap = image->representations[0];
  // Twice 15.5 is exactly 31. Twice 14.2 is 28.4, which is cut to 28, so the fraction is dropped
  // per dimension.
  EXPECT_EQ(bitmap.pixelsWide, 31);
  EXPECT_EQ(bitmap.pixelsHigh, 28);
  // The size stays in points while the pixel counts double, and that ratio is what makes the
  // bitmap sharp at double scale.
  EXPECT_EQ(bitmap.size, (platform::Size{15.5, 14.2}));
  ASSERT_EQ(fakes.symbols.drawRects.size(), 1u);
  EXPECT_EQ(fakes.symbols.drawRects[0].origin.x, 0);
  EXPECT_EQ(fakes.symbols.drawRects[0].origin.y, 0);
  EXPECT_EQ(fakes.symbols.drawRects[0].size, (platform::Size{15.5, 14.2}));
  // In RGBA order byte 3 is the alpha of the first pixel, so 0xFF there means something opaque was
  // drawn.
  EXPECT_EQ(bitmap.rgba.at(3), 0xFF);  // the drawing went into the returned bitmap
}

TEST_F(Icon, UnknownSymbolOrFailedConfigurationGivesNone) {
  EXPECT_FALSE(icon("no.such.symbol"));
  // Checked between the two calls, while only the unknown symbol has been asked for. An unknown
  // name must end the work before a configuration is applied.
  EXPECT_TRUE(fakes.symbols.configurationsApplied.empty());
  fakes.symbols.configurationFails = true;
  EXPECT_FALSE(icon("gearshape"));
  EXPECT_TRUE(fakes.symbols.bitmapRequests.empty());
}

TEST_F(Icon, WithoutABitmapTheConfiguredSymbolItselfIsTheAnswer) {
  fakes.symbols.bitmapFails = true;
  auto image = icon("gearshape");
  ASSERT_TRUE(image);
  EXPECT_FALSE(image->isBitmap());
  // Both levels are confirmed before the lines below dereference them.
  ASSERT_TRUE(image->symbol && image->symbol->configuration);
  EXPECT_EQ(image->symbol->name, "gearshape");
  EXPECT_EQ(image->symbol->configuration->paletteColors.value(), (std::vector<Color>{{0.0, 0.85}}));
  EXPECT_TRUE(fakes.symbols.drawRects.empty());
}

TEST_F(Icon, SizeWithoutAPixelCountMakesNoBitmap) {
  // 5e18 still fits a signed 64-bit integer, whose limit is about 9.2e18, but doubled to 1e19 it
  // doesn't, so the range has to be judged after doubling. Infinity and NaN have no integer value
  // at all, and converting any of these would be undefined behaviour.
  for (double width : {std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN(), 5e18, -5e18}) {
    IconFakes local;
    // The height is ordinary, so one unusable dimension is enough to rule out the bitmap.
    local.symbols.symbols["odd"] = {width, 10};
    auto image = local.icon("odd");
    ASSERT_TRUE(image) << width;
    EXPECT_FALSE(image->isBitmap()) << width;
    EXPECT_TRUE(local.symbols.bitmapRequests.empty()) << width;
  }
}

}  // namespace
}  // namespace ravelnook::menu
