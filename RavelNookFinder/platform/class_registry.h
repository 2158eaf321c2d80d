// The run-time class registry: principal classes register a factory under
// their plain class name, and the extension host creates the principal
// object by the name its Info.plist gives.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "RavelNookFinder/platform/finder_sync.h"

namespace ravelnook::platform {

// Creates an initialised object of the class (its init).
using ClassFactory = std::function<std::unique_ptr<FinderSync>()>;

// Registers `factory` under `name`. Called from static initialisation of the
// class's own translation unit; returns true so it can initialise a constant.
// A second registration under the same name replaces the first.
bool registerClass(std::string_view name, ClassFactory factory);

// The factory registered under exactly `name`, or an empty function.
ClassFactory lookUpClass(std::string_view name);

}  // namespace ravelnook::platform
