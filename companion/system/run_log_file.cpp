/*
 * Keeps the recent runs as a JSON array in runs.json, oldest first. Adding a run reads the whole
 * list, appends, trims and replaces the file, all under a folder lock; reading is lenient, so
 * damaged content yields fewer or emptier records instead of an error.
 */
#include "companion/system/run_log_file.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "linux/defaults/property_list_file.h"
#include "tools/defaults/atomic_write.h"
#include "tools/defaults/folder_lock.h"

namespace ravelnook::companion {
namespace {

using nlohmann::json;

std::string fileIn(const std::string& folder) { return folder + "/runs.json"; }

// A field of a record as written; a hand-edited one of another type is empty.
std::string text(const json& entry, const char* key) {
  const auto found = entry.find(key);
  return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::vector<RunRecord> readRecords(const std::string& folder) {
  std::vector<RunRecord> records;
  std::string bytes;
  // A file that is missing, or cannot be read within the 4 MiB limit, counts as no runs.
  if (!linuxplatform::readRegularFile(fileIn(folder), std::size_t{4} << 20, &bytes).ok()) {
    return records;
  }
  // With exceptions off, bad JSON gives a discarded value, which is not an array and so ends in
  // the empty list below.
  const json value = json::parse(bytes, nullptr, /*allow_exceptions=*/false);
  if (!value.is_array()) return records;
  for (const json& entry : value) {
    if (!entry.is_object()) continue;
    RunRecord record;
    record.time = text(entry, "time");
    record.action = text(entry, "action");
    record.result = text(entry, "result");
    const auto succeeded = entry.find("succeeded");
    record.succeeded =
        succeeded != entry.end() && succeeded->is_boolean() && succeeded->get<bool>();
    record.output = text(entry, "output");
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace

std::string stateFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // A relative XDG_STATE_HOME is ignored, as the XDG rules ask.
  if (state != nullptr && state[0] == '/') return std::string(state) + "/ravelnook";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.local/state/ravelnook";
}

// Each pass moves `end` just past the next newline: with a limit of two lines, "a\nb\nc" takes it
// from 0 to 2 to 4 and keeps "a\nb\n". The byte limit applies afterwards and may cut a UTF-8
// character in half, which the replacing dump in record copes with.
std::string firstLines(std::string_view output) {
  std::size_t end = 0;
  for (std::size_t line = 0; line < kKeptOutputLines && end < output.size(); ++line) {
    const std::size_t newline = output.find('\n', end);
    end = newline == std::string_view::npos ? output.size() : newline + 1;
  }
  return std::string(output.substr(0, std::min(end, kKeptOutputBytes)));
}

void RunLogFile::record(const RunRecord& record) {
  // The folder has to exist before it can be locked. If either step fails the run goes unrecorded,
  // without a word to the caller.
  if (!defaultstool::makeFolders(folder_).ok()) return;
  // Held from the read to the replacement, so that two processes recording at once do not lose
  // each other's entry.
  defaultstool::FolderLock lock;
  if (!lock.acquire(folder_).ok()) return;
  std::vector<RunRecord> records = readRecords(folder_);
  records.push_back(record);
  // Drops from the front, where the oldest are: with a limit of 3, a fourth record pushes out the
  // first.
  if (records.size() > kKeptRuns) records.erase(records.begin(), records.end() - kKeptRuns);
  json list = json::array();
  for (const RunRecord& kept : records) {
    list.push_back({{"time", kept.time},
                    {"action", kept.action},
                    {"result", kept.result},
                    {"succeeded", kept.succeeded},
                    {"output", firstLines(kept.output)}});
  }
  // Output that is not UTF-8 is kept with U+FFFD in place of the bad bytes.
  const std::string text = list.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
  (void)defaultstool::replaceFileAtomically(folder_, fileIn(folder_), text);
}

// Takes no lock: the file is replaced atomically, so a reader finds either the old list or the new
// one.
std::vector<RunRecord> RunLogFile::recent() const { return readRecords(folder_); }

}  // namespace ravelnook::companion
