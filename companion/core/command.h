// What an action runs: an argument vector with placeholders, never a shell
// line. The rules of the placeholders live here, for the check of the
// user's file and for the run alike.
//
//   {path}    the argument, once per selected path: the command runs once
//             for each path, in the link's order
//   {paths}   an argument that is exactly "{paths}" becomes one argument
//             per selected path
//   {target}  the folder the file manager shows
//   {at}      the click point of a background menu, empty when there is none
//   {{ }}     a literal "{" or "}"
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace ravelnook::companion {

struct ClickLink;

// The problems of a `run` vector, each one sentence ("" none): empty, a
// program that is empty, holds a placeholder or is a relative path with a
// "/" (which would run whatever the target folder holds under that name),
// an unknown placeholder or a lone brace, "{paths}" inside a longer
// argument, or {path} together with {paths}.
std::vector<std::string> commandProblems(const std::vector<std::string>& run);

// Whether `run` is run once per selected path.
bool runsPerPath(const std::vector<std::string>& run);

// The argument vectors a click runs, in order: one per path for {path},
// else exactly one. Refused, with a sentence saying why, when `run` has a
// problem, when it needs selected paths or a target folder the link lacks,
// or when a substitution would turn an argument that does not begin with
// "-" into one that does (a value must never become an option the user did
// not write). Paths and the target are absolute, so only {at} can do that.
std::variant<std::vector<std::vector<std::string>>, std::string> expandCommand(
    const std::vector<std::string>& run, const ClickLink& link);

}  // namespace ravelnook::companion
