// Removing the download marks with the real extended attributes.
#pragma once

#include "companion/core/seams.h"

namespace ravelnook::companion {

// Removes every name of linuxplatform::kDownloadAttributeNames.
class XattrMarkRemover final : public MarkRemover {
 public:
  MarkRemoval removeMarks(const std::string& path) override;
};

}  // namespace ravelnook::companion
