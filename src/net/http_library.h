#pragma once
// libcurl's process-wide set-up, done once before any thread makes a request.
namespace qm {

// Initialises libcurl once for the process; later calls only report the first result.
[[nodiscard]] bool initHttpLibrary();
// True when a request object can be created: the component check's probe.
bool httpLibraryAnswers();

}  // namespace qm
