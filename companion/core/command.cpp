/*
 * Turns the argument templates of a user's action into the argument vectors a click runs. split()
 * cuts one argument into literal and placeholder parts; the check, the per-path test and the
 * expansion all read arguments through it, so they agree on what a brace means. expandCommand()
 * runs the check first and stops at its first problem, and its later steps rely on that. Values
 * from the link are put in after splitting and are not scanned again, so a brace inside a path
 * stays a plain character.
 */
#include "companion/core/command.h"

#include <optional>
#include <string_view>

#include "companion/core/link.h"

namespace ravelnook::companion {
namespace {

enum class Placeholder { kPath, kPaths, kTarget, kAt };

// `placeholder` alone tells the two kinds apart: literal text may be empty too, as it is for an
// empty argument.
struct Part final {
  std::string text;                        // literal text, braces unescaped
  std::optional<Placeholder> placeholder;  // or a placeholder
};

// The match is exact, so "{Path}" and "{ path }" count as unknown.
std::optional<Placeholder> placeholderNamed(std::string_view name) {
  if (name == "path") return Placeholder::kPath;
  if (name == "paths") return Placeholder::kPaths;
  if (name == "target") return Placeholder::kTarget;
  if (name == "at") return Placeholder::kAt;
  return std::nullopt;
}

// Splits one argument into literal text and placeholders, or says why not.
std::variant<std::vector<Part>, std::string> split(std::string_view argument) {
  std::vector<Part> parts;
  std::string literal;
  for (std::size_t i = 0; i < argument.size(); ++i) {
    const char c = argument[i];
    // Doubled braces are tested before single ones: "{{path}}" becomes the literal "{path}", while
    // "{path}}}" is the placeholder followed by a literal "}".
    if ((c == '{' || c == '}') && i + 1 < argument.size() && argument[i + 1] == c) {
      literal.push_back(c);
      ++i;
    } else if (c == '{') {
      const std::size_t close = argument.find('}', i);
      // Without a closing brace the name stays empty, which matches no placeholder, so both
      // failures are told apart in one place below.
      const std::string_view name = close == std::string_view::npos
                                        ? std::string_view()
                                        : argument.substr(i + 1, close - i - 1);
      const auto placeholder = placeholderNamed(name);
      if (!placeholder) {
        // In "{a{path}" the first "{" finds the "}" of the second and the name reads "a{path";
        // this is reported as a lone brace, not as an unknown placeholder.
        if (close == std::string_view::npos || name.find('{') != std::string_view::npos) {
          return std::string("a lone \"{\" (write \"{{\" for a brace)");
        }
        return "unknown placeholder {" + std::string(name) +
               "} (known: {path}, {paths}, {target}, {at}; write \"{{\" and \"}}\" for braces)";
      }
      // Text gathered so far goes in first to keep the order: "--out={path}" gives "--out=", then
      // the placeholder. The clear() gives the moved-from string a known state before it is filled
      // again.
      if (!literal.empty()) parts.push_back({std::move(literal), std::nullopt});
      literal.clear();
      parts.push_back({"", placeholder});
      i = close;
    } else if (c == '}') {
      return std::string("a lone \"}\" (write \"}}\" for a brace)");
    } else {
      literal.push_back(c);
    }
  }
  // An empty argument still yields one empty literal part, so the list is never empty and
  // expandCommand() may call front() on it.
  if (!literal.empty() || parts.empty()) parts.push_back({std::move(literal), std::nullopt});
  return parts;
}

bool holds(const std::vector<Part>& parts, Placeholder which) {
  for (const Part& part : parts) {
    if (part.placeholder == which) return true;
  }
  return false;
}

std::string argumentName(std::size_t index) {
  return index == 0 ? std::string("the program") : "argument " + std::to_string(index);
}

}  // namespace

// Gathers the problems instead of stopping at the first, so that one check of the file can report
// them together. Only an empty vector returns early, as it has no program to look at.
std::vector<std::string> commandProblems(const std::vector<std::string>& run) {
  std::vector<std::string> problems;
  if (run.empty()) {
    problems.push_back("\"run\" is empty: it needs at least the program to run");
    return problems;
  }
  const std::string& program = run.front();
  if (program.empty()) problems.push_back("the program (the first element of \"run\") is empty");
  if (program.find('{') != std::string::npos || program.find('}') != std::string::npos) {
    problems.push_back(
        "the program (the first element of \"run\") may hold no placeholder or "
        "brace: a link must never choose what runs");
  } else if (!program.starts_with('/') && program.find('/') != std::string::npos) {
    problems.push_back("the program \"" + program +
                       "\" is a relative path; give a name found on PATH or an absolute path "
                       "(the command runs in the target folder, whose files are not to be run)");
  }
  bool perPath = false;
  bool allPaths = false;
  for (std::size_t i = 1; i < run.size(); ++i) {
    const auto parts = split(run[i]);
    if (const auto* problem = std::get_if<std::string>(&parts)) {
      problems.push_back(argumentName(i) + ": " + *problem);
      // An argument that does not split has no parts to test; the ones after it are still checked.
      continue;
    }
    const auto& list = std::get<std::vector<Part>>(parts);
    // The size test also refuses "{paths}{paths}", which holds no literal text but still is not a
    // single whole argument.
    if (holds(list, Placeholder::kPaths) && list.size() != 1) {
      problems.push_back(argumentName(i) +
                         ": {paths} must be a whole argument (it becomes one argument per path)");
    }
    perPath = perPath || holds(list, Placeholder::kPath);
    allPaths = allPaths || holds(list, Placeholder::kPaths);
  }
  if (perPath && allPaths) {
    problems.push_back(
        "{path} (once per path) and {paths} (all paths at once) cannot be used "
        "together");
  }
  return problems;
}

// May be called on an unchecked vector: arguments that do not split are skipped, and an empty
// `run` gives false.
bool runsPerPath(const std::vector<std::string>& run) {
  for (std::size_t i = 1; i < run.size(); ++i) {
    const auto parts = split(run[i]);
    if (const auto* list = std::get_if<std::vector<Part>>(&parts)) {
      if (holds(*list, Placeholder::kPath)) return true;
    }
  }
  return false;
}

std::variant<std::vector<std::vector<std::string>>, std::string> expandCommand(
    const std::vector<std::string>& run, const ClickLink& link) {
  // Past this line `run` has a program and each argument splits, so the std::get and front() calls
  // below cannot fail.
  if (const auto problems = commandProblems(run); !problems.empty()) return problems.front();

  std::vector<std::vector<Part>> arguments;
  bool needsTarget = false;
  for (std::size_t i = 1; i < run.size(); ++i) {
    arguments.push_back(std::get<std::vector<Part>>(split(run[i])));
    needsTarget = needsTarget || holds(arguments.back(), Placeholder::kTarget);
  }
  const bool perPath = runsPerPath(run);
  // Only {path} needs a selection. With {paths} and nothing selected the command still runs once,
  // with no argument in that place.
  if (perPath && link.paths.empty()) {
    return std::string("the command runs once per selected item, and none was selected");
  }
  if (needsTarget && !link.target) {
    return std::string("the command uses {target}, and the link names no target folder");
  }

  std::vector<std::vector<std::string>> invocations;
  const std::size_t rounds = perPath ? link.paths.size() : 1;
  for (std::size_t round = 0; round < rounds; ++round) {
    std::vector<std::string> argv{run.front()};
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      const std::vector<Part>& parts = arguments[i];
      if (parts.size() == 1 && parts.front().placeholder == Placeholder::kPaths) {
        // Each path becomes an argument of its own, so spaces in it need no quoting. The dash test
        // below is skipped here, which relies on the paths being absolute.
        argv.insert(argv.end(), link.paths.begin(), link.paths.end());
        continue;
      }
      std::string value;
      for (const Part& part : parts) {
        if (!part.placeholder) {
          value += part.text;
        } else if (*part.placeholder == Placeholder::kPath) {
          value += link.paths[round];
        } else if (*part.placeholder == Placeholder::kTarget) {
          value += *link.target;
        } else if (*part.placeholder == Placeholder::kAt) {
          value += link.at.value_or("");
        }
      }
      // Looks at what the user wrote, not at the filled-in value: "-p{at}" is an option by the
      // user's choice and passes, while "{at}" filled with "-5" is refused. So is "{at}-x" when
      // the click point is empty, since it would become "-x".
      const bool writtenAsOption =
          !parts.front().placeholder && parts.front().text.starts_with('-');
      if (value.starts_with('-') && !writtenAsOption) {
        // `arguments` leaves out the program, so its index 0 is argument 1 of `run`.
        return argumentName(i + 1) +
               " would begin with \"-\" after its placeholders are filled "
               "in, and so pass for an option: not run";
      }
      argv.push_back(std::move(value));
    }
    invocations.push_back(std::move(argv));
  }
  return invocations;
}

}  // namespace ravelnook::companion
