#pragma once
// The last resort for a run-time error nothing else caught: the error's number and text in a
// message box, then the process ends.
#include <string>

namespace qm {

class Desktop;

// The message shown for a run-time error: the number, a line break and the text.
std::string runtimeErrorMessage(int number, const std::string& text);

// Installs the handler; `desktop` must live until the process ends.
void installErrorHandler(Desktop& desktop);

}  // namespace qm
