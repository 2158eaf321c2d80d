// The recent runs, kept in ${XDG_STATE_HOME:-$HOME/.local/state}/ravelnook/
// runs.json: a JSON array, newest last, replaced whole under the folder's
// lock so that two companions never lose each other's records.
#pragma once

#include <string>
#include <vector>

#include "companion/core/seams.h"

namespace ravelnook::companion {

// How many runs are kept, and how much of each one's output.
inline constexpr std::size_t kKeptRuns = 50;
inline constexpr std::size_t kKeptOutputLines = 10;
inline constexpr std::size_t kKeptOutputBytes = 4096;

// ${XDG_STATE_HOME:-$HOME/.local/state}/ravelnook from the environment.
std::string stateFolder();

class RunLogFile final : public RunLog {
 public:
  explicit RunLogFile(std::string folder) : folder_(std::move(folder)) {}
  // Failures to write are dropped: a record is worth less than the click.
  void record(const RunRecord& record) override;
  // The kept runs, newest last; none when the file is missing or unreadable.
  std::vector<RunRecord> recent() const;

 private:
  std::string folder_;
};

// The first kKeptOutputLines lines of `output`, at most kKeptOutputBytes.
std::string firstLines(std::string_view output);

}  // namespace ravelnook::companion
