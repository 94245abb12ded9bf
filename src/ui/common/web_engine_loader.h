#pragma once
// Loads the browser engine's module the first time it is asked for, never at start.
#include "ui/common/web_engine.h"

namespace qm {

// The engine, loaded on the first call. Null when the module could not be loaded; the reason then
// went to the log once, and every later call answers null at once.
WebEngine* webEngine();

}  // namespace qm
