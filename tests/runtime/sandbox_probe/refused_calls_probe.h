// Each system call the sandbox refuses, made once from inside the process,
// and a few it must keep allowing.
#pragma once

#include <string>
#include <utility>
#include <vector>

// A sanitizer build's leak checker needs ptrace at exit, so such a build
// of the extension leaves ptrace allowed, and the probe does not try it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif

// (call, outcome) pairs: the outcome is "ok" or the errno's name. `victim`
// is a file outside every readable path (its metadata is what a
// compromised extension would change); `readable` is a file the sandbox
// lets the process read.
std::vector<std::pair<std::string, std::string>> probeSystemCalls(const std::string& victim,
                                                                  const std::string& readable);
