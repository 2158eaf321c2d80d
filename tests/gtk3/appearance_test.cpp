// The appearance the GTK 3 modules send: the window's GTK theme.
#include "host/gtk3/appearance.h"

#include <gtest/gtest.h>

namespace ravelnook::gtk3 {
namespace {

class FixedAppearance final : public host::core::AppearanceSource {
 public:
  explicit FixedAppearance(std::optional<std::string> name) : name_(std::move(name)) {}
  std::optional<std::string> name() const override { return name_; }

 private:
  std::optional<std::string> name_;
};

TEST(ThemeAppearanceTest, DarkThemesAreToldByTheirNames) {
  for (const char* dark :
       {"Adwaita-dark", "Mint-Y-Dark-Aqua", "BlackMATE", "Greybird-dark", "Adwaita:dark"})
    EXPECT_TRUE(isDarkThemeName(dark)) << dark;
  for (const char* light : {"Adwaita", "Mint-Y", "TraditionalOk", "Greybird", ""})
    EXPECT_FALSE(isDarkThemeName(light)) << light;
}

TEST(ThemeAppearanceTest, WithoutADisplayTheFallbackAnswers) {
  // The test process has no display, so GTK has no settings to read.
  EXPECT_EQ(ThemeAppearance(std::make_shared<FixedAppearance>(host::core::kDarkAppearance)).name(),
            std::optional<std::string>(host::core::kDarkAppearance));
  EXPECT_EQ(ThemeAppearance(std::make_shared<FixedAppearance>(std::nullopt)).name(), std::nullopt);
  EXPECT_EQ(ThemeAppearance(nullptr).name(), std::nullopt);
}

}  // namespace
}  // namespace ravelnook::gtk3
