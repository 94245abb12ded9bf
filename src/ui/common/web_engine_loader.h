#pragma once
// Loads the browser engine's module the first time it is asked for, never at start.
#include "ui/common/web_engine.h"

class QAction;
class QWidget;

namespace qm {

// The engine, loaded on the first call. Null when the module could not be loaded; the reason then
// went to the log once, and every later call answers null at once.
WebEngine* webEngine();

// Loads the engine soon after the pointer comes to rest on `control`, which opens a web page: its
// module and OpenGL set-up take a few hundred milliseconds that the click then no longer waits
// for. A seller who never points at such a control still never loads the engine.
void loadWebEngineWhenPointedAt(QWidget* control);
// The same for a menu entry, when it is highlighted.
void loadWebEngineWhenHighlighted(QAction* entry);

}  // namespace qm
