// The menu file's JSON Schema and the check agree on every case: a valid
// file is valid for both, an invalid one for neither, and what only the
// check can see (cases/beyond_schema) passes the schema and fails the check.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "companion/core/user_file.h"
#include "tests/support/run_process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

namespace ravelnook::companion {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> casesIn(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(fs::path(RAVELNOOK_FILE_CASES) / folder)) {
    files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool checkAccepts(const std::string& file) {
  const std::string text = testsupport::readFile(file);
  return checkUserFile({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, nullptr)
      .valid();
}

// The schema's verdict on each file, from python3-jsonschema.
std::map<std::string, bool> schemaAccepts(const std::vector<std::string>& files) {
  const std::string schemas = RAVELNOOK_SCHEMA_DIR;
  std::vector<std::string> argv{RAVELNOOK_PYTHON3, RAVELNOOK_SCHEMA_VALIDATOR,
                                schemas + "/menu-file.schema.json", "--with",
                                schemas + "/menu.schema.json"};
  argv.insert(argv.end(), files.begin(), files.end());
  const auto result = testsupport::runProcess(argv);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  std::map<std::string, bool> verdicts;
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) {
    // "valid", "invalid" or "not-json", a tab, the file.
    const std::size_t tab = line.find('\t');
    if (tab != std::string::npos) verdicts[line.substr(tab + 1)] = line.substr(0, tab) == "valid";
  }
  return verdicts;
}

// A valid draft 2020-12 schema (with the description's, which it refers
// to) that uses no keyword the draft lacks, so no rule in it is ignored.
TEST(MenuFileSchema, IsValidAndUsesOnlyKnownKeywords) {
  const std::string schemas = RAVELNOOK_SCHEMA_DIR;
  const auto result = testsupport::runProcess({RAVELNOOK_PYTHON3, RAVELNOOK_SCHEMA_VALIDATOR,
                                               schemas + "/menu-file.schema.json", "--with",
                                               schemas + "/menu.schema.json"});
  EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
}

TEST(MenuFileSchema, AgreesWithTheCheck) {
  std::vector<std::string> all;
  for (const char* folder : {"valid", "invalid", "beyond_schema/invalid"}) {
    const auto files = casesIn(folder);
    all.insert(all.end(), files.begin(), files.end());
  }
  const auto schema = schemaAccepts(all);
  for (const std::string& file : all) {
    ASSERT_TRUE(schema.contains(file)) << file;
    const bool valid = file.find("/valid/") != std::string::npos;
    const bool beyond = file.find("/beyond_schema/") != std::string::npos;
    EXPECT_EQ(checkAccepts(file), valid) << file;
    EXPECT_EQ(schema.at(file), valid || beyond) << file;
  }
}

}  // namespace
}  // namespace ravelnook::companion
