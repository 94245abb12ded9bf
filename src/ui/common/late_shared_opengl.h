#pragma once
// The browser engine draws with OpenGL contexts that share their resources with the window's, and
// normally has them set up before the application object exists, at the price of loading OpenGL
// (with a software renderer, tens of megabytes) at every start. Since the engine is loaded only
// when a web page is first shown, its module cannot do that any more; this does it then instead.
namespace qm {

// Makes the process-wide context the others share with, and has every later context share with
// it, unless that was done already. Must run before the engine's libraries are loaded: without
// the shared context they print a warning on loading and crash on their first page.
void shareOpenGLContextsFromNowOn();

}  // namespace qm
