// `ravelnook publish [FILE] [--watch]`.
#pragma once

#include <string>

#include "linux/platform/linux_platform.h"

namespace ravelnook::companion {

// Publishes `file` once and prints the check's report; with `watch`, again
// whenever the file is saved, until interrupted. The exit status: 0
// published, 1 not (the report says why), 2 the file cannot be read.
int publishCommand(const linuxplatform::Environment& environment, const std::string& file,
                   bool watch);

}  // namespace ravelnook::companion
