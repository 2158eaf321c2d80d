// The request-line parser the runtime had before it moved to simdjson, as
// the reference of the differential fuzz target.
#pragma once

#include <string_view>
#include <variant>

#include "linux/extensionkit/request.h"

namespace ravelnook::fuzzing {

std::variant<extensionkit::Request, extensionkit::RequestError> referenceParseRequest(
    std::string_view line);

}  // namespace ravelnook::fuzzing
