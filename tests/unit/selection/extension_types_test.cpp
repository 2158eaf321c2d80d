// The per-request memo of the type database's answers by name extension.
#include "RavelNookFinder/selection/extension_types.h"

#include <gtest/gtest.h>

#include "tests/fakes/fake_platform.h"

namespace ravelnook {
namespace {

using platform::UTType;
using selection::ExtensionTypes;

// Its answers are the database's: the type, the package short cut and the
// first content kind in the order pdf, image, video, audio.
TEST(ExtensionTypes, AnswersWhatTheDatabaseAnswers) {
  fakes::FakeTypeDatabase types;
  types.addType("both", "test.pdf-and-image", {"com.adobe.pdf", "public.image", "public.data"});
  ExtensionTypes memo(types);
  const struct {
    const char* extension;
    bool hasType;
    bool packageType;
    std::optional<std::string_view> content;
  } cases[] = {
      {"pdf", true, false, "pdf"},       {"jpg", true, false, "image"},
      {"JPG", true, false, "image"},     {"mp4", true, false, "video"},
      {"mp3", true, false, "audio"},     {"m4a", true, false, "video"},
      {"both", true, false, "pdf"},      {"txt", true, false, std::nullopt},
      {"app", true, true, std::nullopt}, {"unknown", false, false, std::nullopt},
      {"", false, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extension);
    const ExtensionTypes::Answer& answer = memo.lookUp(c.extension);
    EXPECT_EQ(answer.type.has_value(), c.hasType);
    EXPECT_EQ(answer.type, types.typeForFilenameExtension(c.extension, UTType::data()));
    EXPECT_EQ(answer.packageType, c.packageType);
    EXPECT_EQ(memo.contentKind(answer), c.content);
  }
}

TEST(ExtensionTypes, AsksTheDatabaseOncePerExtensionAsItStands) {
  fakes::FakeTypeDatabase types;
  ExtensionTypes memo(types);
  for (int round = 0; round < 3; ++round) {
    for (const char* extension : {"jpg", "JPG", "txt", "jpg", "", "unknown"}) {
      memo.contentKind(memo.lookUp(extension));
    }
  }
  std::vector<std::string> looked;
  for (const auto& lookup : types.lookups) looked.push_back(lookup.extension);
  EXPECT_EQ(looked, (std::vector<std::string>{"jpg", "JPG", "txt", "", "unknown"}));
  const int afterThreeRounds = types.conformanceQueries;
  memo.contentKind(memo.lookUp("jpg"));
  EXPECT_EQ(types.conformanceQueries, afterThreeRounds);
}

// The content tests are made only for an extension whose items get that far.
TEST(ExtensionTypes, ContentIsAskedOnlyWhenWanted) {
  fakes::FakeTypeDatabase types;
  ExtensionTypes memo(types);
  memo.lookUp("jpg");
  EXPECT_EQ(types.conformanceQueries, 1);  // the package short cut alone
  memo.contentKind(memo.lookUp("jpg"));
  EXPECT_EQ(types.conformanceQueries, 3);  // not pdf, then image
}

// Each request makes its own: a database that answers differently later is
// asked again by the next memo.
TEST(ExtensionTypes, ANewMemoAsksAnew) {
  fakes::FakeTypeDatabase types;
  {
    ExtensionTypes first(types);
    EXPECT_EQ(first.contentKind(first.lookUp("xyz")), std::nullopt);
  }
  types.addType("xyz", "test.xyz", {"public.audio", "public.data"});
  ExtensionTypes second(types);
  EXPECT_EQ(second.contentKind(second.lookUp("xyz")), "audio");
}

}  // namespace
}  // namespace ravelnook
