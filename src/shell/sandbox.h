#pragma once

#include <webkit2/webkit2.h>

#include "shell/gobject_ptr.h"

namespace marzelis::shell {

// A new web context that keeps its website data in memory only, whose web
// processes run under bwrap when this system can make the sandbox. Otherwise
// they run unconfined, and the first call writes one line on standard error
// saying so and why. The system is asked once per process, while the engine
// sets up the first context.
GObjectPtr<WebKitWebContext> new_confined_web_context();

}  // namespace marzelis::shell
