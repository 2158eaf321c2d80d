// The type database against the machine's real shared-mime-info database.
#include <gtest/gtest.h>

#include "linux/platform/linux_platform.h"

namespace ravelnook::linuxtest {
namespace {

using platform::UTType;

// What the extension makes of a type: the first family it conforms to, in
// the extension's order, "other" for a type in none, "none" for no type.
std::string familyOf(platform::TypeDatabase& types, std::string_view extension) {
  const std::optional<UTType> type = types.typeForFilenameExtension(extension, UTType::data());
  if (!type) return "none";
  if (types.conforms(*type, UTType::package())) return "package";
  if (types.conforms(*type, UTType::pdf())) return "pdf";
  if (types.conforms(*type, UTType::image())) return "image";
  if (types.conforms(*type, UTType::movie())) return "video";
  if (types.conforms(*type, UTType::audio())) return "audio";
  return "other";
}

TEST(TypeDatabaseTest, RealExtensionsFallIntoTheirFamilies) {
  auto types = linuxplatform::makeTypeDatabase();
  const std::pair<const char*, const char*> cases[] = {
      {"png", "image"},       {"JPG", "image"}, {"jpg", "image"},  {"heic", "image"},
      {"svg", "image"},       {"mov", "video"}, {"mp4", "video"},  {"mkv", "video"},
      {"mp3", "audio"},       {"m4a", "audio"}, {"flac", "audio"}, {"pdf", "pdf"},
      {"PDF", "pdf"},         {"zip", "other"}, {"txt", "other"},  {"gz", "other"},
      {"unknownext", "none"}, {"", "none"},  // no extension at all
      {"ts", "none"},   // several globs match (video or source code): no confident answer
      {"a/b", "none"},  // never a path
  };
  for (const auto& [extension, family] : cases) {
    SCOPED_TRACE(extension);
    EXPECT_EQ(familyOf(*types, extension), family);
  }
}

TEST(TypeDatabaseTest, TypesAreMimeTypesAndTheExtensionIsUsedAsItStands) {
  auto types = linuxplatform::makeTypeDatabase();
  EXPECT_EQ(types->typeForFilenameExtension("png", UTType::data()), UTType("image/png"));
  EXPECT_EQ(types->typeForFilenameExtension("pdf", UTType::data()), UTType("application/pdf"));
  // Restricted to another supertype, a type outside it is none.
  EXPECT_EQ(types->typeForFilenameExtension("png", UTType::movie()), std::nullopt);
  EXPECT_EQ(types->typeForFilenameExtension("mp4", UTType::movie()), UTType("video/mp4"));
}

TEST(TypeDatabaseTest, ConformanceFollowsTheMimeHierarchy) {
  auto types = linuxplatform::makeTypeDatabase();
  const UTType png("image/png"), svg("image/svg+xml"), mp4("video/mp4"), folder("inode/directory");
  EXPECT_TRUE(types->conforms(png, png));
  EXPECT_TRUE(types->conforms(png, UTType::image()));
  EXPECT_TRUE(types->conforms(png, UTType::data()));
  EXPECT_TRUE(types->conforms(svg, UTType("application/xml")));  // a subclass in the database
  EXPECT_FALSE(types->conforms(mp4, UTType::audio()));
  EXPECT_FALSE(types->conforms(folder, UTType::data()));
  EXPECT_TRUE(types->conforms(UTType::image(), UTType::data()));
  EXPECT_FALSE(types->conforms(UTType::image(), UTType::movie()));
  EXPECT_FALSE(types->conforms(UTType::data(), UTType::image()));
  // Linux has no packages: nothing but the package type itself is one.
  for (const UTType& type : {png, folder, UTType("application/zip"), UTType::data()}) {
    EXPECT_FALSE(types->conforms(type, UTType::package())) << type.identifier();
  }
  EXPECT_TRUE(types->conforms(UTType::package(), UTType::package()));
}

}  // namespace
}  // namespace ravelnook::linuxtest
