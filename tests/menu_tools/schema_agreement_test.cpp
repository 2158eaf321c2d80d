// The JSON Schema against the extension's decoder. Every description under
// cases/valid and cases/invalid is decoded by both the decoder and a standard
// validator (python3-jsonschema, draft 2020-12), and the two must agree. The cases
// under cases/beyond_schema are rules a schema cannot state (a repeated key,
// nesting deeper than 512, invalid UTF-8, a lone surrogate, integers just
// outside the 64-bit range that a validator sees as floating-point numbers);
// for those only the decoder's answer is asserted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "RavelNookFinder/config/item.h"
#include "RavelNookFinder/config/item_decoding.h"
#include "tests/support/run_process.h"

namespace ravelnook::menutool {
namespace {

namespace fs = std::filesystem;
using testsupport::runProcess;

const fs::path kCases = RAVELNOOK_MENU_CASES_DIR;
const fs::path kSchema = RAVELNOOK_MENU_SCHEMA;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> casesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

auto decode(const fs::path& path) {
  const std::string text = readFile(path);
  return config::decodeItemList(
      std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

enum class Verdict { kAccepted, kRejected, kNotJson, kUnknown };

std::string name(Verdict verdict) {
  switch (verdict) {
    case Verdict::kAccepted:
      return "accepted";
    case Verdict::kRejected:
      return "rejected by the schema";
    case Verdict::kNotJson:
      return "not read as JSON";
    case Verdict::kUnknown:
      break;
  }
  return "no answer";
}

// Debian's python3-jsonschema, through tests/support/validate_schema.py.
std::vector<std::string> validatorCommand() {
  return {RAVELNOOK_PYTHON3, RAVELNOOK_SCHEMA_VALIDATOR, kSchema.string()};
}

// The validator's answer for each file.
std::map<fs::path, Verdict> validate(const std::vector<fs::path>& files) {
  std::map<fs::path, Verdict> verdicts;
  std::vector<std::string> argv = validatorCommand();
  for (const fs::path& file : files) {
    argv.push_back(file.string());
    verdicts[file] = Verdict::kUnknown;
  }
  const auto result = runProcess(argv);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  const std::map<std::string, Verdict> answers = {{"valid", Verdict::kAccepted},
                                                  {"invalid", Verdict::kRejected},
                                                  {"not-json", Verdict::kNotJson}};
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const auto answer = answers.find(line.substr(0, tab));
    const auto verdict = verdicts.find(line.substr(tab + 1));
    if (answer != answers.end() && verdict != verdicts.end()) verdict->second = answer->second;
  }
  return verdicts;
}

// Runs the validator over one folder of cases and checks it agrees with
// what the decoder says and with the folder's name.
void expectAgreement(const fs::path& folder, bool expectValid) {
  std::map<fs::path, bool> decoderValid;
  for (const fs::path& file : casesIn(folder)) decoderValid[file] = decode(file).ok();
  ASSERT_FALSE(decoderValid.empty()) << "no cases in " << folder;
  std::map<fs::path, Verdict> verdicts = validate(casesIn(folder));

  for (const auto& [file, valid] : decoderValid) {
    const Verdict validator = verdicts[file];
    EXPECT_EQ(valid, expectValid) << file.filename() << ": the decoder says "
                                  << (valid ? "valid" : decode(file).error().describe());
    EXPECT_NE(validator, Verdict::kUnknown) << file.filename() << ": the validator gave no answer";
    EXPECT_EQ(validator == Verdict::kAccepted, valid)
        << file.filename() << ": the validator's answer is " << name(validator)
        << ", the decoder's " << (valid ? "valid" : decode(file).error().describe());
  }
}

// A valid draft 2020-12 schema that uses no keyword the draft lacks, so no
// rule in it is silently ignored.
TEST(SchemaAgreement, SchemaIsValidAndUsesOnlyKnownKeywords) {
  const auto result = runProcess(validatorCommand());
  EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
}

TEST(SchemaAgreement, ValidDescriptionsPassBoth) { expectAgreement(kCases / "valid", true); }

TEST(SchemaAgreement, InvalidDescriptionsFailBoth) { expectAgreement(kCases / "invalid", false); }

// What the schema cannot say: the decoder's own answer, asserted alone.
TEST(BeyondSchema, DecoderAcceptsWhatOnlyItsReaderAllows) {
  for (const fs::path& file : casesIn(kCases / "beyond_schema/valid")) {
    const auto decoded = decode(file);
    EXPECT_TRUE(decoded.ok()) << file.filename() << ": " << decoded.error().describe();
  }
}

TEST(BeyondSchema, DecoderRefusesWhatOnlyItsReaderRefuses) {
  const std::map<std::string, std::string> expected = {
      {"invalid-utf8.json", "invalid UTF-8 at line 1, column 14 (byte 13)"},
      {"lone-surrogate-escape.json", "JSON syntax error"},
      {"min-items-just-above-64-bit.json",
       "[0]: \"minItems\" must be an integer, found a number outside the signed 64-bit range"},
      {"min-items-just-below-64-bit.json",
       "[0]: \"minItems\" must be an integer, found a number outside the signed 64-bit range"},
      {"nesting-deeper-than-512.json", "arrays and objects nested deeper than 512 levels"},
      {"repeated-key-first-is-wrong.json",
       "[0]: \"onBackground\" must be true or false, found a string"},
  };
  std::size_t seen = 0;
  for (const fs::path& file : casesIn(kCases / "beyond_schema/invalid")) {
    const auto decoded = decode(file);
    ASSERT_FALSE(decoded.ok()) << file.filename();
    const auto description = expected.find(file.filename().string());
    ASSERT_NE(description, expected.end()) << "no expected answer for " << file.filename();
    EXPECT_EQ(decoded.error().describe().rfind(description->second, 0), 0u)
        << file.filename() << ": " << decoded.error().describe();
    ++seen;
  }
  EXPECT_EQ(seen, expected.size());
}

// The schema names the nine keys, requires the two the decoder requires,
// allows null exactly for the seven optional ones, and explains each.
TEST(SchemaContent, DescribesEveryKeyOfAnEntry) {
  const auto schema = nlohmann::json::parse(readFile(kSchema));
  EXPECT_EQ(schema["$schema"], "https://json-schema.org/draft/2020-12/schema");
  const auto& item = schema["$defs"]["item"];
  EXPECT_EQ(item["required"], (nlohmann::json{"title", "onBackground"}));
  std::set<std::string> keys;
  for (const auto& [key, property] : item["properties"].items()) {
    keys.insert(key);
    EXPECT_TRUE(property.contains("description")) << key;
    const std::string text = property.dump();
    const bool nullable = text.find("\"null\"") != std::string::npos;
    EXPECT_EQ(nullable, key != "title" && key != "onBackground") << key;
  }
  std::set<std::string> codingKeys;
  for (config::CodingKeys key : config::kAllCodingKeys) {
    codingKeys.emplace(config::stringValue(key));
  }
  EXPECT_EQ(keys, codingKeys);
}

}  // namespace
}  // namespace ravelnook::menutool
