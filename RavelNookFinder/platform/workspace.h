// The workspace: hands URLs to the application registered for their scheme.
#pragma once

#include "RavelNookFinder/platform/url.h"

namespace ravelnook::platform {

// NSWorkspaceOpenConfiguration.
struct OpenConfiguration final {
  bool activates = true;  // bring the receiving application to the front
};

class Workspace {
 public:
  virtual ~Workspace() = default;
  // openURL:configuration:completionHandler: with no handler: asynchronous,
  // its outcome never reported.
  virtual void open(const URL& url, const OpenConfiguration& configuration) = 0;
};

}  // namespace ravelnook::platform
